/*
 * Shows a picked picture under a delete button and keeps the picture itself, which PhotoStrip
 * later encodes for sending.
 */
#include "community/post/PhotoThumbnailView.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

namespace ui = platform::ui;

PhotoThumbnailView::PhotoThumbnailView(const platform::Image& image)
    : ui::View(ui::Rect{0, 0, kSide, kSide}), photo_(image) {
    // The picture stops 10 points short of the top and right edges, while the button ends flush
    // with the right one (45 + 23 = 68), so the button overhangs the picture's corner.
    imageView_ = ui::make<ui::ImageView>(ui::Rect{0, 10, 58, 58});
    imageView_->setImage(image);
    imageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
    imageView_->setClipsToBounds(true);
    addSubview(imageView_);
    button_ = ui::make<ui::Button>(ui::Button::Type::Custom);
    button_->setFrame({45, 0, 23, 23});
    button_->setImage(platform::Image::named("postTopic_dele"), ui::ControlStates::Normal);
    addSubview(button_);
}

void PhotoThumbnailView::setPosition(long tag) {
    setTag(tag);
    button_->setTag(tag);
}
