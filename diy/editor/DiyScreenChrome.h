#pragma once
// What the crop step and the editor screen share: the black navigation bar with a white title,
// without status bar or swipe-back while they show, the bar's exit and next buttons, and the way
// back down the stack.
#include <functional>
#include <memory>
#include <optional>

#include "frame/BaseVC.h"
#include "platform/graphics/Image.h"
#include "platform/ui/NavigationBar.h"

namespace platform::ui {
class Button;
class ViewController;
}  // namespace platform::ui

// What the DIY screens change of the bar's look and give back when they go: its background
// picture, its tint and its title's attributes.
struct DiyBarLook {
    platform::Image background;
    platform::Color tint;
    platform::ui::NavigationBar::TitleTextAttributes title;

    static DiyBarLook of(const platform::ui::NavigationBar& bar);
    void applyTo(platform::ui::NavigationBar& bar) const;
};

// The base of the crop step and the editor screen: the chrome below on each appearance and
// disappearance, and bar items of their own in place of the base screen's back button.
class DiyChromeVC : public BaseVC {
public:
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void setLeftNavigationBarItem() override {}
    void setRightNavigationBarItem() override {}

private:
    // The bar's look from before this screen appeared, until it goes.
    std::optional<DiyBarLook> barLookBefore_;
};

// About to appear: status bar hidden, a plain black bar background with no shadow and a white
// title, swipe-back off (unless a swipe back to the screen is running: the screen's appearance
// switches it off once that swipe has ended).
void diyScreenWillAppear(platform::ui::ViewController& screen);
// About to disappear: status bar shown, the bar's look from before (`before`; without one, no
// background picture), its shadow a grey hairline, swipe-back on.
void diyScreenWillDisappear(platform::ui::ViewController& screen, const std::optional<DiyBarLook>& before);

// The bar's left exit button ("diy_exit_adjust") and right "下一步" button, 60 × 40 points each, set
// on the screen's navigation item with their touch-up handlers.
struct DiyBarButtons {
    std::shared_ptr<platform::ui::Button> exitButton, nextButton;
};
DiyBarButtons installDiyBarButtons(platform::ui::ViewController& screen, std::function<void()> onExit,
                                   std::function<void()> onNext);

// Pops, without animation, to the child screen at `navIndex` of the screen's navigation controller.
// An index out of range falls back to the nearest screen below `screen`; nothing happens when there
// is none.
void popToNavIndex(platform::ui::ViewController& screen, long navIndex);
