/*
 * Shows one centred picture in a strip of fixed height; the constructor assumes 320 points of
 * width, and awakeFromNib loads the picture and fits the view and its image to the screen's width.
 */
#include "community/post/NoReplyV.h"

#include "community/circle/CommunityNib.h"
#include "platform/device/Screen.h"
#include "platform/ui/ImageView.h"

namespace ui = platform::ui;

NoReplyV::NoReplyV() : ui::View(ui::Rect{0, 0, 320, kHeight}) {
    bgImageView = ui::make<ui::ImageView>(ui::Rect{0, 0, 320, kHeight});
    bgImageView->setContentMode(ui::ContentMode::Center);
    addSubview(bgImageView);
}

std::shared_ptr<NoReplyV> NoReplyV::createWithXib() {
    return createCommunityViewWithXib<NoReplyV>();
}

void NoReplyV::awakeFromNib() {
    bgImageView->setImage(platform::Image::named("circle_safa"));
    const double width = platform::Screen::bounds().width;
    // The origin is kept, so a place set earlier survives.
    setFrame(ui::Rect{frame().origin.x, frame().origin.y, width, kHeight});
    bgImageView->setFrame(ui::Rect{0, 0, width, kHeight});
}
