// The bullet-comment send view: its set-up, the checks of a text in their order, the comment the
// stand-in server receives, the report 0.5 s later once the server kept it, a comment it did not
// keep, the on/off button, back and the tips.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/util/SettingsKeys.h"
#include "core/util/Tool.h"
#include "frame/PlaceholderScreen.h"
#include "platform/device/Screen.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "reader/danmaku/DanMuSendView.h"
#include "reader/danmaku/TextColorView.h"
#include "tests/core/net/NetworkServiceFixture.h"
#include "tests/support/RefusingPort.h"
#include "tests/support/Replies.h"

namespace ui = platform::ui;
using Json = nlohmann::json;

namespace {

constexpr long long kReader = apiserver::SampleCatalogue::kFirstUserId + 3;
constexpr const char* kAdd = "/comic_v2/pagediscussadd";

// Counts repeats of the unit, not UTF-16 units: 16 repeats of one emoji are 32 units, which the
// length cases below depend on.
std::string repeated(const std::string& unit, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += unit;
    return out;
}

class DanMuSendViewTest : public nettest::NetworkServiceFixture {
protected:
    // Gives the application the test's window, for code that asks the application for its window
    // instead of being handed one.
    struct Delegate : ui::ApplicationDelegate {
        std::shared_ptr<ui::Window> main;
        std::shared_ptr<ui::Window> window() const override { return main; }
    };

    void SetUp() override {
        NetworkServiceFixture::SetUp();
        ui::Application::shared().resetForTesting();
        // The expected frame and the tap points in these tests are worked out for a screen of 320
        // by 568.
        platform::Screen::setBounds(320, 568);
        // Without a shared measurer, text is laid out with fixed advances, so the width and height
        // expected of a tip do not depend on installed fonts.
        platform::TextMeasurer::setShared(nullptr);
        window = std::make_shared<ui::Window>(ui::Rect{0, 0, 320, 568});
        window->makeKeyAndVisible();
        delegate = std::make_shared<Delegate>();
        delegate->main = window;
        ui::Application::shared().setDelegate(delegate);
        home = std::make_shared<ui::ViewController>();
        nav = ui::NavigationController::withRoot(home);
        nav->setNavigationBarHidden(true);  // the reading screen shows no bar
        window->setRootViewController(nav);
        window->layoutIfNeeded();
        // Bullet comments are on unless a test says otherwise. The view reads the setting while it
        // loads, so a test that wants them off calls setDanmu(false) before open().
        setDanmu(true);
    }
    // Lets go of the send view first and then of the controllers and the window around it; the
    // network fixture is torn down last.
    void TearDown() override {
        sendView.reset();
        nav.reset();
        home.reset();
        delegate.reset();
        window.reset();
        ui::Application::shared().resetForTesting();
        platform::Screen::reset();
        NetworkServiceFixture::TearDown();
    }
    // Storing can fail, and the expectation reports that here instead of letting a later check
    // fail for an unclear reason.
    static void setDanmu(bool on) { EXPECT_TRUE(Tool::setUserDefaultsWithKey(kUserDefaultsKey_danmuSet, on)); }
    static void advance(double seconds) { platform::MainLoop::instance().advance(seconds); }

    // Opens the send view over the reading screen, as the screen does.
    void open(const Json& pageInfo = Json{{"imgurl", testsupport::unreachableAddress("p3.jpg")},
                                          {"referer", "http://source.example/"},
                                          {"pageid", "chapter-7-page-3"}}) {
        // The sendView member keeps the view alive after it leaves its superview, so tests can
        // still ask a removed view for its superview.
        sendView = DanMuSendView::createWithXib();
        ASSERT_TRUE(sendView);
        sendView->homeVC = home;
        sendView->setDanmuInfo(pageInfo);
        sendView->sendEndBlock = [this](const Json& info) {
            ended.push_back(info);
            // Notes whether the view was still on screen when the report came, which fixes the
            // order: report first, removal after.
            endedWhileShown = sendView && sendView->superview() != nullptr;
        };
        sendView->pauseDanMuFunctionBlock = [this] {
            ++switches;
            // Tells the two directions apart: switching off removes the view before this block
            // runs, switching on runs it with the view in place.
            switchedWhileShown = sendView->superview() != nullptr;
            setDanmu(!Tool::isOpenDanMu());  // the screen flips the stored setting
        };
        home->view()->addSubview(sendView);
    }
    // Gives an empty string both when no tip was made and when the tip has already been removed,
    // so a case without a tip compares with the empty string.
    std::string tipText() const {
        auto tip = sendView->tipLabel();
        return tip && tip->superview() ? tip->text() : std::string();
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<Delegate> delegate;
    std::shared_ptr<ui::ViewController> home;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<DanMuSendView> sendView;
    std::vector<Json> ended;
    bool endedWhileShown = false;
    int switches = 0;
    bool switchedWhileShown = false;
};

TEST_F(DanMuSendViewTest, LoadingSetsUpTheFieldTheRowAndTheOnOffButton) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        // Set before open(), because the button's title and colour and the keyboard are settled
        // while the view loads.
        setDanmu(on);
        open();
        EXPECT_EQ(sendView->frame(), (ui::Rect{0, 0, 320, 568}));
        auto onOff = sendView->closeDanmuFunButton();
        ASSERT_TRUE(onOff);
        // The title names what a press will do, not the present state: while comments are on it
        // offers to close them, on light grey; while they are off it offers to open them, on red.
        EXPECT_EQ(onOff->titleForState(ui::ControlStates::Normal), on ? "关闭弹幕" : "开启弹幕");
        const platform::Color lightGrey{2.0 / 3, 2.0 / 3, 2.0 / 3, 1}, red{1, 0, 0, 1};
        EXPECT_EQ(onOff->backgroundColor(), on ? lightGrey : red);
        EXPECT_EQ(onOff->layer().cornerRadius(), 15);
        EXPECT_TRUE(onOff->clipsToBounds());
        ASSERT_TRUE(sendView->textColorView());
        EXPECT_EQ(sendView->textColorView()->superview(), sendView);
        EXPECT_EQ(sendView->textColorView()->textColorStr(), "#FFFFFF");
        auto field = sendView->textField();
        ASSERT_TRUE(field);
        EXPECT_EQ(field->returnKeyType(), ui::TextField::ReturnKey::Send);
        EXPECT_EQ(field->clearButtonMode(), ui::TextField::ViewMode::WhileEditing);
        EXPECT_EQ(field->tintColor(), (platform::Color{2.0 / 3, 2.0 / 3, 2.0 / 3, 1}));
        // The keyboard rises at once only while bullet comments are on.
        EXPECT_EQ(window->firstResponder() == field, on);
        // Takes the first view away so that the second pass does not open on top of it.
        sendView->removeFromSuperview();
    }
}

// One text with the outcome it must have: a tip, the login screen or a sent comment. No case has
// more than one of the three.
struct CheckCase {
    const char* name;
    bool on;
    bool signedIn;
    std::string text;
    const char* tip;  // empty: no tip
    bool loginPushed;
    bool sent;
};

// Adds the parameter to the same fixture, so the table runs with the set-up of the other tests
// while those stay plain TEST_F tests.
class SendChecksTest : public DanMuSendViewTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(SendChecksTest, TextsAreCheckedInOrder) {
    const auto& c = GetParam();
    setDanmu(c.on);
    if (c.signedIn) signIn(kReader);
    openSealedChannel();
    open();
    // The check compares with this count instead of assuming zero, so requests counted earlier do
    // not matter.
    const int before = server.script().requestCount(kAdd);
    sendView->sendDanMuWithContent(c.text);
    // The view pads a tip with three spaces on each side, and the table holds the bare text.
    EXPECT_EQ(tipText(), c.tip[0] ? std::string("   ") + c.tip + "   " : std::string());
    advance(0.35);  // an animated push ends
    // Two controllers mean that the login was pushed over the home controller; one means that
    // nothing was pushed.
    EXPECT_EQ(nav->viewControllers().size(), c.loginPushed ? 2u : 1u);
    if (c.loginPushed) {
        auto login = std::dynamic_pointer_cast<PlaceholderScreen>(nav->topViewController());
        ASSERT_TRUE(login);
        EXPECT_EQ(login->kind(), ScreenKind::Login);
    }
    // While a comment is on its way the spinner takes the place of the send button. A refused text
    // must leave the button visible and the spinner still.
    EXPECT_EQ(sendView->sendButton()->isHidden(), c.sent);
    EXPECT_EQ(sendView->indicatorView()->isAnimating(), c.sent);
    if (c.sent) {
        ASSERT_TRUE(runUntil([&] { return server.script().requestCount(kAdd) > before; }, 10.0));
        EXPECT_EQ(receivedParams(kAdd)["content"], c.text);
        EXPECT_TRUE(testsupport::settleReplies()) << "the comment was never answered";
    } else {
        // Waits a short while even though nothing should be on its way, so that a request sent by
        // mistake has time to be counted before the next check.
        EXPECT_TRUE(testsupport::settleReplies(0.1)) << "a request never ended";
        EXPECT_EQ(server.script().requestCount(kAdd), before);
    }
    advance(0.5);
    EXPECT_EQ(ended.size(), c.sent ? 1u : 0u);
    // Only a sent comment takes the view away; a refused text or the login leaves it in place.
    EXPECT_EQ(sendView->superview() == nullptr, c.sent);
}

// Cases that break two rules at once fix the order: off comes before the login, and the login
// before the empty text. The others stand at the limits: 5 units are refused and 6 pass, 30 pass
// and 31 are refused. Length is counted in UTF-16 units, so three emoji make 6 and pass, while
// sixteen make 32 and are refused.
INSTANTIATE_TEST_SUITE_P(
    InOrder, SendChecksTest,
    ::testing::Values(
        CheckCase{"off", false, true, "六个字的弹幕", "请先开启弹幕功能才能发送", false, false},
        CheckCase{"offBeforeLogin", false, false, "六个字的弹幕", "请先开启弹幕功能才能发送", false, false},
        CheckCase{"signedOut", true, false, "六个字的弹幕", "", true, false},
        CheckCase{"signedOutEmpty", true, false, "", "", true, false},
        CheckCase{"empty", true, true, "", "发送内容不能为空", false, false},
        CheckCase{"five", true, true, "五个字弹幕", "发送内容必须多于5个字符", false, false},
        CheckCase{"six", true, true, "六个字的弹幕", "", false, true},
        CheckCase{"thirtyChinese", true, true, repeated("好", 30), "", false, true},
        CheckCase{"thirtyOne", true, true, repeated("好", 31), "内容长度不能超过30个字符", false, false},
        CheckCase{"threeEmojiAreSixUnits", true, true, "😀😀😀", "", false, true},
        CheckCase{"sixteenEmojiAreThirtyTwoUnits", true, true, repeated("😀", 16), "内容长度不能超过30个字符", false,
                  false}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

TEST_F(DanMuSendViewTest, SignedInMeansAUserIdWhateverTheLoginFlagSays) {
    struct Case {
        const char* name;
        const char* uid;
        bool isLogin;
        bool sent;
    };
    // The two differ only while a login is under way.
    const Case cases[] = {{"an id without the flag", "10086", false, true}, {"the flag without an id", "", true, false}};
    openSealedChannel();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& user = GlobalUserInfo::sharedInstance();
        // The id and the flag are set to disagree, so each pass shows which of them decides: the
        // id alone sends, the flag alone leads to the login.
        user.setUid(std::string(c.uid));
        user.setIsLogin(c.isLogin);
        ended.clear();
        open();
        const int before = server.script().requestCount(kAdd);
        sendView->sendDanMuWithContent("六个字的弹幕");
        advance(0.35);
        // The case that pushes the login stands last, since nothing pops it again and a later pass
        // would count it too.
        EXPECT_EQ(nav->viewControllers().size(), c.sent ? 1u : 2u);
        if (c.sent) {
            ASSERT_TRUE(runUntil([&] { return server.script().requestCount(kAdd) > before; }, 10.0));
            EXPECT_EQ(receivedParams(kAdd)["userid"], c.uid);
            EXPECT_TRUE(testsupport::settleReplies()) << "the comment was never answered";
        }
        advance(0.5);
        EXPECT_EQ(ended.size(), c.sent ? 1u : 0u);
    }
}

TEST_F(DanMuSendViewTest, TheServerReceivesTheCommentAndTheScreenHearsOfItHalfASecondLater) {
    signIn(kReader);
    openSealedChannel();
    open();
    // A swatch's centre is 15 + 42 * index + 15 across and 121 + 15 down. Index 2 gives the point
    // (114, 136).
    window->tap({15 + 42 * 2 + 15, 121 + 15});  // the blue of the colour row
    sendView->textField()->setText("这一页画得太好了");
    ASSERT_TRUE(sendAndWait([&] { sendView->textFieldShouldReturn(*sendView->textField()); }, kAdd));
    // Compares the whole map, so an extra or missing parameter fails as well. The page type is 1
    // here because open() passes a referer; the cases without one further down expect 0.
    EXPECT_EQ(receivedParams(kAdd), (platform::Value{{"pageid", "chapter-7-page-3"},
                                                     {"pagetype", "1"},
                                                     {"pageno", "1"},
                                                     {"pagesize", "200"},
                                                     {"content", "这一页画得太好了"},
                                                     {"color", "#3CB3FF"},
                                                     {"fontsize", "20"},
                                                     {"showtype", "3"},
                                                     {"userid", std::to_string(kReader)}}));
    ASSERT_TRUE(testsupport::settleReplies()) << "the comment was never answered";
    // The two steps of 0.49 and 0.01 pin the delay to half a second: nothing may be reported
    // before it, and the report must be there when it is reached.
    advance(0.49);
    EXPECT_TRUE(ended.empty());
    EXPECT_TRUE(sendView->superview());
    advance(0.01);
    ASSERT_EQ(ended.size(), 1u);
    // The report carries just the colour and the text, which is less than what went to the server.
    EXPECT_EQ(ended[0], (Json{{"color", "#3CB3FF"}, {"content", "这一页画得太好了"}}));
    EXPECT_TRUE(endedWhileShown);
    EXPECT_FALSE(sendView->superview());
    EXPECT_FALSE(window->firstResponder());
}

// A comment the server did not keep is neither reported nor shown: the view stays with the text in
// its field, the spinner stopped and the send button back, and a second send goes out again.
TEST_F(DanMuSendViewTest, ACommentTheServerDidNotKeepLeavesTheViewWithItsTextToSendAgain) {
    signIn(kReader);
    openSealedChannel();
    open();
    // The field takes the keyboard here so that the check after the failed send can show that it
    // kept it.
    sendView->textField()->becomeFirstResponder();
    sendView->textField()->setText("这一页画得太好了");
    // Replaces the server's own answer for this path with an error code, so the request arrives
    // but the comment is not kept.
    scriptReply(kAdd, platform::Value{{"code", 500}, {"code_msg", "x"}});
    ASSERT_TRUE(sendAndWait([&] { sendView->textFieldShouldReturn(*sendView->textField()); }, kAdd));
    ASSERT_TRUE(testsupport::settleReplies()) << "the comment was never answered";
    // Twice the delay of a report, so one that was merely late would show up as well.
    advance(1.0);
    EXPECT_TRUE(ended.empty());
    EXPECT_TRUE(sendView->superview());
    EXPECT_EQ(sendView->textField()->text(), "这一页画得太好了");
    EXPECT_FALSE(sendView->sendButton()->isHidden());
    EXPECT_FALSE(sendView->indicatorView()->isAnimating());
    EXPECT_EQ(window->firstResponder(), sendView->textField());

    // Sent again, and kept this time.
    server.script().clearReply(kAdd);
    // With the scripted answer cleared, the server handles the path itself again. The text is
    // still in the field from the first attempt and is not typed a second time.
    ASSERT_TRUE(sendAndWait([&] { sendView->textFieldShouldReturn(*sendView->textField()); }, kAdd));
    ASSERT_TRUE(testsupport::settleReplies()) << "the comment was never answered";
    advance(0.5);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0]["content"], "这一页画得太好了");
    EXPECT_FALSE(sendView->superview());
}

TEST_F(DanMuSendViewTest, AViewReleasedBeforeTheHalfSecondLeavesNoReportAndNoTimerBehind) {
    signIn(kReader);
    openSealedChannel();
    open();
    ASSERT_TRUE(sendAndWait([&] { sendView->sendDanMuWithContent("这一页画得太好了"); }, kAdd));
    // The condition is never true, so this just runs the loop up to its limit. The answer comes in
    // and the half-second timer starts, but the report is not yet due.
    runUntil([] { return false; }, 0.05);
    const auto timers = platform::MainLoop::instance().pendingTimers();
    std::weak_ptr<DanMuSendView> weak = sendView;
    sendView->removeFromSuperview();  // the reading screen closes under it
    sendView.reset();
    // The superview and the fixture have both let go, so the view can be gone only if no timer or
    // pending callback holds it strongly.
    ASSERT_TRUE(weak.expired());
    // Exactly one timer fewer: the waiting report ends together with the view and does not stay
    // queued until its time.
    EXPECT_EQ(platform::MainLoop::instance().pendingTimers(), timers - 1);
    advance(1.0);
    EXPECT_TRUE(ended.empty());
}

TEST_F(DanMuSendViewTest, APageWithoutInformationIsSentWithoutAPageIdAndOfTypeZero) {
    // The page type follows the referer alone: missing or empty gives 0, even when a page id is
    // present. Whether the comment is kept follows the page id.
    struct Case {
        const char* name;
        Json info;
        bool hasPageId;
        const char* pagetype;
        bool kept;  // the stand-in keeps a comment only for a page it can name
    };
    const Case cases[] = {
        {"no information", Json(), false, "0", false},
        {"no referer", Json{{"imgurl", testsupport::unreachableAddress("1.jpg")}, {"pageid", 42}}, true, "0", true},
        {"empty referer", Json{{"referer", ""}, {"pageid", "p-9"}}, true, "0", true},
    };
    signIn(kReader);
    openSealedChannel();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass opens a view of its own. The one from the first case stays on screen because
        // its comment was not kept, and sendView then points to the newer one.
        open(c.info);
        ASSERT_TRUE(sendAndWait([&] { sendView->sendDanMuWithContent("没有页面信息的弹幕"); }, kAdd));
        auto params = receivedParams(kAdd);
        EXPECT_EQ(params.contains("pageid"), c.hasPageId);
        EXPECT_EQ(params["pagetype"], c.pagetype);
        // The comment is reported only when the server kept it.
        ended.clear();
        EXPECT_TRUE(testsupport::settleReplies()) << "the comment was never answered";
        advance(0.5);
        EXPECT_EQ(ended.size(), c.kept ? 1u : 0u);
        if (c.kept) EXPECT_EQ(ended.back()["content"], "没有页面信息的弹幕");
    }
    // The parameters are those of the last request, so this reads the page id of the final case.
    EXPECT_EQ(receivedParams(kAdd)["pageid"], "p-9");
}

TEST_F(DanMuSendViewTest, SwitchingOffLeavesFirstSwitchingOnKeepsTheViewAndTheKeyboard) {
    open();
    window->tap(sendView->closeDanmuFunButton()->frame().center());
    EXPECT_EQ(switches, 1);
    EXPECT_FALSE(switchedWhileShown);  // removed before the switch
    EXPECT_FALSE(sendView->superview());
    EXPECT_FALSE(Tool::isOpenDanMu());

    open();
    // Comments are off after the first press, so the reopened view must not raise the keyboard by
    // itself; it comes up only after they are switched on again.
    EXPECT_FALSE(window->firstResponder());
    window->tap(sendView->closeDanmuFunButton()->frame().center());
    EXPECT_EQ(switches, 2);
    EXPECT_TRUE(switchedWhileShown);
    EXPECT_TRUE(Tool::isOpenDanMu());
    EXPECT_EQ(sendView->closeDanmuFunButton()->titleForState(ui::ControlStates::Normal), "关闭弹幕");
    EXPECT_EQ(sendView->closeDanmuFunButton()->backgroundColor(), (platform::Color{2.0 / 3, 2.0 / 3, 2.0 / 3, 1}));
    EXPECT_EQ(window->firstResponder(), sendView->textField());
    bool toast = false;
    // The message is looked for on the window and not in the send view, because it is the window
    // that holds it.
    for (const auto& sub : window->subviews())
        if (auto label = std::dynamic_pointer_cast<ui::Label>(sub)) toast = toast || label->text() == "   弹幕已开启   ";
    EXPECT_TRUE(toast);
}

// The screen's switch could not store the setting (a full disk): the comments stay off, and the
// composer shows them off: no message that they are on, its button still offering to turn them on,
// no keyboard; a send meets the stored setting.
TEST_F(DanMuSendViewTest, SwitchingOnThatTheStoreCanNotKeepLeavesTheComposerShowingThemOff) {
    setDanmu(false);
    open();
    // Counts the press but leaves the stored setting alone, as a store that cannot write would.
    // The view must therefore read the setting again after calling the block and not assume that
    // the switch worked.
    sendView->pauseDanMuFunctionBlock = [this] { ++switches; };
    window->tap(sendView->closeDanmuFunButton()->frame().center());
    EXPECT_EQ(switches, 1);
    EXPECT_FALSE(Tool::isOpenDanMu());
    ASSERT_TRUE(sendView->superview());
    EXPECT_EQ(sendView->closeDanmuFunButton()->titleForState(ui::ControlStates::Normal), "开启弹幕");
    EXPECT_EQ(sendView->closeDanmuFunButton()->backgroundColor(), (platform::Color{1, 0, 0, 1}));
    EXPECT_FALSE(window->firstResponder());
    for (const auto& sub : window->subviews())
        if (auto label = std::dynamic_pointer_cast<ui::Label>(sub)) EXPECT_NE(label->text(), "   弹幕已开启   ");
    // The send check reads the stored setting too, so it refuses with the same tip as when
    // comments were off from the start.
    sendView->sendDanMuWithContent("这一页画得真好看");
    EXPECT_EQ(tipText(), "   请先开启弹幕功能才能发送   ");
}

TEST_F(DanMuSendViewTest, BackOrATapOnTheBackgroundPutsTheKeyboardAwayAndRemovesTheView) {
    open();
    ASSERT_TRUE(window->firstResponder());
    window->tap(sendView->backButton()->frame().center());
    EXPECT_FALSE(sendView->superview());
    EXPECT_FALSE(window->firstResponder());

    open();
    // Touches on the text field and the colour row are theirs.
    window->tap(sendView->textField()->frame().center());
    // The point is (15 + 42 * 3 + 15, 136) = (156, 136), the centre of swatch 3; the tap selects
    // it and does not count as one on the background.
    window->tap({15 + 42 * 3 + 15, 121 + 15});
    EXPECT_TRUE(sendView->superview());
    EXPECT_EQ(sendView->textColorView()->selectedIndex(), 3);
    window->tap({160, 250});  // above the keyboard
    EXPECT_FALSE(sendView->superview());
    EXPECT_FALSE(window->firstResponder());
    // Neither way of leaving may touch the on/off setting; leaving and switching off both remove
    // the view but are separate actions.
    EXPECT_EQ(switches, 0);
}

TEST_F(DanMuSendViewTest, ATipIsCentredAt180AndFadesAwayInOneAndAHalfSeconds) {
    open();
    sendView->showTipsWithTitle("发送内容不能为空");
    auto tip = sendView->tipLabel();
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->superview(), sendView);
    EXPECT_EQ(tip->text(), "   发送内容不能为空   ");
    EXPECT_EQ(tip->font(), platform::Font::systemFontOfSize(15));
    EXPECT_EQ(tip->textColor(), platform::Color::white());
    EXPECT_EQ(tip->backgroundColor(), (platform::Color{0, 0, 0, 0.8}));
    EXPECT_EQ(tip->layer().cornerRadius(), 10);
    EXPECT_TRUE(tip->clipsToBounds());
    EXPECT_EQ(tip->y(), 180);
    // Centred on a screen 320 wide: with the width of 165 expected below, the tip starts at 77.5
    // and its middle is at 160.
    EXPECT_NEAR(tip->frame().midX(), 160, 1e-9);
    // Fixed advances: six spaces of 7.5 and eight wide characters of 15; one line of 18 plus 18.
    EXPECT_NEAR(tip->width(), 165, 0.01);
    EXPECT_NEAR(tip->height(), 36, 0.01);
    EXPECT_EQ(tip->alpha(), 0);  // read at once: the animation's final value
    // Stops just short of 1.5 seconds, where the tip must still be attached although its alpha
    // already reads 0; the last hundredth removes it.
    advance(1.49);
    EXPECT_TRUE(tip->superview());
    advance(0.01);
    EXPECT_FALSE(tip->superview());
}

}  // namespace
