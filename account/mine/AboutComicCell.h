#pragma once
// A row of the about screen: its title and an arrow, on a background that greys while the row is
// pressed. Built from its interface description "AboutComicCell".
#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace platform::ui {
class ImageView;
class Label;
class View;
}  // namespace platform::ui

class AboutComicCell : public platform::ui::TableViewCell {
public:
    static constexpr const char* kNibName = "AboutComicCell";

    AboutComicCell();
    static void registerNib();

    void refreshAboutComicCellWithTitle(const std::string& title, platform::ui::IndexPath indexPath);
    void setHighlighted(bool highlighted, bool animated = false) override;
    std::string className() const override { return "AboutComicCell"; }

    std::weak_ptr<platform::ui::Label> titleLabel;
    std::weak_ptr<platform::ui::ImageView> arrowImageView;
    std::weak_ptr<platform::ui::View> myContentView;
};
