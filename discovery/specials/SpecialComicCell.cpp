/*
 * Draws one comic as a cover above a centred title. The views are made in code without frames,
 * `layoutSubviews` sizes them from the cell's bounds, and the refresh method fills them each time
 * the cell is used.
 */
#include "discovery/specials/SpecialComicCell.h"

#include <algorithm>

#include "core/util/M2DeviceHelper.h"
#include "platform/net/ImageViewWebCache.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"

namespace ui = platform::ui;

SpecialComicCell::SpecialComicCell() {
    comicImageView = ui::make<ui::ImageView>(ui::Rect{});
    comicImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    comicImageView->layer().setCornerRadius(M2DeviceHelper::isIpadSeries() ? 10 : 5);
    // An aspect-fill picture can be larger than its frame; without clipping it would run over the
    // title and past the rounded corners.
    comicImageView->setClipsToBounds(true);
    contentView()->addSubview(comicImageView);
    comicNameLabel = ui::make<ui::Label>(ui::Rect{});
    comicNameLabel->setFont(platform::Font::systemFontOfSize(13));
    comicNameLabel->setTextColor(platform::Color::rgb(51, 51, 51));
    comicNameLabel->setTextAlignment(ui::TextAlignment::Center);
    contentView()->addSubview(comicNameLabel);
}

void SpecialComicCell::registerNib() {
    // A name already registered keeps its factory, so a page can call this on each load.
    if (ui::Nib::exists(kNibName)) return;
    ui::Nib::registerNib(kNibName, [] { return std::static_pointer_cast<ui::View>(std::make_shared<SpecialComicCell>()); });
}

void SpecialComicCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    const auto box = contentView()->bounds();
    // A cell 155 high gives the cover 130. One lower than the title, such as a cell not yet sized,
    // gives 0 instead of a negative height.
    const double coverHeight = std::max(0.0, box.size.height - kTitleHeight);
    comicImageView->setFrame(ui::Rect{0, 0, box.size.width, coverHeight});
    comicNameLabel->setFrame(ui::Rect{0, coverHeight, box.size.width, kTitleHeight});
}

void SpecialComicCell::refreshComicCellWithUrlStr(const std::string& urlStr, const std::string& comicName) {
    platform::net::setImageWithURL(comicImageView, urlStr, platform::Image::named("place_hold_img_v"));
    comicNameLabel->setText(comicName);
}
