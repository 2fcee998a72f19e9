#include <sstream>

#include <gtest/gtest.h>

#include "app/ScriptRunner.h"
#include "platform/device/Screen.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace ui = platform::ui;

// A visible 320 × 568 key window over a fresh application, and a runner writing into `out`.
class ScriptRunnerTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        ui::Application::shared().resetForTesting();
        // The screen the window fills: navigation bars take their width from it.
        platform::Screen::setBounds(320, 568);
        window = std::make_shared<ui::Window>(ui::Rect{0, 0, 320, 568});
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        window.reset();
        ui::Application::shared().resetForTesting();
        PlatformTest::TearDown();
    }

    bool run(const std::string& script, bool echo = false) {
        std::istringstream in(script);
        return runner.runScript(in, echo);
    }

    // A screen in a navigation stack with `button` as its right bar item, after a spacer.
    std::shared_ptr<ui::Button> screenWithRightItem() {
        auto screen = std::make_shared<ui::ViewController>();
        auto button = ui::make<ui::Button>(ui::Rect{0, 0, 70, 29});
        button->addAction([this](ui::Control&) { ++itemTaps; }, ui::ControlEvent::TouchUpInside);
        screen->navigationItem().setRightBarButtonItems({ui::BarButtonItem::fixedSpace(-10),
                                                         ui::BarButtonItem::withCustomView(button)});
        window->setRootViewController(ui::NavigationController::withRoot(screen));
        window->layoutIfNeeded();
        return button;
    }

    std::shared_ptr<ui::Window> window;
    std::ostringstream out;
    int relaunches = 0;
    int itemTaps = 0;
    testsupport::TempDir shots;
    ScriptRunner runner{shots.path(), [this] { ++relaunches; }, out};
};

TEST_F(ScriptRunnerTest, EchoesEachCommandButNotBlankLinesOrComments) {
    EXPECT_TRUE(run("  wait 0  \n\n# a note\nrelaunch\n", true));
    EXPECT_EQ(out.str(), "> wait 0\n> relaunch\n");
    EXPECT_EQ(relaunches, 1);
}

TEST_F(ScriptRunnerTest, WithoutEchoOnlyTheCommandsOwnOutputShows) {
    EXPECT_TRUE(run("wait 0\nrelaunch\n", false));
    EXPECT_EQ(out.str(), "");
}

TEST_F(ScriptRunnerTest, QuitEndsTheScript) {
    EXPECT_TRUE(run("relaunch\nquit\nrelaunch\n", true));
    EXPECT_EQ(relaunches, 1);
    EXPECT_EQ(out.str(), "> relaunch\n> quit\n");
}

TEST_F(ScriptRunnerTest, HelpListsTheCommands) {
    EXPECT_TRUE(run("help\n"));
    EXPECT_NE(out.str().find("swipe X1 Y1 X2 Y2"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("item left|right"), std::string::npos) << out.str();
}

TEST_F(ScriptRunnerTest, AWrongLineIsReportedAndTheScriptGoesOn) {
    EXPECT_FALSE(run("wait soon\nswipe 1 2 3\nrelaunch\n", true));
    EXPECT_EQ(relaunches, 1);
    EXPECT_EQ(out.str(),
              "> wait soon\n  ! wait needs one number of seconds from 0 to 3600, not \"soon\"\n"
              "> swipe 1 2 3\n  ! swipe needs four numbers: swipe X1 Y1 X2 Y2\n"
              "> relaunch\n");
}

TEST_F(ScriptRunnerTest, ALinkNobodyTakesIsIgnoredNotAFailure) {
    EXPECT_TRUE(run("link nowhere://x\n"));
    EXPECT_EQ(out.str(), "  link ignored\n");
}

TEST_F(ScriptRunnerTest, PointsOffTheScreenAreRefused) {
    for (const char* line : {"tap 320 10", "tap -1 10", "tap 10 568", "swipe 10 10 10 600"}) {
        out.str("");
        EXPECT_TRUE(runner.runCommand(line)) << line;
        EXPECT_NE(out.str().find("outside the screen (320x568)"), std::string::npos) << line << ": " << out.str();
    }
    EXPECT_TRUE(runner.hadFailure());
}

TEST_F(ScriptRunnerTest, TapsFindViewsByTextAndTag) {
    int taps = 0;
    auto button = ui::make<ui::Button>(ui::Rect{20, 100, 120, 44});
    button->setTitle("开始阅读", ui::ControlStates::Normal);
    button->setTag(7);
    button->addAction([&](ui::Control&) { ++taps; }, ui::ControlEvent::TouchUpInside);
    window->addSubview(button);
    EXPECT_TRUE(run("tap 开始阅读\ntap #7\ntap 80 120\n"));
    EXPECT_EQ(taps, 3);
    EXPECT_FALSE(run("tap 继续阅读\ntap #8\n"));
    EXPECT_NE(out.str().find("nothing on the screen shows \"继续阅读\""), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("no visible view has the tag 8"), std::string::npos) << out.str();
    EXPECT_EQ(taps, 3);
}

TEST_F(ScriptRunnerTest, AnAlertInFrontTakesTheTapOnItsButtonOfThatTitle) {
    int viewTaps = 0;
    auto button = ui::make<ui::Button>(ui::Rect{20, 100, 120, 44});
    button->setTitle("确定", ui::ControlStates::Normal);
    button->addAction([&](ui::Control&) { ++viewTaps; }, ui::ControlEvent::TouchUpInside);
    window->addSubview(button);
    std::vector<int> answers;
    auto alert = ui::AlertView::create("Pellivar", "继续吗？", {}, "取消", {"确定"});
    alert->setHandler([&](int index) { answers.push_back(index); });
    alert->show();
    // The button of the alert in front answers it; the view of the same title is not touched.
    EXPECT_TRUE(run("tap 确定\n"));
    EXPECT_EQ(answers, std::vector<int>{1});
    EXPECT_EQ(viewTaps, 0);
    EXPECT_FALSE(alert->isVisible());
    EXPECT_TRUE(run("tap 确定\n"));  // no alert now: the button
    EXPECT_EQ(viewTaps, 1);
    ui::AlertView::resetForTesting();
}

TEST_F(ScriptRunnerTest, ItemTapsTheBarItemsControlPastTheSpacer) {
    screenWithRightItem();
    EXPECT_TRUE(run("item right\n"));
    EXPECT_EQ(itemTaps, 1);
    EXPECT_FALSE(run("item left\n"));
    EXPECT_NE(out.str().find("the screen has no left navigation-bar item"), std::string::npos) << out.str();
}

TEST_F(ScriptRunnerTest, ItemTapsAnItemViewInTheWindowByTouch) {
    auto button = screenWithRightItem();
    // Where a navigation bar shows the item's view.
    button->setFrame({240, 27, 70, 29});
    window->addSubview(button);
    EXPECT_TRUE(run("item right\n"));
    EXPECT_EQ(itemTaps, 1);
    // A view over the item takes the touch, as it would on a phone.
    auto cover = ui::make<ui::View>(ui::Rect{0, 0, 320, 100});
    window->addSubview(cover);
    EXPECT_TRUE(run("item right\n"));
    EXPECT_EQ(itemTaps, 1);
}

TEST_F(ScriptRunnerTest, TreeNamesTheTopScreenAndItsBarItems) {
    screenWithRightItem();
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(window->rootViewController());
    nav->topViewController()->navigationItem().setTitle("烈焰传说");
    EXPECT_TRUE(run("tree\n"));
    EXPECT_EQ(out.str().substr(0, out.str().find('\n')), "screen 1 of the navigation stack: \"烈焰传说\", item right: Button");
}

TEST_F(ScriptRunnerTest, PlainBarItemsRunTheirAction) {
    auto screen = std::make_shared<ui::ViewController>();
    int taps = 0;
    screen->navigationItem().setLeftBarButtonItems(
        {ui::BarButtonItem::withTitle("返回", ui::BarButtonItem::Style::Plain, [&](ui::BarButtonItem&) { ++taps; })});
    window->setRootViewController(ui::NavigationController::withRoot(screen));
    EXPECT_TRUE(run("item left\n"));
    EXPECT_EQ(taps, 1);
}

TEST_F(ScriptRunnerTest, TypingWithoutAnInputThatHasTheKeyboardIsReported) {
    window->addSubview(ui::make<ui::TextField>(ui::Rect{10, 100, 200, 30}));
    EXPECT_FALSE(run("type abc\nkey return\n"));
    EXPECT_EQ(out.str(), "  ! nothing has the keyboard: tap a text field or text view first\n"
                         "  ! nothing has the keyboard: tap a text field or text view first\n");
}

// Records what the keyboard sends a field; its return key moves the keyboard to `next`.
class KeyLog : public ui::TextFieldDelegate {
public:
    bool textFieldShouldChangeCharacters(ui::TextField&, std::size_t, std::size_t, const std::string& r) override {
        keys.push_back(r);
        return true;
    }
    bool textFieldShouldReturn(ui::TextField&) override {
        if (auto n = next.lock()) n->becomeFirstResponder();
        return false;
    }
    std::vector<std::string> keys;
    std::weak_ptr<ui::View> next;
};

TEST_F(ScriptRunnerTest, TypingGoesOneCharacterAtATimeToTheInputWithTheKeyboard) {
    auto first = ui::make<ui::TextField>(ui::Rect{10, 100, 200, 30});
    auto second = ui::make<ui::TextField>(ui::Rect{10, 140, 200, 30});
    auto notes = ui::make<ui::TextView>(ui::Rect{10, 180, 200, 100});
    for (const auto& v : std::vector<std::shared_ptr<ui::View>>{first, second, notes}) window->addSubview(v);
    auto log = std::make_shared<KeyLog>();
    log->next = second;
    first->setDelegate(log);

    ASSERT_TRUE(first->becomeFirstResponder());
    EXPECT_TRUE(run("type a \xF0\x9F\x98\x80" "b\nkey return\ntype 12\n"));
    EXPECT_EQ(log->keys, (std::vector<std::string>{"a", " ", "\xF0\x9F\x98\x80", "b"}));
    EXPECT_EQ(first->text(), "a \xF0\x9F\x98\x80" "b");
    EXPECT_EQ(second->text(), "12");

    // In a text view the return key is a line break.
    ASSERT_TRUE(notes->becomeFirstResponder());
    EXPECT_TRUE(run("type x\nkey return\ntype y\n"));
    EXPECT_EQ(notes->text(), "x\ny");
}

}  // namespace
