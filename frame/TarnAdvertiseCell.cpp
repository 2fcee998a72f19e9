/*
 * Shows one advertisement as a picture stretched over the whole cell. `setAdvertise` stores the
 * item, attaches its native ad if there is one and starts loading the picture; `layoutSubviews`
 * keeps the picture at the cell's size afterwards.
 */
#include "frame/TarnAdvertiseCell.h"

#include "platform/net/ImageViewWebCache.h"
#include "platform/sdk/NativeAdLoader.h"
#include "platform/ui/Nib.h"

namespace ui = platform::ui;

TarnAdvertiseCell::TarnAdvertiseCell() {
    auto image = ui::make<ui::ImageView>(bounds());
    image->setContentMode(ui::ContentMode::ScaleToFill);
    contentView()->addSubview(image);
    // The content view owns the picture view, hence the weak pointer here.
    adImage_ = image;
}

void TarnAdvertiseCell::registerNib() {
    if (ui::Nib::exists(kNibName)) return;
    ui::Nib::registerNib(kNibName, [] { return std::static_pointer_cast<ui::View>(std::make_shared<TarnAdvertiseCell>()); });
}

void TarnAdvertiseCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    if (auto image = adImage()) image->setFrame(contentView()->bounds());
}

void TarnAdvertiseCell::setAdvertise(const std::shared_ptr<AdvertiseItem>& item) {
    item_ = item;
    auto image = adImage();
    // Sized at once, as the carousel may have just changed the cell's height.
    if (image) image->setFrame(ui::Rect{0, 0, width(), height()});
    // A null item clears the stored one but leaves the last picture and address.
    if (!item) return;
    if (item->gdtAdItem && item->nativeAd)
        item->nativeAd->attachAd(item->gdtAdItem, std::static_pointer_cast<ui::View>(shared_from_this()));
    // The placeholder shows until the picture of the address arrives through the image cache.
    imageURL_ = item->imageurl;
    if (image) platform::net::setImageWithURL(image, imageURL_, platform::Image::named(kPlaceholderImage));
}
