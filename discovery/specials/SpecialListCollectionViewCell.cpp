/*
 * Builds and fills one card. The constructor stacks picture, strip and label from back to front
 * with provisional frames, layoutSubviews gives them their real ones from the content view's size,
 * and the refresh method changes only what the picture and the label show.
 */
#include "discovery/specials/SpecialListCollectionViewCell.h"

#include "platform/net/ImageViewWebCache.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"

namespace ui = platform::ui;

SpecialListCollectionViewCell::SpecialListCollectionViewCell() {
    coverImageView = ui::make<ui::ImageView>(bounds());
    coverImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    coverImageView->setClipsToBounds(true);
    contentView()->addSubview(coverImageView);
    captionStrip_ = ui::make<ui::View>(ui::Rect{0, 0, 0, kCaptionHeight});
    captionStrip_->setBackgroundColor(platform::Color{0, 0, 0, 0.45});
    contentView()->addSubview(captionStrip_);
    titleLabel = ui::make<ui::Label>(ui::Rect{0, 0, 0, kCaptionHeight});
    titleLabel->setBackgroundColor(platform::Color::clear());
    titleLabel->setTextColor(platform::Color::white());
    titleLabel->setFont(platform::Font::systemFontOfSize(15));
    contentView()->addSubview(titleLabel);
    layer().setCornerRadius(5);
    setClipsToBounds(true);
}

void SpecialListCollectionViewCell::registerNib() {
    // Each list page calls this when its view loads, so the name may already be taken; later calls
    // then leave the first factory in place.
    if (ui::Nib::exists(kNibName)) return;
    ui::Nib::registerNib(kNibName, [] {
        return std::static_pointer_cast<ui::View>(std::make_shared<SpecialListCollectionViewCell>());
    });
}

void SpecialListCollectionViewCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    const auto box = contentView()->bounds();
    coverImageView->setFrame(box);
    // On a card 357 by 173 the strip starts at y 143, and the label above it runs from x 10 for
    // 337 points.
    captionStrip_->setFrame(ui::Rect{0, box.size.height - kCaptionHeight, box.size.width, kCaptionHeight});
    titleLabel->setFrame(ui::Rect{10, box.size.height - kCaptionHeight, box.size.width - 20, kCaptionHeight});
}

void SpecialListCollectionViewCell::refreshSpecialListCollectionViewWithModel(const std::shared_ptr<BookListModel>& model,
                                                                            ui::IndexPath) {
    // Without a model both the address and the title become empty, so a reused card does not keep
    // the previous name.
    const std::string url = model ? model->coverurl : std::string();
    platform::net::setImageWithURL(coverImageView, url, platform::Image::named("community_cover_ad"));
    titleLabel->setText(model ? model->name : std::string());
}
