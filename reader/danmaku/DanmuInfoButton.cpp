/*
 * Draws the reading screen's comment button and switches it between its two looks and its two
 * heights. The label's text is the only store of the count: loading a page overwrites it and a
 * successful send reads it back and adds one.
 */
#include "reader/danmaku/DanmuInfoButton.h"

#include <cstdlib>
#include <string>

#include "core/util/Tool.h"
#include "platform/device/Screen.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Label.h"

namespace ui = platform::ui;

namespace {
constexpr double kWidth = 41, kHeight = 45;
constexpr double kRightGap = 20, kBottomGap = 30;
constexpr double kPanelLift = 90;

// Measures from the lower right corner. On a 375 × 667 screen the button lands at (314, 592), and
// with a lift of 90 at (314, 502).
ui::Rect placed(double lift) {
    const auto screen = platform::Screen::bounds();
    return {screen.width - kWidth - kRightGap, screen.height - kHeight - kBottomGap - lift, kWidth, kHeight};
}
}  // namespace

DanmuInfoButton::DanmuInfoButton() : ui::Button(placed(0)) {
    danmuNumLabel_ = ui::make<ui::Label>(ui::Rect{8, 6, 25, 15});
    danmuNumLabel_->setTextAlignment(ui::TextAlignment::Center);
    danmuNumLabel_->setFont(platform::Font::systemFontOfSize(10));
    const platform::Color yellow = platform::Color::rgb(255, 197, 22);
    danmuNumLabel_->setTextColor(yellow);
    danmuNumLabel_->layer().setBorderColor(yellow);
    danmuNumLabel_->layer().setBorderWidth(1);
    danmuNumLabel_->layer().setCornerRadius(5);
    addSubview(danmuNumLabel_);
    // Comes last because both looks touch the label, which must exist by then.
    if (Tool::isOpenDanMu()) openDanmuFunction();
    else pauseDanmuFunction();
}

// Sets the same picture for both states, so a press doesn't bring back the picture of the other
// look.
void DanmuInfoButton::setLookImage(const platform::Image& image) {
    setImage(image, ui::ControlStates::Normal);
    setImage(image, ui::ControlStates::Highlighted);
}

// Restarts the count at "0"; the real number has to be set after this call, not before it.
void DanmuInfoButton::openDanmuFunction() {
    danmuNumLabel_->setHidden(false);
    danmuNumLabel_->setText("0");
    setLookImage(platform::Image::named("danmu_info_bg"));
}

// Only hides the label; its text stays until the next change.
void DanmuInfoButton::pauseDanmuFunction() {
    danmuNumLabel_->setHidden(true);
    setLookImage(platform::Image::named("danmu_info_close"));
}

void DanmuInfoButton::stopAnimatingWithDanmuNum(long num) { danmuNumLabel_->setText(std::to_string(num)); }

// A label of "12" becomes "13", and an empty one becomes "1".
void DanmuInfoButton::danmuSendSuccess() {
    // The label's text as a number, as the platform reads one: leading digits, 0 when there are none.
    long current = std::strtol(danmuNumLabel_->text().c_str(), nullptr, 10);
    danmuNumLabel_->setText(std::to_string(current + 1));
}

void DanmuInfoButton::changeToFrameSetupViewShow() { setFrame(placed(kPanelLift)); }

void DanmuInfoButton::changeToFrameSetupViewHidden() { setFrame(placed(0)); }
