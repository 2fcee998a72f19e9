/*
 * Gives the editing screens their full-screen look and takes it away again. The navigation bar is
 * shared by the whole stack, so the screen class saves the bar's look before changing it, and puts
 * it back on disappearing, when the status bar and the swipe-back gesture return too. The appear
 * and disappear calls therefore have to come in pairs. The remaining functions build the bar's two
 * buttons and return to an earlier screen by its index.
 */
#include "diy/editor/DiyScreenChrome.h"

#include <algorithm>

#include "core/util/UIControlBlock.h"
#include "core/util/UIImageButtonBgColor.h"
#include "platform/device/Screen.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

namespace ui = platform::ui;
using platform::Color;

namespace {

constexpr double kBarButtonWidth = 60, kBarButtonHeight = 40;

void setSwipeBack(ui::NavigationController& nav, bool enabled) {
    if (auto gesture = nav.interactivePopGestureRecognizer()) gesture->setEnabled(enabled);
}

// Switching the swipe-back off while it runs would cancel the swipe that is bringing the screen
// back: then it goes off once the screen has appeared.
bool swipeBackRunning(ui::NavigationController& nav) {
    auto gesture = nav.interactivePopGestureRecognizer();
    if (!gesture) return false;
    const auto state = gesture->state();
    return state == ui::GestureRecognizer::State::Began || state == ui::GestureRecognizer::State::Changed;
}

}  // namespace

// Covers the background, tint and title attributes. The shadow line is not saved;
// diyScreenWillDisappear sets it to a fixed grey instead.
DiyBarLook DiyBarLook::of(const ui::NavigationBar& bar) {
    return {bar.backgroundImageForBarMetrics(), bar.barTintColor(), bar.titleTextAttributes()};
}

void DiyBarLook::applyTo(ui::NavigationBar& bar) const {
    bar.setBackgroundImage(background);
    bar.setBarTintColor(tint);
    bar.setTitleTextAttributes(title);
}

// The look is saved only if none is held, so a second call without a disappearance between cannot
// record the black bar as the one to restore.
void DiyChromeVC::viewWillAppear(bool animated) {
    // Taken before the base screen puts the bar's default tint back.
    if (auto nav = navigationController(); nav && !barLookBefore_) barLookBefore_ = DiyBarLook::of(nav->navigationBar());
    BaseVC::viewWillAppear(animated);
    diyScreenWillAppear(*this);
}

void DiyChromeVC::viewDidAppear(bool animated) {
    BaseVC::viewDidAppear(animated);
    // Catches the case where the gesture was left on in viewWillAppear because a swipe was under
    // way.
    if (auto nav = navigationController()) setSwipeBack(*nav, false);
}

void DiyChromeVC::viewWillDisappear(bool animated) {
    BaseVC::viewWillDisappear(animated);
    diyScreenWillDisappear(*this, barLookBefore_);
    // Cleared so that the next appearance saves the bar as it is then, not as it was the first
    // time.
    barLookBefore_.reset();
}

void diyScreenWillAppear(ui::ViewController& screen) {
    ui::Application::shared().setStatusBarHidden(true);
    auto nav = screen.navigationController();
    if (!nav) return;
    auto& bar = nav->navigationBar();
    bar.setBackgroundImage(buttonImageFromColor(Color::black()));
    bar.setShadowImage(platform::Image::blank({1, 1}));
    // The attributes are read, changed in colour alone and written back, so that the others, such
    // as the font, survive.
    auto title = bar.titleTextAttributes();
    title.color = Color::white();
    bar.setTitleTextAttributes(title);
    if (!swipeBackRunning(*nav)) setSwipeBack(*nav, false);
}

void diyScreenWillDisappear(ui::ViewController& screen, const std::optional<DiyBarLook>& before) {
    ui::Application::shared().setStatusBarHidden(false);
    auto nav = screen.navigationController();
    if (!nav) return;
    auto& bar = nav->navigationBar();
    // With no saved look, just the black background is cleared; tint and title attributes stay as
    // they are.
    if (before) before->applyTo(bar);
    else bar.setBackgroundImage(platform::Image());
    // The height of 0.8 gives a hairline under the bar, drawn over the full screen width.
    bar.setShadowImage(imageWithColor(Color::rgb(198, 198, 200), {platform::Screen::bounds().width, 0.8}));
    setSwipeBack(*nav, true);
}

DiyBarButtons installDiyBarButtons(ui::ViewController& screen, std::function<void()> onExit,
                                   std::function<void()> onNext) {
    DiyBarButtons buttons;
    buttons.exitButton = ui::make<ui::Button>(ui::Rect{0, 0, kBarButtonWidth, kBarButtonHeight});
    const auto exitImage = platform::Image::named("diy_exit_adjust");
    buttons.exitButton->setImage(exitImage, ui::ControlStates::Normal);
    buttons.exitButton->setImage(exitImage, ui::ControlStates::Highlighted);
    buttons.nextButton = ui::make<ui::Button>(ui::Rect{0, 0, kBarButtonWidth, kBarButtonHeight});
    buttons.nextButton->setTitle("下一步", ui::ControlStates::Normal);
    buttons.nextButton->setTitleColor(Color::white(), ui::ControlStates::Normal);
    // The screen's navigation item holds these buttons, so the callbacks should not own the
    // screen, or the two would keep each other alive.
    handleControlEvent(*buttons.exitButton, ui::ControlEvent::TouchUpInside,
                       [onExit = std::move(onExit)](ui::Control&) { onExit(); });
    handleControlEvent(*buttons.nextButton, ui::ControlEvent::TouchUpInside,
                       [onNext = std::move(onNext)](ui::Control&) { onNext(); });
    screen.navigationItem().setLeftBarButtonItem(ui::BarButtonItem::withCustomView(buttons.exitButton));
    screen.navigationItem().setRightBarButtonItem(ui::BarButtonItem::withCustomView(buttons.nextButton));
    return buttons;
}

void popToNavIndex(ui::ViewController& screen, long navIndex) {
    auto nav = screen.navigationController();
    if (!nav) return;
    const auto& stack = nav->viewControllers();
    // Finds the calling screen by identity, because the target has to lie below it in the stack.
    const auto self = std::find_if(stack.begin(), stack.end(), [&](const auto& c) { return c.get() == &screen; });
    const long selfIndex = static_cast<long>(self - stack.begin());
    // The root screen has nothing beneath it. Returning here also keeps the clamp valid, as its
    // upper bound would otherwise be -1, below its lower bound of 0.
    if (selfIndex <= 0) return;
    // Forces the index onto a screen below this one: for a screen at index 3, a navIndex of 7
    // becomes 2 and -1 becomes 0, so a stale index still leaves the screen.
    const long target = std::clamp(navIndex, 0L, selfIndex - 1);
    nav->popToViewController(stack[static_cast<std::size_t>(target)].get(), false);
}
