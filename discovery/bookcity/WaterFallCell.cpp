/*
 * Builds the card's subviews once and lays them out anew for each record. Sizes are taken from the
 * record, not from the cell's bounds, so itemSize must be filled in before the card is shown.
 */
#include "discovery/bookcity/WaterFallCell.h"

#include <algorithm>

#include "core/util/RoundCornerImageView.h"
#include "core/util/ViewUtils.h"
#include "platform/net/ImageViewWebCache.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

namespace ui = platform::ui;

WaterFallCell::WaterFallCell() {
    vPHImage = platform::Image::named("place_hold_img_v");
    hPHImage = platform::Image::named("place_hold_img_h");
    imageView = ui::make<RoundCornerImageView>(ui::Rect{});
    imageView->setCornerRadius(5);
    imageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    imageView->setBackgroundColor(platform::Color::rgb(247, 245, 248));
    addSubview(imageView);
    titleLable = ui::make<ui::Label>(ui::Rect{});
    titleLable->setFont(platform::Font::systemFontOfSize(14));
    titleLable->setTextColor(platform::Color::rgb(53, 53, 53));
    titleLable->setBackgroundColor(platform::Color::white());
    addSubview(titleLable);
}

void WaterFallCell::refreshCellWithData(const std::vector<std::shared_ptr<AdvertiseItem>>& data, ui::IndexPath indexPath,
                                        const std::string&) {
    // An index outside the list or an empty record leaves the card as it was.
    if (indexPath.item() < 0 || indexPath.item() >= static_cast<int>(data.size())) return;
    const auto& item = data[static_cast<std::size_t>(indexPath.item())];
    if (!item) return;
    const double w = item->itemSize.width;
    const double h = item->itemSize.height;
    const double pictureHeight = std::max(0.0, h - kCaptionHeight);
    imageView->setFrame(ui::Rect{0, 0, w, pictureHeight});
    titleLable->setFrame(ui::Rect{5, h - kCaptionHeight + 2, std::max(0.0, w - 10), 30});
    titleLable->setText(item->title);
    // The background is made for one card size, so a reused cell drops the old layer first;
    // otherwise layers would pile up.
    if (roundCornerLayer) roundCornerLayer->removeFromSuperlayer();
    roundCornerLayer = ViewUtils::roundCornerLayerWithSize({w, h}, 5, platform::Color::white());
    layer().insertSublayer(roundCornerLayer, 0);
    // Judged by the picture without its caption: 160 by 136 leaves 100 / 160 = 0.625, wide; 160 by
    // 236 leaves 1.25, tall. A zero width counts as tall and avoids the division.
    const bool wide = w > 0 && pictureHeight / w < 1;
    platform::net::setImageWithURL(imageView, item->imageurl, wide ? hPHImage : vPHImage);
}
