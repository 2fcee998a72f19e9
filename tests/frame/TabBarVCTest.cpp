// The frame's tab bar: selection by program before and after loading, the buttons' hit testing
// through the pass-through strip, the navigation refresh and the presses' side effects.
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "frame/QVLToolView.h"
#include "frame/TabBarVC.h"
#include "frame/TabButton.h"
#include "frame/TabScreens.h"
#include "platform/device/StatusBar.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "tests/frame/FrameTestFixture.h"

namespace {

namespace ui = platform::ui;
using frametest::FrameTest;

// Builds a tab bar with four screens but leaves it off the window, so a test can act on it before
// its view is loaded and call show() when it needs layout and touches. The block appends every
// index it is given to refreshed, which makes repeated refreshes of one tab countable.
class TabBarVCTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        behind = std::make_shared<ui::ViewController>();
        tabs = std::make_shared<TabBarVC>();
        std::vector<std::shared_ptr<ui::ViewController>> screens;
        for (int i = 0; i < 4; ++i) screens.push_back(TabScreens::makeScreen(i));
        tabs->setViewControllers(screens);
        tabs->setBlock([this](int index) { refreshed.push_back(index); });
    }
    // Puts the tab bar inside a navigation controller and lays the window out at once; taps and
    // hit tests need the strip and its buttons to have their frames.
    void show() {
        nav = ui::NavigationController::withRoot(tabs);
        window->setRootViewController(nav);
        window->layoutIfNeeded();
    }
    int events(const std::string& id) const {
        auto all = platform::AnalyticsSDK::recordedEvents();
        return static_cast<int>(std::count_if(all.begin(), all.end(), [&](const auto& e) { return e.eventId == id; }));
    }

    std::shared_ptr<ui::ViewController> behind;
    std::shared_ptr<TabBarVC> tabs;
    std::vector<int> refreshed;
};

// show() is left out on purpose. The size is asserted first because the lines after it index into
// the buttons.
TEST_F(TabBarVCTest, SwitchingBeforeTheViewIsLoadedSelectsTheButton) {
    tabs->switchToIndex(2);
    ASSERT_EQ(tabs->buttons.size(), 4u);
    EXPECT_EQ(tabs->selectedIndex(), 2);
    for (const auto& b : tabs->buttons) EXPECT_EQ(b->isSelected(), b->tag() == 2);
    EXPECT_EQ(tabs->buttons[2]->currentTitleColor(), platform::Color::rgb(161, 199, 24));
    EXPECT_EQ(tabs->buttons[0]->currentTitleColor(), platform::Color::rgb(51, 51, 51));
    EXPECT_EQ(refreshed, (std::vector<int>{2}));
}

TEST_F(TabBarVCTest, TheButtonsCarryTheirTitlesAndPictureNames) {
    const char* titles[] = {"书架", "书城", "搜索", "我的"};
    const char* normal[] = {"tab1_nor", "tab2_nor", "tab3_nor", "tab5_nor"};
    const char* selected[] = {"tab1_sel", "tab2_sel", "tab3_sel", "tab5_sel"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(TabBarVC::titleForIndex(i), titles[i]);
        // The fourth tab's pictures carry the number 5, so a name can't be worked out as the index
        // plus one.
        EXPECT_EQ(TabBarVC::normalImageName(i), normal[i]);
        EXPECT_EQ(TabBarVC::selectedImageName(i), selected[i]);
    }
    TabButton button;
    // The picture is centred across the button, (80 - 30) / 2 = 25, and covers y from 5 to 33. The
    // title starts at 28 and is half the button's height, 49 / 2 = 24.5, so the two rectangles
    // overlap by 5.
    EXPECT_EQ(button.imageRectForContentRect({0, 0, 80, 49}), (ui::Rect{25, 5, 30, 28}));
    EXPECT_EQ(button.titleRectForContentRect({0, 0, 80, 49}), (ui::Rect{0, 28, 80, 24.5}));
}

struct TouchCase {
    double x, y;
    int expectedTab;  // -1: the touch passes to the screen behind
};

class TabBarTouchTest : public TabBarVCTest, public ::testing::WithParamInterface<TouchCase> {};

TEST_P(TabBarTouchTest, TouchesOnTheStripSelectTheirButtonAndOthersPassThrough) {
    show();
    tabs->switchToIndex(1);
    // The switch above has already reported index 1; without clearing, it would be counted with
    // the tap's own refresh.
    refreshed.clear();
    const auto& c = GetParam();
    auto strip = tabs->toolView();
    ASSERT_TRUE(strip);
    // hitTest() takes a point in the strip's own coordinates, while the cases are given in the
    // window's.
    const ui::Point local = window->convertPointToView({c.x, c.y}, strip.get());
    auto hit = strip->hitTest(local, nullptr);
    if (c.expectedTab < 0) {
        EXPECT_FALSE(hit);
        return;
    }
    ASSERT_TRUE(hit);
    window->tap({c.x, c.y});
    EXPECT_EQ(tabs->selectedIndex(), c.expectedTab);
    EXPECT_EQ(refreshed, (std::vector<int>{c.expectedTab}));
}

// Four buttons share a width of 320, so each takes 80: x 79 still belongs to tab 0 and 81 to tab
// 1. The strip starts at y 568 - 49 = 519, so 518 must pass through. The case for tab 1 taps the
// tab that is already selected and still expects a refresh.
INSTANTIATE_TEST_SUITE_P(Cases, TabBarTouchTest,
                         ::testing::Values(TouchCase{10, 568 - 49 + 1, 0},   // the left edge of the first tab
                                           TouchCase{79, 560, 0},            // beside the picture, inside the button
                                           TouchCase{81, 540, 1},
                                           TouchCase{200, 567, 2},
                                           TouchCase{319, 530, 3},
                                           TouchCase{160, 568 - 49 - 1, -1},  // just above the strip
                                           TouchCase{160, 300, -1}));

TEST_F(TabBarVCTest, AHiddenOrTransparentStripTakesNoTouch) {
    show();
    auto strip = tabs->toolView();
    EXPECT_TRUE(strip->hitTest({20, 20}, nullptr));
    strip->setAlpha(0);
    EXPECT_FALSE(strip->hitTest({20, 20}, nullptr));
    // Back to opaque before hiding, so that the last check fails if hiding alone doesn't block the
    // touch.
    strip->setAlpha(1);
    strip->setHidden(true);
    EXPECT_FALSE(strip->hitTest({20, 20}, nullptr));
}

TEST_F(TabBarVCTest, PressingMineTwiceSendsTwoEventsAndRefreshesTwice) {
    show();
    tabs->switchToIndex(1);
    refreshed.clear();
    // With buttons 80 wide, x 300 falls in the fourth, index 3. The second tap meets a tab already
    // selected and must still count as a press.
    window->tap({300, 550});
    window->tap({300, 550});
    EXPECT_EQ(events("circle_related"), 2);
    EXPECT_EQ(refreshed, (std::vector<int>{3, 3}));
}

TEST_F(TabBarVCTest, TheBookCityOnMobileDataTellsWhenMobileDataIsOffForTheApplication) {
    struct Case {
        int network;                  // 3 mobile data, 5 Wi-Fi
        std::optional<bool> turnedOff;  // the probe's answer; nothing when it must not be asked
        bool message;
    };
    const std::vector<Case> cases = {{3, true, true}, {3, false, false}, {5, std::nullopt, false}};
    show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.network);
        // Leaves the book city first, so that the tap below is a real change of tab in each pass.
        tabs->switchToIndex(0);
        platform::StatusBar::setNetworkType(c.network);
        std::vector<std::function<void(bool)>> asked;
        // The probe stores the callback instead of answering, which lets the test look at the
        // selected tab while the answer is still open and then give it by hand.
        TabBarVC::setCellularProbeForTesting([&](std::function<void(bool)> answer) { asked.push_back(std::move(answer)); });
        window->tap({120, 550});  // "书城"
        // The tab switches at once, before any answer.
        EXPECT_EQ(tabs->selectedIndex(), 1);
        // On mobile data the probe is asked exactly once; on Wi-Fi it must not be asked.
        ASSERT_EQ(asked.size(), c.turnedOff ? 1u : 0u);
        if (c.turnedOff) asked[0](*c.turnedOff);
        bool shown = false;
        // A copy of the list, because the loop takes labels off the window while it walks through
        // them. Removing them also keeps one case's message from being found in the next.
        const std::vector<std::shared_ptr<ui::View>> onWindow = window->subviews();
        for (const auto& sub : onWindow) {
            auto label = std::dynamic_pointer_cast<ui::Label>(sub);
            shown = shown || (label && label->text().find(TabBarVC::kCellularOffMessage) != std::string::npos);
            if (label) label->removeFromSuperview();
        }
        EXPECT_EQ(shown, c.message);
    }
    // The probe is set on the class, and the last one refers to a vector that ended with its pass
    // of the loop. Clearing it and resetting the status bar keeps both from reaching later tests.
    TabBarVC::setCellularProbeForTesting({});
    platform::StatusBar::reset();
}

TEST_F(TabBarVCTest, SelectingRestoresTheBarAndPaintsIt) {
    show();
    auto& bar = nav->navigationBar();
    bar.setAlpha(0.2);
    tabs->switchToIndex(0);
    EXPECT_DOUBLE_EQ(bar.alpha(), 1);
    EXPECT_FALSE(bar.backgroundImageForBarMetrics().isNull());
}

TEST_F(TabBarVCTest, APendingComicIsOpenedOnceWhenTheTabBarAppears) {
    // The id has to be set before show(), since the comic is opened when the tab bar appears.
    appDelegate->bigBookId = "321";
    show();
    advance(1);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_TRUE(appDelegate->bigBookId.empty());
    // Popping the comic makes the tab bar appear a second time. The id was emptied at the first
    // opening, so the stack must stay at one screen.
    nav->popViewControllerAnimated(false);
    advance(1);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(TabBarVCTest, TheTabBarFollowsItsSelectedScreensRotationRules) {
    EXPECT_FALSE(tabs->shouldAutorotate());
    tabs->switchToIndex(0);
    EXPECT_EQ(tabs->supportedInterfaceOrientations(), tabs->viewControllers()[0]->supportedInterfaceOrientations());
}

}  // namespace
