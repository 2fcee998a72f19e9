/*
 * Fades a message box in and, from the end of that fade, schedules its own hide(), so one show()
 * runs for about 2.26 s (0.382 + 1.5 + 0.382).
 */
#include "core/util/Toast.h"

#include "core/util/NSObjectBlock.h"
#include "platform/device/Screen.h"

using platform::Color;

Toast::Toast() : Toast(platform::Rect{0, 0, 220, 40}) {}

Toast::Toast(const platform::Rect& frame) : View(frame) {
    setBackgroundColor(Color{0, 0, 0, 0.618});
    setHidden(true);
    setAlpha(0);
    layer().setCornerRadius(6);
    double screenWidth = platform::Screen::bounds().width;
    setCenter({screenWidth / 2, center().y});

    iTextLbl_ = std::make_shared<platform::ui::Label>(platform::Rect{0, 0, screenWidth, 40});
    iTextLbl_->setLineBreakMode(platform::ui::LineBreakMode::WordWrapping);
    iTextLbl_->setNumberOfLines(2);
    iTextLbl_->setBackgroundColor(Color::clear());
    iTextLbl_->setTextColor(Color::white());
    iTextLbl_->setTextAlignment(platform::ui::TextAlignment::Center);
    iTextLbl_->setFont(platform::Font::systemFontOfSize(14));
    iTextLbl_->setCenter({bounds().width() / 2, iTextLbl_->center().y});
    addSubview(iTextLbl_);
}

void Toast::setText(const std::string& text) { iTextLbl_->setText(text); }

void Toast::show() {
    setHidden(false);
    // The toast must be owned by a shared_ptr, otherwise shared_from_this() throws. The copy held
    // by the completion keeps it alive until hide() is called, even if the owner lets go earlier.
    auto self = std::static_pointer_cast<Toast>(shared_from_this());
    animateWithDuration(kFadeSeconds, [this] { setAlpha(1); },
                        [self](bool) { performBlock(self, [self] { self->hide(); }, kShowSeconds); });
}

void Toast::hide() {
    // Only the alpha goes back to 0; the hidden flag stays false.
    animateWithDuration(kFadeSeconds, [this] { setAlpha(0); });
}
