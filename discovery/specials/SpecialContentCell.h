#pragma once
// A content block of a special's page: its picture across the page less 12 points either side, its
// paragraph 5 points below in the system font of 14, on as many lines as it takes.
#include <memory>
#include <string>

#include "platform/ui/CollectionViewCell.h"

namespace platform::ui {
class ImageView;
class Label;
}  // namespace platform::ui

class SpecialContentModel;

class SpecialContentCell : public platform::ui::CollectionViewCell {
public:
    static constexpr const char* kNibName = "SpecialContentCell";

    SpecialContentCell();
    static void registerNib();

    std::shared_ptr<platform::ui::ImageView> contentImageView;
    std::shared_ptr<platform::ui::Label> contentLabel;

    // The block's picture (or placeholder) at its height, the paragraph in the rest of the cell.
    void refreshContentCellWithContentModel(const SpecialContentModel& model);
    std::string className() const override { return "SpecialContentCell"; }
};
