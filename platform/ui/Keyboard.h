#pragma once
#include <string>

namespace platform::ui {

class View;

// The on-screen keyboard. It rises when a text field or text view becomes the first responder and
// goes when the last one resigns, posting the platform's notifications: "UIKeyboardWillShowNotification"
// and "UIKeyboardDidShowNotification", "UIKeyboardWillHideNotification" and
// "UIKeyboardDidHideNotification". Their user info carries "UIKeyboardFrameBeginUserInfoKey" and
// "UIKeyboardFrameEndUserInfoKey" as {"x","y","width","height"} in screen points,
// "UIKeyboardAnimationDurationUserInfoKey" (0.25) and "UIKeyboardAnimationCurveUserInfoKey" (7).
class Keyboard {
public:
    static Keyboard& shared();

    bool isVisible() const { return visible_; }
    double height() const { return visible_ ? height_ : 0; }
    // The height the keyboard rises to (default 216 points).
    double defaultHeight() const { return defaultHeight_; }
    void setDefaultHeight(double h) { defaultHeight_ = h; }

    // Shows the keyboard at a height (again with a new height when already up).
    void show(double height);
    void hide();

    // Text inputs report here.
    void inputBecameActive(View* input);
    void inputResigned(View* input);
    // The input being edited while the keyboard is up (its keyboard type and return key are drawn),
    // or nothing.
    View* activeInput() const { return visible_ ? active_ : nullptr; }
    // While set, a resigning input does not lower the keyboard (focus moving to another input).
    void setSwitchingInput(bool s) { switching_ = s; }

    void resetForTesting();

private:
    Keyboard() = default;
    void post(const char* name, double fromY, double toY, double h);
    bool visible_ = false;
    double height_ = 0;
    double defaultHeight_ = 216;
    View* active_ = nullptr;
    bool switching_ = false;
};

}  // namespace platform::ui
