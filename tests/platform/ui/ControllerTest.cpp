/*
 * Moves screens through navigation, tab, modal and swipe transitions and checks that the
 * appearance calls come in the right order. The screens write to one shared journal, so the calls
 * of the old and new screen appear in the sequence in which they really ran. A test makes a
 * transition, lets the clock run with advance if it is animated, and compares what take returns,
 * which also empties the journal for the next step. The last two tests check rotation and which of
 * two stacked windows receives a touch.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "tests/platform/ui/UITestFixture.h"

namespace ui = platform::ui;

namespace {

std::vector<std::string> journal;

// A screen that writes its appearance calls to the journal.
class Screen : public ui::ViewController {
public:
    explicit Screen(std::string name) : name_(std::move(name)) {}
    void viewDidLoad() override { journal.push_back(name_ + " load"); }
    void viewWillAppear(bool) override { journal.push_back(name_ + " willAppear"); }
    void viewDidAppear(bool) override { journal.push_back(name_ + " didAppear"); }
    void viewWillDisappear(bool) override {
        journal.push_back(name_ + " willDisappear");
        if (auto nav = navigationController()) {
            // The reference points into the navigation controller, which the local nav keeps alive
            // meanwhile.
            auto& stack = nav->viewControllers();
            // Tells a pop from a push. A screen being popped is already off the stack when this
            // runs, while a covered one is still on it. The call to shared_from_this needs a
            // screen owned by a shared_ptr, so make it with make_shared.
            bool inStack = std::find(stack.begin(), stack.end(), shared_from_this()) != stack.end();
            if (!inStack) journal.push_back(name_ + " leaves the stack");
        }
    }
    void viewDidDisappear(bool) override { journal.push_back(name_ + " didDisappear"); }
    unsigned supportedInterfaceOrientations() override { return mask; }
    // Read again on each question, so a test can change it after the screen is shown.
    unsigned mask = ui::OrientationMask::Portrait;

private:
    std::string name_;
};

class ControllerTest : public uitest::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        // The journal outlives a single test, so entries left by an earlier one are dropped here.
        journal.clear();
    }
    std::vector<std::string> take() {
        auto out = journal;
        journal.clear();
        return out;
    }
};

TEST_F(ControllerTest, PushAndPopRunTheAppearanceCycleInThePlatformsOrder) {
    auto a = std::make_shared<Screen>("A"), b = std::make_shared<Screen>("B");
    auto nav = ui::NavigationController::withRoot(a);
    window->setRootViewController(nav);
    EXPECT_EQ(take(), (std::vector<std::string>{"A load", "A willAppear", "A didAppear"}));

    nav->pushViewController(b, true);
    // B's view is loaded at the push and not before. While the animation runs both screens have
    // heard just the first half of the cycle, although B is already the top controller.
    EXPECT_EQ(take(), (std::vector<std::string>{"B load", "A willDisappear", "B willAppear"}));
    EXPECT_EQ(nav->topViewController(), b);
    // Carries the clock past the end of the animation, which is what sends the two closing calls.
    advance(0.4);
    EXPECT_EQ(take(), (std::vector<std::string>{"A didDisappear", "B didAppear"}));
    EXPECT_EQ(b->navigationController(), nav);
    // Comparing addresses shows that the bar uses the controllers' own items and not copies.
    EXPECT_EQ(nav->navigationBar().topItem(), &b->navigationItem());
    EXPECT_EQ(nav->navigationBar().backItem(), &a->navigationItem());

    auto popped = nav->popViewControllerAnimated(false);
    EXPECT_EQ(popped, b);
    // Without animation the whole cycle has run by the time the pop returns. B can still reach its
    // navigation controller during willDisappear, and loses that link by the end.
    EXPECT_EQ(take(), (std::vector<std::string>{"B willDisappear", "B leaves the stack", "A willAppear", "B didDisappear",
                                               "A didAppear"}));
    EXPECT_EQ(b->navigationController(), nullptr);
    EXPECT_EQ(nav->popViewControllerAnimated(true), nullptr) << "the root stays";
    EXPECT_TRUE(take().empty());
}

TEST_F(ControllerTest, PopToRootSkipsTheScreensInBetweenAndANewPushEndsARunningTransition) {
    auto a = std::make_shared<Screen>("A"), b = std::make_shared<Screen>("B"), c = std::make_shared<Screen>("C");
    auto nav = ui::NavigationController::withRoot(a);
    window->setRootViewController(nav);
    nav->pushViewController(b, true);
    nav->pushViewController(c, true);  // B's push completes first
    advance(0.4);
    // Throws away the calls from the two pushes, so the next check sees the pop alone.
    take();
    auto popped = nav->popToRootViewControllerAnimated(false);
    EXPECT_EQ(popped.size(), 2u);
    // Both B and C are returned, but B gets no calls, since it was already covered by C and does
    // not come into view on the way.
    EXPECT_EQ(take(), (std::vector<std::string>{"C willDisappear", "C leaves the stack", "A willAppear", "C didDisappear",
                                               "A didAppear"}));
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(ControllerTest, TabSwitchesRunTheCycleForTheOldAndNewTabs) {
    auto a = std::make_shared<Screen>("A"), b = std::make_shared<Screen>("B");
    auto tabs = std::make_shared<ui::TabBarController>();
    tabs->setViewControllers({a, b});
    window->setRootViewController(tabs);
    EXPECT_EQ(take(), (std::vector<std::string>{"A load", "A willAppear", "A didAppear"}));
    tabs->setSelectedIndex(1);
    // The second tab is loaded on its first selection, after the old tab was told that it will go.
    // A tab switch has no animation to wait for.
    EXPECT_EQ(take(), (std::vector<std::string>{"A willDisappear", "B load", "B willAppear", "A didDisappear", "B didAppear"}));
    tabs->setSelectedIndex(1);
    EXPECT_TRUE(take().empty()) << "selecting the shown tab changes nothing";
    tabs->setSelectedIndex(7);
    // An index beyond the two tabs is ignored and the selection stays.
    EXPECT_EQ(tabs->selectedIndex(), 1);
    // A tap on the bar's first tab.
    tabs->tabBar().setFrame({0, 519, 320, 49});
    window->tap({40, 540});
    EXPECT_EQ(tabs->selectedIndex(), 0);
    EXPECT_EQ(a->tabBarController(), tabs);
}

TEST_F(ControllerTest, PresentingCoversTheScreenAndDismissingUncoversIt) {
    auto a = std::make_shared<Screen>("A"), m = std::make_shared<Screen>("M");
    auto nav = ui::NavigationController::withRoot(a);
    window->setRootViewController(nav);
    take();
    bool presented = false;
    a->presentViewController(m, true, [&] { presented = true; });
    advance(0.4);
    EXPECT_TRUE(presented);
    // Unlike in a push, the new screen hears willAppear before the old one hears willDisappear.
    EXPECT_EQ(take(), (std::vector<std::string>{"M load", "M willAppear", "A willDisappear", "A didDisappear", "M didAppear"}));
    EXPECT_EQ(m->presentingViewController(), a);
    EXPECT_EQ(nav->visibleViewController(), m);
    // The presented view goes straight into the window, not into the view of the screen that
    // presented it.
    EXPECT_EQ(m->view()->superview().get(), window.get());
    m->dismissViewControllerAnimated(false);
    EXPECT_EQ(take(), (std::vector<std::string>{"M willDisappear", "A willAppear", "M didDisappear", "A didAppear"}));
    EXPECT_EQ(m->view()->superview(), nullptr);
}

class Refuse : public ui::GestureRecognizerDelegate {
public:
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer&) override { return allow; }
    // Can be flipped while the recognizer is in use, so one delegate serves both the refused and
    // the accepted swipe.
    bool allow = true;
};

TEST_F(ControllerTest, TheBackSwipePopsUnlessSwitchedOffOrRefused) {
    auto a = std::make_shared<Screen>("A"), b = std::make_shared<Screen>("B");
    auto nav = ui::NavigationController::withRoot(a);
    window->setRootViewController(nav);
    nav->pushViewController(b, false);
    take();
    nav->interactivePopGestureRecognizer()->setEnabled(false);
    window->drag({5, 300}, {250, 300}, 0.3, 6);
    EXPECT_EQ(nav->topViewController(), b);
    auto refuse = std::make_shared<Refuse>();
    refuse->allow = false;
    nav->interactivePopGestureRecognizer()->setEnabled(true);
    nav->interactivePopGestureRecognizer()->setDelegate(refuse);
    window->drag({5, 300}, {250, 300}, 0.3, 6);
    EXPECT_EQ(nav->topViewController(), b);
    // Covers both swipes above: a recognizer that never begins must not send any appearance calls.
    EXPECT_TRUE(take().empty());
    refuse->allow = true;
    window->drag({100, 300}, {300, 300}, 0.3, 6);  // not from the edge
    EXPECT_EQ(nav->topViewController(), b);
    // A short swipe that rests is cancelled: B stays, and both screens hear it.
    window->drag({5, 300}, {60, 300}, 0.3, 6, true);
    EXPECT_EQ(nav->topViewController(), b);
    // The first two calls announce the pop and the next two take it back, so each screen's last
    // "will" call matches the "did" call that follows.
    EXPECT_EQ(take(), (std::vector<std::string>{"B willDisappear", "A willAppear", "A willDisappear", "B willAppear",
                                               "A didDisappear", "B didAppear"}));
    window->drag({5, 300}, {250, 300}, 0.3, 6);
    EXPECT_EQ(nav->topViewController(), a);
    // B does not report leaving the stack here, unlike in a pop by call. The swipe can still be
    // cancelled when willDisappear is sent, so B is on the stack at that moment.
    EXPECT_EQ(take(), (std::vector<std::string>{"B willDisappear", "A willAppear", "B didDisappear", "A didAppear"}));
}

TEST_F(ControllerTest, TheInterfaceTurnsOnlyWhenTheTopScreenAgrees) {
    auto a = std::make_shared<Screen>("A");
    auto nav = ui::NavigationController::withRoot(a);
    window->setRootViewController(nav);
    auto& app = ui::Application::shared();
    // The screen allows portrait alone, so the request returns false and the orientation stays as
    // it was. The question reaches the screen through its navigation controller.
    EXPECT_FALSE(app.rotateTo(ui::InterfaceOrientation::LandscapeRight));
    EXPECT_EQ(app.statusBarOrientation(), ui::InterfaceOrientation::Portrait);
    a->mask = ui::OrientationMask::AllButUpsideDown;
    EXPECT_TRUE(app.rotateTo(ui::InterfaceOrientation::LandscapeRight));
    EXPECT_EQ(app.statusBarOrientation(), ui::InterfaceOrientation::LandscapeRight);
}

TEST_F(ControllerTest, AWindowOverTheKeyboardTakesTouchesFirstAndTheKeyWindowStays) {
    auto& app = ui::Application::shared();
    auto over = std::make_shared<ui::Window>(ui::Rect{0, 0, 320, 568});
    over->setWindowLevel(ui::Window::levelStatusBar);
    auto box = ui::make(ui::Rect{0, 300, 320, 100});
    over->addSubview(box);
    over->setHidden(false);
    // Showing a window, even one at a higher level, does not make it the key window.
    EXPECT_EQ(app.keyWindow(), window);
    // The list runs from the lowest to the highest level, so the last window is the one in front.
    EXPECT_EQ(app.windows().back(), over);
    EXPECT_EQ(app.windowAt({10, 350}), over);
    EXPECT_EQ(app.windowAt({10, 100}), over) << "a window takes touches over all its bounds";
    over->setUserInteractionEnabled(false);
    // With interaction switched off the upper window is passed over, even where its box lies, and
    // the touch goes to the window below.
    EXPECT_EQ(app.windowAt({10, 350}), window);
}

}  // namespace
