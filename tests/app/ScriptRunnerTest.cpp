#include <sstream>

#include <gtest/gtest.h>

#include "app/ScriptRunner.h"
#include "platform/device/NetworkLink.h"
#include "platform/device/Screen.h"
#include "platform/device/StatusBar.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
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
    EXPECT_NE(out.str().find("no view has the tag 8"), std::string::npos) << out.str();
    EXPECT_EQ(taps, 3);
}

// A view over the target takes the touch, as it would a finger's: the command names it, does not
// tap, and the run fails. Once it is gone the same command taps.
TEST_F(ScriptRunnerTest, ATapUnderAnOverlayReportsTheOverlay) {
    int taps = 0;
    auto tab = ui::make<ui::Button>(ui::Rect{100, 519, 80, 49});
    tab->setTitle("书架", ui::ControlStates::Normal);
    tab->addAction([&](ui::Control&) { ++taps; }, ui::ControlEvent::TouchUpInside);
    window->addSubview(tab);
    auto guide = ui::make<ui::View>(ui::Rect{0, 0, 320, 568});
    auto page = ui::make<ui::View>(ui::Rect{0, 0, 320, 568});  // a page of the guide
    page->setBackgroundColor(platform::Color::white());
    guide->addSubview(page);
    window->addSubview(guide);
    EXPECT_FALSE(run("tap 书架\ntree\n"));
    EXPECT_EQ(taps, 0);
    EXPECT_NE(out.str().find("Button (100,519 80x49) \"书架\" can't be tapped: View (0,0 320x568) is in front of it at 140 "
                             "543.5, in View (0,0 320x568); not tapped"),
              std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("in front:\noverlay View (0,0 320x568)\n"), std::string::npos) << out.str();
    guide->removeFromSuperview();
    ScriptRunner again{shots.path(), nullptr, out};
    std::istringstream in("tap 书架\n");
    EXPECT_TRUE(again.runScript(in, false));
    EXPECT_EQ(taps, 1);
}

// Where a view can be touched: the centre of its part inside its ancestors; a view that shows
// nothing to touch, or whose touchable centre lies under another view, is reported and not tapped.
TEST_F(ScriptRunnerTest, TapsReachTheVisiblePartOfAViewOrSayWhyNot) {
    struct Case {
        const char* name;
        ui::Rect frame;        // the button's frame in the list
        bool hidden;
        bool tapped;
        const char* says;      // part of the report when not tapped
    };
    const std::vector<Case> cases = {
        {"whole", {0, 100, 320, 44}, false, true, ""},
        {"mostly above the list's top: its visible strip", {0, -30, 320, 44}, false, true, ""},
        {"hidden", {0, 100, 320, 44}, true, false, "it is hidden"},
        {"zero size", {0, 100, 0, 0}, false, false, "it has no size"},
        {"below the list", {0, 600, 320, 44}, false, false, "nothing of it shows inside ScrollView"},
        {"1 point above the bar, the rest under it", {0, 518, 320, 60}, false, false,
         "Button (0,519 320x49) \"首页\" is in front of it at 160 543"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        out.str("");
        int taps = 0;
        int barTaps = 0;
        auto list = ui::make<ui::ScrollView>(ui::Rect{0, 0, 320, 568});
        auto cell = ui::make<ui::Button>(c.frame);
        cell->setTitle("第1话", ui::ControlStates::Normal);
        cell->setHidden(c.hidden);
        cell->addAction([&](ui::Control&) { ++taps; }, ui::ControlEvent::TouchUpInside);
        list->addSubview(cell);
        window->addSubview(list);
        auto bar = ui::make<ui::Button>(ui::Rect{0, 519, 320, 49});
        bar->setTitle("首页", ui::ControlStates::Normal);
        bar->addAction([&](ui::Control&) { ++barTaps; }, ui::ControlEvent::TouchUpInside);
        window->addSubview(bar);
        ScriptRunner one{shots.path(), nullptr, out};
        std::istringstream in("tap 第1话\n");
        EXPECT_EQ(one.runScript(in, false), c.tapped) << out.str();
        EXPECT_EQ(taps, c.tapped ? 1 : 0);
        EXPECT_EQ(barTaps, 0);
        if (!c.tapped) EXPECT_NE(out.str().find(c.says), std::string::npos) << out.str();
        list->removeFromSuperview();
        bar->removeFromSuperview();
    }
}

// A label is touched through the cell that takes touches for it, or through a tap area in front of
// it that shows nothing of its own.
TEST_F(ScriptRunnerTest, ATapOnALabelReachesTheViewThatTakesItsTouches) {
    int taps = 0;
    auto cell = ui::make<ui::Button>(ui::Rect{0, 100, 320, 60});
    cell->addAction([&](ui::Control&) { ++taps; }, ui::ControlEvent::TouchUpInside);
    auto label = ui::make<ui::Label>(ui::Rect{10, 10, 200, 20});
    label->setText("周末追更书单");
    cell->addSubview(label);
    window->addSubview(cell);
    EXPECT_TRUE(run("tap 周末追更书单\n")) << out.str();
    EXPECT_EQ(taps, 1);

    int areaTaps = 0;
    auto header = ui::make<ui::View>(ui::Rect{0, 300, 320, 160});
    header->setBackgroundColor(platform::Color::white());
    auto login = ui::make<ui::Label>(ui::Rect{15, 115, 290, 24});
    login->setText("点击登录");
    header->addSubview(login);
    auto area = ui::make<ui::Button>(ui::Rect{0, 0, 320, 160});
    area->addAction([&](ui::Control&) { ++areaTaps; }, ui::ControlEvent::TouchUpInside);
    header->addSubview(area);
    window->addSubview(header);
    EXPECT_TRUE(run("tap 点击登录\n")) << out.str();
    EXPECT_EQ(areaTaps, 1);
}

// Of two views showing the text, the one a finger can reach is tapped (a page scrolled away holds
// the other).
TEST_F(ScriptRunnerTest, TheViewThatCanBeTouchedIsChosen) {
    int shownTaps = 0;
    int awayTaps = 0;
    auto pages = ui::make<ui::ScrollView>(ui::Rect{0, 0, 320, 568});
    for (double x : {0.0, 320.0}) {
        auto button = ui::make<ui::Button>(ui::Rect{x + 10, 100, 100, 40});
        button->setTitle("分类", ui::ControlStates::Normal);
        int& counter = x == 0 ? shownTaps : awayTaps;
        button->addAction([&counter](ui::Control&) { ++counter; }, ui::ControlEvent::TouchUpInside);
        pages->addSubview(button);
    }
    window->addSubview(pages);
    EXPECT_TRUE(run("tap 分类\n")) << out.str();
    EXPECT_EQ(shownTaps, 1);
    EXPECT_EQ(awayTaps, 0);
}

TEST_F(ScriptRunnerTest, NetworkSetsTheDevicesLinkAndAnUnknownNameIsRefused) {
    EXPECT_TRUE(run("network none\n"));
    EXPECT_FALSE(platform::NetworkLink::isConnected());
    EXPECT_EQ(platform::StatusBar::dataNetworkIndicators(), std::vector<int>{});
    EXPECT_TRUE(run("network mobile\n"));
    EXPECT_EQ(platform::NetworkLink::current(), platform::NetworkLink::Kind::Mobile);
    EXPECT_EQ(platform::StatusBar::dataNetworkIndicators(), std::vector<int>{3});
    EXPECT_FALSE(run("network 5g\n"));
    EXPECT_NE(out.str().find("network needs none, wifi or mobile, not \"5g\""), std::string::npos) << out.str();
    EXPECT_EQ(platform::NetworkLink::current(), platform::NetworkLink::Kind::Mobile);
    EXPECT_FALSE(run("network wifi\n"));  // the failure stays with the run
    EXPECT_EQ(platform::StatusBar::dataNetworkIndicators(), std::vector<int>{5});
}

// The page delay goes to the program's server when it takes one; a server that refuses it (an
// outside one), or a runner without a server, fails the run with the reason.
TEST_F(ScriptRunnerTest, ServerPageDelayGoesToTheServerOrIsRefusedWithTheReason) {
    EXPECT_FALSE(run("server page-delay 1\n"));
    EXPECT_NE(out.str().find("  ! server page-delay: no API server"), std::string::npos) << out.str();

    ScriptRunner second{shots.path(), nullptr, out};
    std::vector<double> set;
    bool embedded = true;
    second.setPageDelaySetter([&](double seconds, std::string& error) {
        if (!embedded) {
            error = "the API server at http://x/ is not the embedded one";
            return false;
        }
        set.push_back(seconds);
        return true;
    });
    out.str("");
    std::istringstream lines("server page-delay 2.5\nserver page-delay 0\nserver page-delay 61\n");
    EXPECT_FALSE(second.runScript(lines, false));
    EXPECT_EQ(set, (std::vector<double>{2.5, 0}));
    EXPECT_EQ(out.str(), "  server page-delay 2.5 s\n  server page-delay 0 s\n"
                         "  ! server page-delay needs one number of seconds from 0 to 60, not \"page-delay 61\"\n");

    embedded = false;
    out.str("");
    EXPECT_TRUE(second.runCommand("server page-delay 1"));
    EXPECT_EQ(out.str(), "  ! server page-delay: the API server at http://x/ is not the embedded one\n");
    EXPECT_EQ(set, (std::vector<double>{2.5, 0}));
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

TEST_F(ScriptRunnerTest, AnActionSheetInFrontTakesTheTapOnItsButtonOfThatTitle) {
    int viewTaps = 0;
    auto button = ui::make<ui::Button>(ui::Rect{20, 100, 120, 44});
    button->setTitle("相册", ui::ControlStates::Normal);
    button->addAction([&](ui::Control&) { ++viewTaps; }, ui::ControlEvent::TouchUpInside);
    window->addSubview(button);
    std::vector<int> answers;
    auto sheet = std::make_shared<ui::ActionSheet>("", std::weak_ptr<ui::ActionSheetDelegate>{}, std::string("取消"),
                                                   std::string("相册"), std::vector<std::string>{"拍照"});
    sheet->setHandler([&](int index) { answers.push_back(index); });
    sheet->showInView(window);
    EXPECT_TRUE(run("tap 相册\n"));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(sheet->buttonTitleAtIndex(answers[0]), "相册");
    EXPECT_EQ(viewTaps, 0);
    EXPECT_TRUE(ui::ActionSheet::visibleSheets().empty());
    EXPECT_TRUE(run("tap 相册\n"));  // no sheet now: the button
    EXPECT_EQ(viewTaps, 1);
    // A title the sheet lacks is refused while it is in front.
    sheet->showInView(window);
    EXPECT_FALSE(run("tap 编辑\n"));
    EXPECT_NE(out.str().find("the action sheet \"\" is in front and has no button \"编辑\""), std::string::npos) << out.str();
    ui::ActionSheet::resetForTesting();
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
    // A view over the item takes the touch, as it would on a phone: named, and not tapped.
    auto cover = ui::make<ui::View>(ui::Rect{0, 0, 320, 100});
    cover->setBackgroundColor(platform::Color::white());
    window->addSubview(cover);
    EXPECT_FALSE(run("item right\n"));
    EXPECT_NE(out.str().find("View (0,0 320x100) is in front of it"), std::string::npos) << out.str();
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
