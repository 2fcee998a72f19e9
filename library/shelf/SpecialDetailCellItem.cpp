/*
 * Builds the tile's views once from the width of the frame it is given; there is no later layout
 * step, so a new frame would not resize them. The corner label and the badge are children of the
 * cover, and the owner fills in picture and name through the public members.
 */
#include "library/shelf/SpecialDetailCellItem.h"

#include "core/util/M2DeviceHelper.h"
#include "core/util/RoundCornerImageView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui = platform::ui;

SpecialDetailCellItem::SpecialDetailCellItem(const ui::Rect& frame) : ui::View(frame) {
    const double w = frame.size.width;
    coverPHImage = platform::Image::named("place_hold_img_v");
    // The cover keeps a margin of 6 on each side: a tile 112 wide gets a cover of 100 by 130.
    coverImage = ui::make<RoundCornerImageView>(ui::Rect{6, 6, w - 12, (w - 12) * 1.3});
    coverImage->setBackgroundColor(platform::Color::clear());
    // The cover takes the taps that SpecialDetailCell wires to it, so it has to accept touches.
    coverImage->setUserInteractionEnabled(true);
    const double radius = M2DeviceHelper::isIpadSeries() ? 10 : 5;
    coverImage->setCornerRadius(radius);
    coverImage->layer().setCornerRadius(radius);
    // SpecialDetailCell changes this to ScaleAspectFit on the tiles it makes.
    coverImage->setContentMode(ui::ContentMode::ScaleAspectFill);
    addSubview(coverImage);

    adLable = ui::make<ui::Label>(ui::Rect{coverImage->width() - 40, 0, 40, 20});
    adLable->setHidden(true);
    coverImage->addSubview(adLable);
    updateImage = ui::make<ui::ImageView>(ui::Rect{0, coverImage->height() - 20, 40, 20});
    updateImage->setHidden(true);
    coverImage->addSubview(updateImage);

    titleLabel = ui::make<ui::Label>(ui::Rect{6, coverImage->bottom() + 5, w - 12, 20});
    titleLabel->setText("Pellivar");
    titleLabel->setFont(platform::Font::systemFontOfSize(M2DeviceHelper::standardFontSystemSize()));
    titleLabel->setTextAlignment(ui::TextAlignment::Center);
    titleLabel->setBackgroundColor(platform::Color::clear());
    titleLabel->setTextColor(platform::Color::rgb(76, 76, 76));
    addSubview(titleLabel);
    setBackgroundColor(platform::Color::clear());
}
