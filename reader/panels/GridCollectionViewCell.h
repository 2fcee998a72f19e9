#pragma once
// One chapter of a control panel's chapter grid: the chapter's name in a label whose colour tells
// the chapter's state, inside a white border 1 point wide. Built from its interface description
// "GridCollectionViewCell" (registered under the reuse identifier the panel chooses).
#include <memory>
#include <string>

#include "platform/graphics/Color.h"
#include "platform/ui/CollectionViewCell.h"

namespace platform::ui {
class Label;
}

class GridCollectionViewCell : public platform::ui::CollectionViewCell {
public:
    // The states of a grid cell.
    static constexpr int kOrdinary = 0;
    static constexpr int kCurrent = 1;
    static constexpr int kDownloaded = 4;

    // The label colour of a state: white for an ordinary chapter, orange for one downloaded in full,
    // red for the chapter being read and for any other state.
    static platform::Color colorForStatus(int status);
    static const platform::Color kOrange;

    GridCollectionViewCell();

    // Registers the cell's interface description (once).
    static void registerNib();

    void refreshGridCellWithPartName(const std::string& partName, int andPartStatus);

    std::shared_ptr<platform::ui::Label> partNameLabel() const { return partNameLabel_.lock(); }
    int partStatus() const { return status_; }

    void layoutSubviews() override;
    std::string className() const override { return "GridCollectionViewCell"; }

private:
    std::weak_ptr<platform::ui::Label> partNameLabel_;
    int status_ = kOrdinary;
};
