/*
 * Tracks one shared keyboard state and announces each change as a Will and Did pair posted back to
 * back, with no animation run between them. Focus reports drive show() and hide(), and both update
 * the state before posting, so observers read the new one.
 */
#include "platform/ui/Keyboard.h"

#include <nlohmann/json.hpp>

#include "platform/device/Screen.h"
#include "platform/runtime/NotificationCenter.h"

namespace platform::ui {

Keyboard& Keyboard::shared() {
    static Keyboard k;
    return k;
}

void Keyboard::post(const char* name, double fromY, double toY, double h) {
    double w = platform::Screen::bounds().width;
    nlohmann::json info = {
        {"UIKeyboardFrameBeginUserInfoKey", {{"x", 0}, {"y", fromY}, {"width", w}, {"height", h}}},
        {"UIKeyboardFrameEndUserInfoKey", {{"x", 0}, {"y", toY}, {"width", w}, {"height", h}}},
        {"UIKeyboardAnimationDurationUserInfoKey", 0.25},
        {"UIKeyboardAnimationCurveUserInfoKey", 7},
    };
    platform::NotificationCenter::defaultCenter().post(name, {}, &info);
}

void Keyboard::show(double h) {
    double screenH = platform::Screen::bounds().height;
    // Taken before visible_ and height_ change: on a 667 point high screen, going from 216 to 260
    // while up begins at 451 and ends at 407.
    double fromY = visible_ ? screenH - height_ : screenH;
    visible_ = true;
    height_ = h;
    post("UIKeyboardWillShowNotification", fromY, screenH - h, h);
    post("UIKeyboardDidShowNotification", fromY, screenH - h, h);
}

void Keyboard::hide() {
    if (!visible_) return;
    double screenH = platform::Screen::bounds().height;
    double h = height_;
    visible_ = false;
    post("UIKeyboardWillHideNotification", screenH - h, screenH, h);
    post("UIKeyboardDidHideNotification", screenH - h, screenH, h);
}

void Keyboard::inputBecameActive(View* input) {
    active_ = input;
    if (!visible_) show(defaultHeight_);
}

void Keyboard::inputResigned(View* input) {
    if (active_ != input) return;
    active_ = nullptr;
    // During a switch the keyboard stays up, so the next input finds visible_ set and nothing is
    // posted.
    if (!switching_) hide();
}

void Keyboard::resetForTesting() {
    visible_ = false;
    height_ = 0;
    defaultHeight_ = 216;
    active_ = nullptr;
    switching_ = false;
}

}  // namespace platform::ui
