#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "app/ScriptRunner.h"
#include "core/net/NetHTTPServer.h"
#include "core/net/NetServiceHosts.h"
#include "core/util/Tool.h"
#include "platform/net/HttpTask.h"
#include "platform/device/NetworkLink.h"
#include "platform/device/Screen.h"
#include "platform/device/StatusBar.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/MainLoop.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/net/ImageViewWebCache.h"
#include "reader/views/DirureLoadingView.h"
#include "reader/views/DirurePortraintCell.h"
#include "tests/support/Replies.h"
#include "tests/support/TestEnvironment.h"
#include "tools/apiserver/ApiServer.h"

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

    // A button in the window with the title, counting its taps into `taps`.
    std::shared_ptr<ui::Button> countedButton(const ui::Rect& frame, const std::string& title, int& taps) {
        auto button = ui::make<ui::Button>(frame);
        button->setTitle(title, ui::ControlStates::Normal);
        button->addAction([&taps](ui::Control&) { ++taps; }, ui::ControlEvent::TouchUpInside);
        window->addSubview(button);
        return button;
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

// A script saved by an editor that marks its files as UTF-8 starts with a byte-order mark: the mark
// is nothing, whatever the first line holds. Anywhere else the same bytes are part of their line.
TEST_F(ScriptRunnerTest, AByteOrderMarkAtTheStartOfAScriptIsNothing) {
    const std::string mark = "\xEF\xBB\xBF";
    struct Case {
        const char* name;
        std::string script;
        bool passes;
        std::string echoed;
    };
    const std::vector<Case> cases = {
        {"a command", mark + "timeout 2\nrelaunch\n", true, "> timeout 2\n> relaunch\n"},
        {"a note", mark + "# a note\nrelaunch\n", true, "> relaunch\n"},
        {"a blank line", mark + "\r\nrelaunch\r\n", true, "> relaunch\n"},
        {"nothing more", mark, true, ""},
        {"a mark on the second line is part of it", "relaunch\n" + mark + "relaunch\n", false,
         "> relaunch\n> " + mark + "relaunch\n  ! unknown command: " + mark + "relaunch (help lists the commands)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        out.str("");
        std::istringstream in(c.script);
        ScriptRunner fresh{shots.path(), [this] { ++relaunches; }, out};
        EXPECT_EQ(fresh.runScript(in, true), c.passes) << out.str();
        EXPECT_EQ(out.str(), c.echoed);
    }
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
              "> wait soon\n  ! wait needs one number of seconds from 0 to 3600: \"soon\" is not a number\n"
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

// `tap @NAME` and `await @NAME` find a view by its class or by the picture it shows: a cell of
// pictures has no text or tag to find it by, and a view that comes later is awaited by its kind.
TEST_F(ScriptRunnerTest, TapsAndAwaitsFindViewsByClassOrPicture) {
    int taps = 0;
    auto sticker = ui::make<ui::Button>(ui::Rect{10, 300, 60, 60});
    sticker->setImage(platform::Image::filled(platform::Color::white(), {60, 60}).withName("stamp_01"),
                      ui::ControlStates::Normal);
    sticker->addAction([&](ui::Control&) { ++taps; }, ui::ControlEvent::TouchUpInside);
    window->addSubview(sticker);
    EXPECT_TRUE(run("tap @stamp_01\ntap @Button\nawait @stamp_01\n")) << out.str();
    EXPECT_EQ(taps, 2);

    // A view that comes later is awaited by its class.
    auto label = ui::make<ui::Label>(ui::Rect{20, 100, 200, 30});
    label->setText("已放置");
    std::thread later([this, label] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        platform::MainLoop::instance().post([this, label] { window->addSubview(label); });
    });
    EXPECT_TRUE(run("await @Label\n")) << out.str();
    later.join();
    EXPECT_FALSE(run("timeout 0.2\nawait @StickerView\nawait-gone @Label\ntap @stamp_02\n"));
    EXPECT_NE(out.str().find("nothing showed @StickerView within 0.2 s"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("@Label still showed after 0.2 s"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("no view is of the class or shows the picture stamp_02"), std::string::npos) << out.str();
    // A hidden view is not found.
    sticker->setHidden(true);
    EXPECT_FALSE(run("tap @stamp_01\n"));
    EXPECT_EQ(taps, 2);
    // The tree names the picture a view shows.
    sticker->setHidden(false);
    out.str("");
    runner.runCommand("tree");
    EXPECT_NE(out.str().find("Button (10,300 60x60) picture=stamp_01"), std::string::npos) << out.str();
}

// `await @NAME xN` passes when exactly N views seen show the picture: a rating's stars, filled or
// not, show only by their pictures. A button's picture in its image view counts once; a star
// hidden, transparent or scrolled out of its list is not counted.
TEST_F(ScriptRunnerTest, AwaitCountsTheViewsSeenShowingAPicture) {
    const auto star = [](const char* name) { return platform::Image::filled(platform::Color::white(), {16, 16}).withName(name); };
    enum class Fourth { Filled, Empty, Hidden, Transparent, ScrolledOut };
    struct Case {
        const char* name;
        int filled;     // filled stars among the first three
        Fourth fourth;  // the fourth star
        const char* awaited;
        const char* says;  // empty when the await passes
    };
    const std::vector<Case> cases = {
        {"three of three", 3, Fourth::Empty, "await @star_full x3", ""},
        {"count too low", 2, Fourth::Empty, "await @star_full x3", "nothing showed @star_full x3 within 0.2 s where it is seen (2 views are seen with it)"},
        {"count too high", 3, Fourth::Filled, "await @star_full x3", "(4 views are seen with it)"},
        {"hidden one not counted", 3, Fourth::Hidden, "await @star_full x3", ""},
        {"transparent one not counted", 3, Fourth::Transparent, "await @star_full x3", ""},
        {"scrolled out not counted", 3, Fourth::ScrolledOut, "await @star_full x3", ""},
        {"absent", 0, Fourth::Empty, "await @star_full x1", "nothing showed @star_full x1 within 0.2 s\n"},
        {"absent and awaited so", 0, Fourth::Empty, "await @star_full x0", ""},
        {"present, none awaited", 1, Fourth::Empty, "await @star_full x0", "(1 view is seen with it)"},
        {"empty stars counted too", 2, Fourth::Empty, "await @star_empty x2", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        out.str("");
        auto list = ui::make<ui::ScrollView>(ui::Rect{0, 100, 320, 40});
        list->setClipsToBounds(true);
        window->addSubview(list);
        for (int i = 0; i < 4; ++i) {
            auto button = ui::make<ui::Button>(ui::Rect{10.0 + 32 * i, 4, 26, 26});
            const bool filled = i < 3 ? i < c.filled : c.fourth != Fourth::Empty;
            button->setImage(star(filled ? "star_full" : "star_empty"), ui::ControlStates::Normal);
            if (i == 3 && c.fourth == Fourth::Hidden) button->setHidden(true);
            if (i == 3 && c.fourth == Fourth::Transparent) button->setAlpha(0);
            if (i == 3 && c.fourth == Fourth::ScrolledOut) button->setFrame({10, 60, 26, 26});
            list->addSubview(button);
        }
        ScriptRunner one{shots.path(), nullptr, out};
        std::istringstream in(std::string("timeout 0.2\n") + c.awaited + "\n");
        const bool passes = std::string(c.says).empty();
        EXPECT_EQ(one.runScript(in, false), passes) << out.str();
        if (!passes) EXPECT_NE((out.str() + "\n").find(c.says), std::string::npos) << out.str();
        list->removeFromSuperview();
    }
}

// A view over the target takes the touch, as it would a finger's: the command names it, does not
// tap, and the run fails. Once it is gone the same command taps.
TEST_F(ScriptRunnerTest, ATapUnderAnOverlayReportsTheOverlay) {
    int taps = 0;
    countedButton({100, 519, 80, 49}, "书架", taps);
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

// A drag rests before lifting, so a list stops where the finger left it however slowly the machine
// delivered the move (a swipe's list carries on by its speed).
TEST_F(ScriptRunnerTest, ADragMovesAListExactlyAsFarAsTheFinger) {
    auto list = ui::make<ui::ScrollView>(ui::Rect{0, 0, 320, 568});
    list->setContentSize({320, 5000});
    window->addSubview(list);
    ASSERT_TRUE(run("drag 160 500 160 100\nsettle\n")) << out.str();
    EXPECT_DOUBLE_EQ(list->contentOffset().y, 400);
    ASSERT_TRUE(run("drag 160 500 160 200\nsettle\n")) << out.str();
    EXPECT_DOUBLE_EQ(list->contentOffset().y, 700);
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
                         "  ! server page-delay needs one number of seconds from 0 to 60 (0 for at once): 61 is more "
                         "than 60\n");

    embedded = false;
    out.str("");
    EXPECT_TRUE(second.runCommand("server page-delay 1"));
    EXPECT_EQ(out.str(), "  ! server page-delay: the API server at http://x/ is not the embedded one\n");
    EXPECT_EQ(set, (std::vector<double>{2.5, 0}));
}

// A script's leading set-up lines (the server's delays and refusals, the device's network, with
// blank lines and comments between) run before the application starts; the start comes before the
// first other line, or at the end of a script of set-up lines only, and once. What the start saw of
// the network, and the order of the server's settings around it, show where each line ran; a start
// that fails ends the run before any further line.
TEST_F(ScriptRunnerTest, ALeadingSetUpLineRunsBeforeTheStartAndAnyOtherAfterIt) {
    struct Case {
        const char* name;
        std::string script;
        bool startSucceeds;
        std::vector<std::string> events;  // the server's settings and the start, in order
        bool passes;
    };
    const std::vector<Case> cases = {
        {"set-up lines first", "# slow\n\nserver page-delay 60\nnetwork none\nserver refuse x\ntimeout 5\n"
                               "server list-delay 2\n",
         true, {"page-delay 60", "refuse x", "start (network none)", "list-delay 2"}, true},
        {"set-up lines only", "server page-delay 1\nnetwork mobile\n", true, {"page-delay 1", "start (network mobile)"},
         true},
        {"nothing", "", true, {"start (network wifi)"}, true},
        {"a set-up line after another command", "timeout 5\nserver page-delay 1\nnetwork none\n", true,
         {"start (network wifi)", "page-delay 1"}, true},
        {"a wrong set-up line is no set-up line", "server page-delay 61\nserver page-delay 1\n", true,
         {"start (network wifi)", "page-delay 1"}, false},
        {"a start that fails ends the run", "server refuse x\ntimeout 5\nserver list-delay 2\n", false,
         {"refuse x", "start (network wifi)"}, false},
    };
    const auto number = [](double seconds) {
        std::ostringstream text;
        text << seconds;
        return text.str();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::NetworkLink::reset();
        std::vector<std::string> events;
        ScriptRunner scripted{shots.path(), nullptr, out};
        scripted.setPageDelaySetter([&](double seconds, std::string&) {
            events.push_back("page-delay " + number(seconds));
            return true;
        });
        scripted.setListDelaySetter([&](double seconds, std::string&) {
            events.push_back("list-delay " + number(seconds));
            return true;
        });
        scripted.setRefusalSetter([&](const std::string& what, std::string&) {
            events.push_back("refuse " + what);
            return true;
        });
        scripted.setStart([&] {
            events.push_back("start (network " +
                             std::string(platform::NetworkLink::nameOf(platform::NetworkLink::current())) + ")");
            return c.startSucceeds;
        });
        std::istringstream in(c.script);
        EXPECT_EQ(scripted.runScript(in, false), c.passes) << out.str();
        EXPECT_EQ(events, c.events);
        // The start is the run's: the next run starts nothing.
        std::istringstream again("timeout 5\n");
        scripted.runScript(again, false);
        EXPECT_EQ(events, c.events);
    }
    platform::NetworkLink::reset();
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
    button->setTitle("拍照", ui::ControlStates::Normal);
    button->addAction([&](ui::Control&) { ++viewTaps; }, ui::ControlEvent::TouchUpInside);
    window->addSubview(button);
    std::vector<int> answers;
    auto sheet = std::make_shared<ui::ActionSheet>("", std::weak_ptr<ui::ActionSheetDelegate>(), std::string("取消"),
                                                   std::string("相册"), std::vector<std::string>{"拍照"});
    sheet->setHandler([&](int index) { answers.push_back(index); });
    sheet->showInView(window);
    EXPECT_TRUE(run("tap 拍照\n"));
    EXPECT_EQ(answers, std::vector<int>{1});
    EXPECT_EQ(viewTaps, 0);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(run("tap 拍照\n"));  // no sheet now: the button
    EXPECT_EQ(viewTaps, 1);
    sheet->showInView(window);
    EXPECT_FALSE(run("tap 其他\n")) << "a sheet in front takes every tap";
    EXPECT_EQ(viewTaps, 1);
    EXPECT_TRUE(sheet->isVisible());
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

// A button whose title is set off its picture by spaces (" 回复") is tapped and awaited by its text;
// so is an alert's button.
TEST_F(ScriptRunnerTest, TextsAreMatchedWithoutTheSpacesAroundThem) {
    int taps = 0;
    countedButton({200, 500, 80, 44}, " 回复", taps);
    auto praise = ui::make<ui::Label>(ui::Rect{20, 500, 80, 44});
    praise->setText("\u3000赞 ");
    window->addSubview(praise);
    EXPECT_TRUE(run("tap 回复\nawait 赞\nawait 回复\n")) << out.str();
    EXPECT_EQ(taps, 1);
    // A text is still matched whole.
    EXPECT_FALSE(run("tap 回\n"));
    EXPECT_EQ(taps, 1);
}

// An awaited text that shows later ends the wait; one that never shows fails the command after the
// time-out with what it waited for, the script goes on, and the run ends failed with the list of
// failed commands by line.
TEST_F(ScriptRunnerTest, AwaitWaitsForATextAndFailsNamingItAfterTheTimeOut) {
    auto label = ui::make<ui::Label>(ui::Rect{20, 100, 200, 30});
    window->addSubview(label);
    std::thread later([label] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        platform::MainLoop::instance().post([label] { label->setText("收藏成功"); });
    });
    const auto began = std::chrono::steady_clock::now();
    EXPECT_TRUE(run("await 收藏成功\n")) << out.str();
    later.join();
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(3));

    EXPECT_FALSE(run("# a note\ntimeout 0.3\nawait 取消收藏\nawait-gone 收藏成功\nrelaunch\n", true));
    EXPECT_EQ(relaunches, 1);
    EXPECT_NE(out.str().find("> await 取消收藏\n  ! nothing showed \"取消收藏\" within 0.3 s\n"), std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("> await-gone 收藏成功\n  ! \"收藏成功\" still showed after 0.3 s\n"), std::string::npos)
        << out.str();
    // Lines count from the first line the runner was given (the first script had one).
    EXPECT_EQ(runner.failureReport(), "2 commands failed:\n"
                                      "  line 4: await 取消收藏: nothing showed \"取消收藏\" within 0.3 s\n"
                                      "  line 5: await-gone 收藏成功: \"收藏成功\" still showed after 0.3 s\n");
}

// A list reloaded with the same rows (a reply that came again) is, until its layout pass, a list
// without rows; a person never sees that moment, so neither an await-gone nor a tap may act on it.
TEST_F(ScriptRunnerTest, AListReloadedWithTheSameRowsStillShowsThemToAwaitsAndTaps) {
    class OneRow : public ui::TableViewDataSource, public ui::TableViewDelegate {
    public:
        int tableViewNumberOfRowsInSection(ui::TableView&, int) override { return 1; }
        std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& t, ui::IndexPath p) override {
            auto cell = t.dequeueReusableCellWithIdentifier("Row", p);
            cell->textLabel()->setText("第1话");
            return cell;
        }
        double tableViewHeightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return 50; }
        void tableViewDidSelectRowAtIndexPath(ui::TableView&, ui::IndexPath) override { ++selected; }
        int selected = 0;
    };
    auto rows = std::make_shared<OneRow>();
    auto list = ui::make<ui::TableView>(ui::Rect{0, 0, 320, 568});
    list->registerClass<ui::TableViewCell>("Row");
    list->setDataSource(rows);
    list->setDelegate(rows);
    window->addSubview(list);
    window->layoutIfNeeded();
    ASSERT_TRUE(run("await 第1话\n")) << out.str();

    list->reloadData();
    EXPECT_TRUE(run("tap 第1话\n")) << out.str();
    EXPECT_EQ(rows->selected, 1);

    // The reload comes in while the script waits, as a reply does.
    platform::MainLoop::instance().post([list] { list->reloadData(); });
    EXPECT_FALSE(run("timeout 0.3\nawait-gone 第1话\n")) << out.str();
    EXPECT_NE(out.str().find("\"第1话\" still showed after 0.3 s"), std::string::npos) << out.str();
}

// Settle ends once nothing runs; an animation that does not end (the test's clock stands still)
// fails it after the time-out, naming what still runs.
TEST_F(ScriptRunnerTest, SettleWaitsUntilQuietAndNamesWhatStillRuns) {
    EXPECT_TRUE(run("settle\n")) << out.str();
    auto view = ui::make<ui::View>(ui::Rect{0, 0, 10, 10});
    window->addSubview(view);
    ui::ViewAnimation::animate(0.3, 0, [view] { view->setAlpha(0.5); }, nullptr);
    EXPECT_FALSE(run("timeout 0.2\nsettle\n"));
    EXPECT_NE(out.str().find("  ! still busy after 0.2 s: 1 view animation\n"), std::string::npos) << out.str();
    ui::ViewAnimation::cancelAll();
}

// The reader's loading overlay stays up a while after the pages came: settle waits until it has
// gone, so that a screenshot after it shows the pages.
TEST_F(ScriptRunnerTest, SettleWaitsForTheReadersLoadingOverlay) {
    auto overlay = DirureLoadingView::createWithXib();
    ASSERT_TRUE(overlay);
    window->addSubview(overlay);
    EXPECT_FALSE(run("timeout 0.2\nsettle\n"));
    EXPECT_NE(out.str().find("  ! still busy after 0.2 s: 1 loading overlay\n"), std::string::npos) << out.str();
    std::thread later([overlay] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        platform::MainLoop::instance().post([overlay] {
            overlay->invalidateTimer();
            overlay->removeFromSuperview();
        });
    });
    // It failed once: the run stays failed, but this settle adds no failure.
    const auto failed = runner.failures().size();
    run("timeout 10\nsettle\n");
    EXPECT_EQ(runner.failures().size(), failed) << out.str();
    later.join();
    EXPECT_FALSE(overlay->superview());
}

// A server that takes the connection and never answers: settle fails after its time-out naming the
// API call that waits, and the run goes on.
TEST_F(ScriptRunnerTest, SettleNamesTheApiCallAServerNeverAnswers) {
    const int silent = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(silent, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(silent, 8), 0);
    ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);
    ASSERT_TRUE(NetServiceHosts::writeOverlay(
        {{NetServiceHosts::kApiBase, "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/"}}));
    bool answered = false;
    auto call = NetHTTPServer::requestWithURLString("comicsdetail_v2", platform::Value{{"bigbookid", "10001"}}, "GET", 0,
                                                    [&](const platform::Value&, const std::optional<std::string>&) {
                                                        answered = true;
                                                    });
    ASSERT_TRUE(call);
    EXPECT_FALSE(run("timeout 0.5\nsettle\nrelaunch\n"));
    EXPECT_NE(out.str().find("  ! still busy after 0.5 s: 1 API call (comicsdetail_v2)\n"), std::string::npos)
        << out.str();
    EXPECT_EQ(relaunches, 1);
    EXPECT_FALSE(answered);
    // Once the call is given up it waits no more.
    call->cancel();
    EXPECT_TRUE(runUntil([&] { return answered && NetHTTPServer::callsAwaitingAnswer().empty(); }));
    ::close(silent);
}

// `tree NAME` writes the tree beside the screenshots and says where; `tree` prints it.
TEST_F(ScriptRunnerTest, ANamedTreeGoesToAFileBesideTheScreenshots) {
    auto label = ui::make<ui::Label>(ui::Rect{20, 100, 200, 30});
    label->setText("书架");
    window->addSubview(label);
    EXPECT_TRUE(run("shot 05-mine\ntree 05-mine\n")) << out.str();
    const auto file = shots.path() / "05-mine.txt";
    EXPECT_NE(out.str().find("  tree " + file.string() + "\n"), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("Label"), std::string::npos) << out.str();
    std::ifstream in(file);
    const std::string tree((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(tree.find("Label (20,100 200x30) \"书架\""), std::string::npos) << tree;
    EXPECT_EQ(runner.screenshotsWritten(), 1);
}

// The default walk's screenshots are numbered in the order they are taken, each number once, and
// each tree it writes is named after the screenshot just taken.
TEST(DefaultWalk, ScreenshotsAreNumberedInOrderAndTreesFollowTheirShots) {
    std::istringstream walk(ScriptRunner::defaultScript());
    int expected = 1;
    std::string lastShot;
    std::set<std::string> names;
    for (std::string line; std::getline(walk, line);) {
        if (line.rfind("shot ", 0) == 0) {
            lastShot = line.substr(5);
            char number[8];
            std::snprintf(number, sizeof number, "%03d-", expected++);
            EXPECT_EQ(lastShot.substr(0, 4), number) << line;
            EXPECT_TRUE(names.insert(lastShot).second) << "twice: " << line;
        } else if (line.rfind("tree", 0) == 0) {
            EXPECT_EQ(line, "tree " + lastShot) << "a tree after the screenshot " << lastShot;
        }
    }
    EXPECT_GT(expected, 100);
}

// Each screenshot of the default walk comes right after an await of what it is named for, so that
// a screen showing something else fails the walk there rather than giving a wrong picture.
TEST(DefaultWalk, EveryScreenshotFollowsAnAwait) {
    std::istringstream walk(ScriptRunner::defaultScript());
    std::string last;
    for (std::string line; std::getline(walk, line);) {
        if (line.empty() || line[0] == '#') continue;
        if (line.rfind("shot ", 0) == 0) {
            EXPECT_TRUE(last.rfind("await ", 0) == 0 || last.rfind("await-gone ", 0) == 0 ||
                        last.rfind("await-selected ", 0) == 0)
                << line << " follows " << last;
        }
        last = line;
    }
}

}  // namespace

namespace {

// `await` sees what a person would see, by the rule `tap` goes by: a label off the screen, under a
// view drawn after it with an opaque colour, or scrolled out of the list that clips it is not seen
// (and not tapped, for the same reason); one under a see-through view is.
TEST_F(ScriptRunnerTest, AwaitSeesOnlyWhatAPersonSees) {
    const platform::Color kSeeThrough = platform::Color::rgb(255, 255, 255, 0.5);
    // What lies over the whole window, drawn after the list: nothing, a view of a colour, a view
    // showing a picture (a bar's background: a picture with an alpha channel, every pixel opaque or
    // not), or the keyboard.
    enum class Over { Nothing, Colour, Picture, Keyboard };
    struct Case {
        const char* name;
        ui::Rect list;   // the list's frame, in the window; it clips
        ui::Rect frame;  // the label's, in the list
        Over over;
        platform::Color colour;  // of the view or of the picture's pixels
        const char* says;        // empty when seen
    };
    const std::vector<Case> cases = {
        {"in the list", {0, 0, 320, 200}, {20, 50, 200, 30}, Over::Nothing, {}, ""},
        {"scrolled out of the list", {0, 0, 320, 200}, {20, 250, 200, 30}, Over::Nothing, {}, "nothing of it shows inside ScrollView"},
        {"below the screen", {0, 600, 320, 200}, {20, 50, 200, 30}, Over::Nothing, {}, "nothing of it shows inside Window"},
        {"under an opaque view", {0, 0, 320, 200}, {20, 50, 200, 30}, Over::Colour, platform::Color::white(),
         "View (0,0 320x568) is in front of it"},
        {"under a see-through view", {0, 0, 320, 200}, {20, 50, 200, 30}, Over::Colour, kSeeThrough, ""},
        {"under an opaque picture", {0, 0, 320, 200}, {20, 50, 200, 30}, Over::Picture, platform::Color::white(),
         "ImageView (0,0 320x568) is in front of it"},
        {"under a see-through picture", {0, 0, 320, 200}, {20, 50, 200, 30}, Over::Picture, kSeeThrough, ""},
        {"under the keyboard", {0, 0, 320, 568}, {20, 500, 200, 30}, Over::Keyboard, {}, "the keyboard is in front of it"},
        {"above the keyboard", {0, 0, 320, 568}, {20, 300, 200, 30}, Over::Keyboard, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        out.str("");
        auto list = ui::make<ui::ScrollView>(c.list);
        list->setClipsToBounds(true);
        auto label = ui::make<ui::Label>(c.frame);
        label->setText("第6楼");
        list->addSubview(label);
        window->addSubview(list);
        std::shared_ptr<ui::View> cover;
        if (c.over == Over::Colour) {
            cover = ui::make<ui::View>(ui::Rect{0, 0, 320, 568});
            cover->setBackgroundColor(c.colour);
        } else if (c.over == Over::Picture) {
            auto picture = ui::make<ui::ImageView>(ui::Rect{0, 0, 320, 568});
            picture->setImage(platform::Image::filled(c.colour, {8, 8}));
            cover = picture;
        }
        if (cover) {
            // It takes no touches: a finger reaches what lies under it, so only what is seen decides.
            cover->setUserInteractionEnabled(false);
            window->addSubview(cover);
        }
        if (c.over == Over::Keyboard) ui::Keyboard::shared().show(216);
        const bool seen = std::string(c.says).empty();
        ScriptRunner one{shots.path(), nullptr, out};
        std::istringstream in("timeout 0.2\nawait 第6楼\ntap 第6楼\n");
        EXPECT_EQ(one.runScript(in, false), seen) << out.str();
        if (!seen) {
            EXPECT_NE(out.str().find("nothing showed \"第6楼\" within 0.2 s where it is seen (Label"), std::string::npos)
                << out.str();
            // The await and the tap give the same reason.
            const auto first = out.str().find(c.says);
            ASSERT_NE(first, std::string::npos) << out.str();
            EXPECT_NE(out.str().find(c.says, first + 1), std::string::npos) << out.str();
        }
        if (c.over == Over::Keyboard) ui::Keyboard::shared().hide();
        list->removeFromSuperview();
        if (cover) cover->removeFromSuperview();
    }
}

// With shot checks on, a shot must come right after an await, and one of the awaits since the last
// touch must name what did not show yet right after the shot before: an await that already passed
// there fails at its line, and so does a shot that follows a touch.
TEST_F(ScriptRunnerTest, ShotChecksFailAnAwaitThatPassedBeforeTheStepsOfItsShot) {
    // In a screen's view: a label laid straight on the window is a toast.
    auto screen = ui::make<ui::View>(ui::Rect{0, 0, 320, 568});
    window->addSubview(screen);
    auto title = ui::make<ui::Label>(ui::Rect{20, 20, 200, 30});
    title->setText("标题");
    screen->addSubview(title);
    auto count = ui::make<ui::Label>(ui::Rect{20, 60, 200, 30});
    count->setText("第0次");
    screen->addSubview(count);
    int taps = 0;
    auto button = countedButton({20, 300, 100, 40}, "加", taps);
    button->addAction([&](ui::Control&) { count->setText("第" + std::to_string(taps) + "次"); },
                      ui::ControlEvent::TouchUpInside);
    const std::string script =
        "await 第0次\nshot a\n"
        "tap 加\nawait 第1次\nshot b\n"          // names what is new: passes
        "tap 加\nwait 0\nawait 标题\nshot c\n"   // line 9: passed already after shot b
        "tap 加\nshot d\n";                      // line 12: no await before it
    EXPECT_TRUE(run(script)) << out.str();
    EXPECT_EQ(taps, 3);

    title->setText("标题");
    count->setText("第0次");
    taps = 0;
    ScriptRunner checked{shots.path(), nullptr, out};
    std::istringstream in("shot-checks on\n" + script);
    EXPECT_FALSE(checked.runScript(in, false));
    EXPECT_EQ(taps, 3);
    EXPECT_EQ(checked.failureReport(),
              "2 commands failed:\n"
              "  line 9: await 标题: await 标题 already passes right after shot b, before the steps that lead to shot c: "
              "await what only the new screen shows\n"
              "  line 12: shot d: shot d does not come right after an await: nothing may change the screen between "
              "them\n");
}

// With shot checks on, a message on the screen at a shot (here a label laid on the window, as the
// application's toasts are) is one that an await since the last touch names: one that came unasked
// fails the shot, naming its text, so that a shot shows a message only where the walk says so.
TEST_F(ScriptRunnerTest, ShotChecksFailAMessageThatNoAwaitNamed) {
    auto screen = ui::make<ui::View>(ui::Rect{0, 0, 320, 568});
    window->addSubview(screen);
    auto title = ui::make<ui::Label>(ui::Rect{20, 20, 200, 30});
    title->setText("详情");
    screen->addSubview(title);
    auto toast = ui::make<ui::Label>(ui::Rect{60, 300, 200, 30});
    toast->setText("添加下载任务成功");
    window->addSubview(toast);
    struct Case {
        const char* script;
        bool passes;
    };
    const Case cases[] = {
        {"await 详情\nshot a\n", false},
        {"await 添加下载任务成功\nawait 详情\nshot b\n", true},
        {"await ~下载任务\nwait 0\nawait 详情\nshot c\n", true},
        {"await 添加下载任务成功\ntap 详情\nawait 详情\nshot d\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        ScriptRunner checked{shots.path(), nullptr, out};
        std::istringstream in(std::string("shot-checks on\n") + c.script);
        EXPECT_EQ(checked.runScript(in, false), c.passes) << out.str();
        if (c.passes) continue;
        ASSERT_EQ(checked.failures().size(), 1u) << out.str();
        EXPECT_NE(checked.failures()[0].message.find("the message \"添加下载任务成功\" shows, and no await since the last "
                                                     "touch names it"),
                  std::string::npos)
            << checked.failures()[0].message;
    }
}

// A screen's message (shown for a while, then faded out) is on the screen until its fade ends, as a
// screenshot draws it: settle waits it out, and await-gone is not passed while it fades.
TEST_F(ScriptRunnerTest, AMessageFadingOutIsOnTheScreenUntilItsFadeEnds) {
    platform::Clock::useReal();  // the message's two seconds and its fade run on the clock
    for (const char* script : {"await ~添加下载任务成功\nsettle\n", "await ~添加下载任务成功\nawait-gone ~添加下载任务成功\n"}) {
        SCOPED_TRACE(script);
        auto screen = ui::make<ui::View>(ui::Rect{0, 0, 320, 568});
        window->addSubview(screen);
        Tool::showMessage("添加下载任务成功！\n请在“书架-下载”中管理查看", screen);
        ASSERT_EQ(screen->subviews().size(), 1u);
        const std::weak_ptr<ui::View> message = screen->subviews().front();
        ScriptRunner runner{shots.path(), nullptr, out};
        std::istringstream in(script);
        EXPECT_TRUE(runner.runScript(in, false)) << out.str();
        if (const auto shown = message.lock(); shown && shown->superview())
            EXPECT_LT(ui::ViewAnimation::presentationOf(*shown).alpha, 0.01) << "the message still shows";
        screen->removeFromSuperview();
    }
}

// `shot-checks off` ends the checks before the next shot: the awaits that lead to it are no longer
// judged against the shot before.
TEST_F(ScriptRunnerTest, ShotChecksOffReachesTheAwaitsOfTheNextShot) {
    // In a screen's view: a label laid straight on the window is a toast, which settle waits out.
    auto screen = ui::make<ui::View>(ui::Rect{0, 0, 320, 568});
    window->addSubview(screen);
    auto title = ui::make<ui::Label>(ui::Rect{20, 20, 200, 30});
    title->setText("跳过");
    screen->addSubview(title);
    EXPECT_TRUE(run("shot-checks on\nsettle\nawait 跳过\nshot a\nshot-checks off\nwait 0.5\nawait 跳过\nshot b\n"))
        << out.str();
    EXPECT_EQ(runner.screenshotsWritten(), 2);
}

// A command that fails says why, naming what is in the way and where: the alert or action sheet in
// front by its title, message and buttons (and how a script gets past it); a screenshot's folder
// and the reason it can't be written; a view that is on a screen not shown (a tab behind, a screen
// under the top of the stack); a view seen but not in its selected state.
TEST_F(ScriptRunnerTest, AFailureSaysWhatIsInTheWayAndWhere) {
    struct Case {
        const char* name;
        std::function<void()> setUp;
        const char* script;
        std::string message;  // what the failure says, whole or from its start
    };
    const std::string blocked = (shots.path() / "a-file").string();
    const std::vector<Case> cases = {
        {"alert",
         [] {
             ui::AlertView::create("", "求好评", {}, std::nullopt, {"很赞", "以后再说"})->show();
         },
         "tap 搜索",
         "the alert saying \"求好评\", with the buttons \"很赞\", \"以后再说\" is in front and has no button \"搜索\"; "
         "not tapped: a script taps one of its buttons to go on (the README lists the alerts that come by "
         "themselves, such as the rating prompt at launch)"},
        {"titled alert",
         [] { ui::AlertView::create("提示", "", {}, std::string("取消"), {})->show(); },
         "tap #3", "the alert \"提示\" with the buttons \"取消\" is in front and has no button the tag 3; not tapped"},
        {"action sheet",
         [this] {
             auto sheet = std::make_shared<ui::ActionSheet>("图片", std::weak_ptr<ui::ActionSheetDelegate>(),
                                                            std::string("取消"), std::nullopt,
                                                            std::vector<std::string>{"拍照"});
             sheet->showInView(window);
         },
         "tap 相册", "the action sheet \"图片\" with the buttons "},
        {"screenshot folder",
         [blocked] { std::ofstream(blocked) << "x"; },
         "shot a", "could not write a.png: the folder " + blocked + "/shots can't be made: Not a directory"},
        {"tab behind",
         [this] {
             auto shelf = std::make_shared<ui::ViewController>();
             shelf->tabBarItem().title = "书架";
             auto empty = ui::make<ui::Label>(ui::Rect{20, 100, 200, 30});
             empty->setText("书架空空如也");
             shelf->view()->addSubview(empty);
             auto tabs = std::make_shared<ui::TabBarController>();
             tabs->setViewControllers({std::make_shared<ui::ViewController>(), shelf});
             window->setRootViewController(tabs);
         },
         "timeout 0.1\nawait 书架空空如也",
         "nothing showed \"书架空空如也\" within 0.1 s where it is seen (Label (20,100 200x30) \"书架空空如也\" has it, "
         "but it is in the tab \"书架\", behind the tab shown, which is not on the screen)"},
        {"screen under the top",
         [this] {
             auto first = std::make_shared<ui::ViewController>();
             first->navigationItem().setTitle("书城");
             auto label = ui::make<ui::Label>(ui::Rect{20, 100, 200, 30});
             label->setText("专题推荐");
             first->view()->addSubview(label);
             auto nav = ui::NavigationController::withRoot(first);
             window->setRootViewController(nav);
             nav->pushViewController(std::make_shared<ui::ViewController>(), false);
         },
         "timeout 0.1\nawait 专题推荐",
         "nothing showed \"专题推荐\" within 0.1 s where it is seen (Label (20,100 200x30) \"专题推荐\" has it, but it "
         "is in the screen \"书城\", under the top of its navigation stack, which is not on the screen)"},
        {"not selected",
         [this] {
             auto button = ui::make<ui::Button>(ui::Rect{20, 100, 100, 40});
             button->setTitle("完成(3)", ui::ControlStates::Normal);
             window->addSubview(button);
         },
         "timeout 0.1\nawait-selected 完成(3)",
         "nothing showed \"完成(3)\" selected within 0.1 s where it is seen (Button (20,100 100x40) \"完成(3)\" has it "
         "and is seen, but is not selected)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh window for each case.
        ui::Application::shared().resetForTesting();
        window = std::make_shared<ui::Window>(ui::Rect{0, 0, 320, 568});
        window->makeKeyAndVisible();
        out.str("");
        c.setUp();
        ScriptRunner checked{c.name == std::string("screenshot folder") ? std::filesystem::path(blocked) / "shots" : shots.path(),
                             nullptr, out};
        std::istringstream in(c.script);
        EXPECT_FALSE(checked.runScript(in, false));
        ASSERT_EQ(checked.failures().size(), 1u) << out.str();
        EXPECT_EQ(checked.failures()[0].message.substr(0, c.message.size()), c.message);
        ui::AlertView::resetForTesting();
        ui::ActionSheet::resetForTesting();
    }
}

// A selected control or a highlighted label (a tab strip's) is what await-selected waits for: it
// passes once the view is selected, and fails while it only shows.
TEST_F(ScriptRunnerTest, AwaitSelectedWaitsForTheSelectedState) {
    int taps = 0;
    auto button = countedButton({20, 100, 100, 40}, "单色", taps);
    std::thread later([button] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        platform::MainLoop::instance().post([button] { button->setSelected(true); });
    });
    EXPECT_TRUE(run("await-selected 单色\n")) << out.str();
    later.join();
    auto label = ui::make<ui::Label>(ui::Rect{20, 200, 100, 40});
    label->setText("完成(3)");
    window->addSubview(label);
    EXPECT_FALSE(run("timeout 0.1\nawait-selected 完成(3)\n"));
    label->setHighlighted(true);
    ScriptRunner second{shots.path(), nullptr, out};
    std::istringstream in("timeout 0.1\nawait-selected 完成(3)\n");
    EXPECT_TRUE(second.runScript(in, false)) << out.str();
}

// A view that asks for a picture shows it only when it comes: a shot waits for the pictures that the
// views on the screen have asked for, whichever way they load them (an image view by its address, a
// reader's page cell through its page source), so that a late picture is never shot as its
// placeholder; a view that is not on the screen holds no shot, and a picture that never comes fails
// the shot after the time-out, naming the view.
TEST_F(ScriptRunnerTest, AShotWaitsForThePicturesOfTheViewsOnTheScreen) {
    apiserver::ApiServer server;
    ASSERT_TRUE(server.start(0));
    platform::GraphicsContext red({40, 40}, true, 1.0);
    red.fillRect({0, 0, 40, 40}, platform::Color::rgb(255, 0, 0));
    apiserver::ServerReply late;
    late.body = *platform::ImageCodec::encodePNG(red.image());
    late.contentType = "image/png";
    late.delaySeconds = 0.5;
    apiserver::ServerReply never = late;
    never.delaySeconds = testsupport::kHeld;
    server.script().setReply("/never.png", never);

    struct Case {
        const char* name;
        std::function<std::shared_ptr<ui::View>(const std::string& url)> show;
    };
    const std::vector<Case> cases = {
        {"image-view",
         [](const std::string& url) {
             auto view = ui::make<ui::ImageView>(ui::Rect{60, 100, 200, 200});
             platform::net::setImageWithURL(view, url);
             return view;
         }},
        {"page-cell",
         [](const std::string& url) {
             auto cell = DirurePortraintCell::initWithFrame({60, 100, 200, 200});
             cell->refreshCellWithUrl(url, "");
             return std::static_pointer_cast<ui::View>(cell);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = std::string("/") + c.name + ".png";
        server.script().setReply(path, late);
        // One that never comes, on a view that is not on the screen, holds nothing.
        auto hidden = c.show(server.baseUrl() + "never.png");
        hidden->setHidden(true);
        window->addSubview(hidden);
        auto view = c.show(server.baseUrl() + path.substr(1));
        window->addSubview(view);
        ScriptRunner runner{shots.path(), nullptr, out};
        std::istringstream in(std::string("shot ") + c.name + "\n");
        EXPECT_TRUE(runner.runScript(in, false)) << out.str();
        const auto shot = platform::ImageCodec::decodeFile(shots.path() / (std::string(c.name) + ".png"), {});
        ASSERT_TRUE(shot.ok()) << shot.error;
        const double scale = shot.image.pixelWidth() / 320.0;
        const auto centre = shot.image.colorAt(static_cast<int>(160 * scale), static_cast<int>(200 * scale));
        EXPECT_GT(centre.red, 0.9);
        EXPECT_LT(centre.green, 0.1);
        // The picture that never comes, on the screen: the shot fails after its time-out.
        hidden->setHidden(false);
        view->removeFromSuperview();
        ScriptRunner waiting{shots.path(), nullptr, out};
        std::istringstream again(std::string("timeout 0.3\nshot ") + c.name + "-never\n");
        EXPECT_FALSE(waiting.runScript(again, false));
        ASSERT_EQ(waiting.failures().size(), 1u) << out.str();
        EXPECT_NE(waiting.failures()[0].message.find("on the screen still waited for its picture after 0.3 s"),
                  std::string::npos)
            << waiting.failures()[0].message;
        hidden->removeFromSuperview();
    }
    EXPECT_TRUE(testsupport::releaseHeld(server.script()));
    server.stop();
}

}  // namespace

