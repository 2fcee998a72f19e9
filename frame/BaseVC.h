#pragma once
// The common base of the application's screens: the background, the translucent navigation bar
// with its default tint on every appearance, the back button, the hooks for the bar's items, and
// a title that scrolls when it is too wide for the bar.
#include <memory>
#include <string>

#include "platform/ui/ViewController.h"

namespace platform::ui {
class Control;
class MarqueeLabel;
}  // namespace platform::ui

class BaseVC : public platform::ui::ViewController {
public:
    // The widest title in points that shows as plain text on this device and screen.
    static double plainTitleLimit();
    // The font of navigation titles.
    static platform::Font titleFont();

    // The screen lays out its scroll views itself.
    BaseVC();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Hooks called while the view loads, left first; the base puts the back button on the left and
    // nothing on the right.
    virtual void setLeftNavigationBarItem();
    virtual void setRightNavigationBarItem();
    // The back button's action: pops the navigation stack, animated.
    virtual void leftNavigationBarItemPressed(platform::ui::Control* sender);

    // From now on a tap anywhere on the screen but on a text input puts the keyboard away (the tap
    // still reaches what lies under it).
    void endEditingOnTapOutsideInputs();

    // The navigation item's plain title.
    void setNavigationTitle(const std::string& title);
    // A title that scrolls when it is wider than the plain-title limit.
    void setNavigationMarqueeLabel(const std::string& title);
    // The same; the rectangle is not used.
    void setNavigationMarqueeLabel(const std::string& title, const platform::Rect& withFrame);
    // The marquee label's text when there is one, else the navigation item's title.
    std::string navTitle() const;

    std::shared_ptr<platform::ui::MarqueeLabel> marQueeLabel;
};
