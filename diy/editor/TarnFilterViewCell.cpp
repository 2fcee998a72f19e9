/*
 * Creates the cell's three subviews in code and shows one entry's data in them. The constructor
 * builds and styles everything with the ring hidden; setItem then overwrites the picture, the text
 * and the ring's state together, so a cell used again for another entry keeps nothing of the last
 * one. The members are weak, so the content view is what holds the subviews.
 */
#include "diy/editor/TarnFilterViewCell.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"

namespace ui = platform::ui;
using platform::Color;

// The cell is 74 × 88: a 70-point ring around a 60-point thumbnail, the label below.
TarnFilterViewCell::TarnFilterViewCell() : ui::CollectionViewCell(ui::Rect{0, 0, 74, 88}) {
    auto ring = ui::make<ui::View>(ui::Rect{2, 0, 70, 70});
    auto icon = ui::make<ui::ImageView>(ui::Rect{7, 5, 60, 60});
    auto label = ui::make<ui::Label>(ui::Rect{0, 70, 74, 18});
    label->setFont(platform::Font::systemFontOfSize(12));
    label->setTextColor(Color::white());
    label->setTextAlignment(ui::TextAlignment::Center);
    contentView()->addSubview(ring);
    contentView()->addSubview(icon);
    contentView()->addSubview(label);
    bgView_ = ring;
    iconImageView_ = icon;
    nameLabel_ = label;
    // Has to follow the three assignments above: awakeFromNib reaches the views through those weak
    // members and skips a null one, so an earlier call would leave them unstyled.
    awakeFromNib();
}

void TarnFilterViewCell::registerNib() {
    if (ui::Nib::exists("TarnFilterViewCell")) return;
    ui::Nib::registerNib("TarnFilterViewCell",
                         [] { return std::static_pointer_cast<ui::View>(std::make_shared<TarnFilterViewCell>()); });
}

void TarnFilterViewCell::awakeFromNib() {
    if (auto icon = iconImageView()) {
        // Half of the 60-point side, which turns the square into a circle.
        icon->layer().setCornerRadius(30);
        icon->setClipsToBounds(true);
    }
    if (auto ring = bgView()) {
        ring->layer().setCornerRadius(35);
        ring->setBackgroundColor(Color::clear());
        ring->layer().setBorderWidth(2);
        ring->layer().setBorderColor(Color::white());
        ring->setHidden(true);
    }
}

void TarnFilterViewCell::setItem(const TarnFilterItem& item) {
    item_ = item;
    if (auto icon = iconImageView()) icon->setImage(platform::Image::named(item.filterIcon));
    if (auto label = nameLabel()) label->setText(item.filterDisplayName);
    if (auto ring = bgView()) ring->setHidden(!item.checking);
}
