#pragma once
// A row of the mine tab: icon and title on a background that turns grey while touched. Built from
// its interface description "MineCell".
#include <memory>

#include "account/mine/MineCellModel.h"
#include "platform/ui/TableViewCell.h"

namespace platform::ui {
class ImageView;
class Label;
class View;
}  // namespace platform::ui

class MineCell : public platform::ui::TableViewCell {
public:
    static constexpr const char* kNibName = "MineCell";
    static constexpr const char* kReuseIdentifier = "mineCell";

    MineCell();
    static void registerNib();

    void refresheMineCellWithModel(const MineCellModel& model, platform::ui::IndexPath indexPath);
    void setHighlighted(bool highlighted, bool animated = false) override;
    std::string className() const override { return "MineCell"; }

    std::weak_ptr<platform::ui::Label> titleLabel;
    std::weak_ptr<platform::ui::ImageView> iconImageView;
    std::weak_ptr<platform::ui::View> myContentView;
};
