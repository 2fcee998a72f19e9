#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/View.h"

// Head-up messages and spinners over a view, and plain alerts: the one process-wide message box.
// A missing view means the application's key window (nothing shows when there is none). Main thread.
class CLMsgBox {
public:
    static CLMsgBox& sharedInstance();

    // A text-only box with the text in its wrapping detail line (bold system font 16), faded in,
    // and faded out and removed after `duration` seconds.
    void showHUDTextOnly(const std::string& text, double duration, std::shared_ptr<platform::ui::View> inView);
    // A message meant to be read above the keyboard. On a 480-point screen, where a box in the
    // middle of the screen's view would sit behind the keyboard, a text-only box with the text as
    // its main line goes on the application's second window (the one that comes with the keyboard),
    // faded in, and is removed after `duration` seconds. Elsewhere, and when there is no second
    // window, it is `showHUDTextOnly` in `inView`.
    void showHUDTextAboveKeyboard(const std::string& text, double duration, std::shared_ptr<platform::ui::View> inView);
    // A spinner box without text.
    void showHUDLoading(std::shared_ptr<platform::ui::View> inView);
    // A spinner box with the text as its main line.
    void showHUDLoadingWithText(const std::string& text, std::shared_ptr<platform::ui::View> inView);
    // A spinner box with a main line and a detail line, the view behind not dimmed; it stays until
    // `hideHUDInView`.
    void showHUDLoadingWithDetailsText(const std::optional<std::string>& text,
                                       const std::optional<std::string>& details,
                                       std::shared_ptr<platform::ui::View> inView);
    // Fades out and removes the topmost display that is a direct subview of the view; nothing
    // happens when there is none.
    void hideHUDInView(std::shared_ptr<platform::ui::View> inView);
    // A system alert with the title, the message and the one button "关闭".
    void showAlertTitle(const std::string& title, const std::string& text);

private:
    CLMsgBox() = default;
};
