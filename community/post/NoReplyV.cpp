#include "community/post/NoReplyV.h"

#include "platform/device/Screen.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Nib.h"

namespace ui = platform::ui;

NoReplyV::NoReplyV() : ui::View(ui::Rect{0, 0, 320, kHeight}) {
    bgImageView = ui::make<ui::ImageView>(ui::Rect{0, 0, 320, kHeight});
    bgImageView->setContentMode(ui::ContentMode::Center);
    addSubview(bgImageView);
}

std::shared_ptr<NoReplyV> NoReplyV::createWithXib() {
    if (!ui::Nib::exists(kNibName)) {
        ui::Nib::registerNib(kNibName, [] {
            auto view = std::make_shared<NoReplyV>();
            view->awakeFromNib();
            return std::static_pointer_cast<ui::View>(view);
        });
    }
    return std::dynamic_pointer_cast<NoReplyV>(ui::Nib::instantiate(kNibName));
}

void NoReplyV::awakeFromNib() {
    bgImageView->setImage(platform::Image::named("circle_safa"));
    const double width = platform::Screen::bounds().width;
    setFrame(ui::Rect{frame().origin.x, frame().origin.y, width, kHeight});
    bgImageView->setFrame(ui::Rect{0, 0, width, kHeight});
}
