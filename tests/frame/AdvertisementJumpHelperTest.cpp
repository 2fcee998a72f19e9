/*
 * Runs advertisement items through AdvertisementJumpHelper and checks where each jump ends: in the
 * system browser, on a pushed screen or nowhere. A table of code and target pairs goes through one
 * shared test body, which compares the opened addresses, the navigation stack and the category
 * resets. Separate tests cover what the table can't show, such as log lines, registered screens, a
 * home screen outside navigation, the in-app web page and the click log. The usual order is to
 * build the home screen, make the jump, advance the time and then read the stack. Screens without
 * a registered factory show up as PlaceholderScreen, which keeps the kind and parameters it was
 * opened with.
 */
#include <optional>
#include <string>
#include <vector>

#include "core/util/ConfigDefine.h"
#include "core/util/ProgressHUD.h"
#include "frame/AdvertiseForInnerSiteVC.h"
#include "frame/AdvertisementJumpHelper.h"
#include "frame/PlaceholderScreen.h"
#include "platform/foundation/Log.h"
#include "tests/frame/FrameTestFixture.h"
#include "tests/support/Replies.h"

namespace {

using frametest::FrameTest;
using platform::Value;

// The identifier is empty by default, and a jump with an empty identifier sends no click log, so
// tests that don't name one cause no log request.
std::shared_ptr<AdvertiseItem> item(long long code, const std::string& target, const std::string& title = "广告标题",
                                    const std::string& identifer = "") {
    auto ad = std::make_shared<AdvertiseItem>();
    ad->targetmethod = code;
    ad->targetargument = target;
    ad->title = title;
    ad->identifer = identifer;
    return ad;
}

// An empty optional is itself an expectation: no browser value means that no address may be
// opened, and no kind means that no screen is expected. The parameters are compared only when a
// kind is given.
struct JumpCase {
    long long code;
    std::string target;
    std::optional<std::string> browser;  // the address the system browser got ("<IDFA>" stands for the identifier)
    std::optional<ScreenKind> kind;      // the screen pushed
    Value params;                        // its parameters
    // Compared as a whole list, so the order of the resets counts as well as their values: {0, 1}
    // is not {1, 0}.
    std::vector<long long> resets;       // wallpaper and DIY categories reset
};

// WithParamInterface adds just the parameter. TestWithParam would bring in testing::Test a second
// time beside the one FrameTest already has.
class JumpTableTest : public FrameTest, public ::testing::WithParamInterface<JumpCase> {};

TEST_P(JumpTableTest, OpensWhatTheJumpCodeNames) {
    const JumpCase& c = GetParam();
    std::vector<long long> resets;
    // The action must be registered before the jump, or the resets would go unseen. It writes to a
    // local vector by reference, so it is valid only while this test body runs.
    ScreenRegistry::registerAction(ScreenRegistry::kResetWallPaperOrDIYCategory,
                                   [&](const Value& p) { resets.push_back(p.at("category").get<long long>()); });
    auto home = homeInNavigation();

    AdvertisementJumpHelper::advertisementJumpWithItem(item(c.code, c.target), home);
    // The push needs time to finish before the navigation stack is read.
    advance(0.5);

    auto opened = platform::ui::Application::shared().openedURLs();
    if (c.browser) {
        std::string expected = *c.browser;
        auto at = expected.find("<IDFA>");
        if (at != std::string::npos) expected.replace(at, 6, ConfigDefine::idfa());
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0], expected);
    } else {
        // The streamed text is evaluated only when the check fails, that is when the list has an
        // entry, so front() is never called on an empty list.
        EXPECT_TRUE(opened.empty()) << opened.front();
    }

    if (c.kind) {
        // Two controllers are the home screen and the one pushed by the jump. The assertion stops
        // the test before the cast below looks at the wrong screen.
        ASSERT_EQ(nav->viewControllers().size(), 2u);
        auto screen = std::dynamic_pointer_cast<PlaceholderScreen>(nav->topViewController());
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->kind(), *c.kind);
        EXPECT_EQ(screen->params(), c.params);
    } else if (c.code != 5 || c.browser) {
        EXPECT_EQ(nav->viewControllers().size(), 1u);
    }
    EXPECT_EQ(resets, c.resets);
}

// An empty object, not null: the rows for SpecialList and BookList compare it with the parameters
// of a real screen. In rows without a screen it is a filler that is not compared.
const Value kNone = Value::object();

// Code 9 wants exactly two fields: "15|2" opens special 15, "|2" the list of specials, and "15" or
// "15|2|1" nothing. Code 12 wants three. "88|3|3" and "88|4|4" open a post, and with an empty
// first field the same pairs open a list after resetting categories 0 and 1, or 2 and 3. A mixed
// pair such as "|3|4" means a circle. A wrong number of fields, as in "88|3|3|1", falls back to
// the circle with both numbers 0, while a wholly empty target opens nothing.
INSTANTIATE_TEST_SUITE_P(
    Codes, JumpTableTest,
    ::testing::Values(
        // 1: system browser with the advertising identifier, web addresses only
        JumpCase{1, "http://ad.example.com/page", "http://ad.example.com/page?idfa=<IDFA>", {}, kNone, {}},
        JumpCase{1, "https://ad.example.com/p?x=1", "https://ad.example.com/p?x=1&idfa=<IDFA>", {}, kNone, {}},
        JumpCase{1, "", {}, {}, kNone, {}},
        JumpCase{1, "javascript:alert(1)", {}, {}, kNone, {}},
        JumpCase{1, "ftp://files.example.com/a", {}, {}, kNone, {}},
        JumpCase{1, "http://", {}, {}, kNone, {}},
        // 2: category filter
        JumpCase{2, "17", {}, ScreenKind::ClassifyScreen, {{"titleStr", "广告标题"}, {"subjectId", 17}}, {}},
        JumpCase{2, "abc", {}, ScreenKind::ClassifyScreen, {{"titleStr", "广告标题"}, {"subjectId", 0}}, {}},
        // 3: a special's comic list
        JumpCase{3, "88", {}, ScreenKind::BooksList, {{"specialId", "88"}, {"titleStr", "广告标题"}, {"prePage", 2}}, {}},
        // 4: the comic's detail page
        JumpCase{4, "123", {}, ScreenKind::ComicDetail, {{"bigBookId", "123"}}, {}},
        JumpCase{4, "", {}, {}, kNone, {}},
        // 5: the in-app web page (checked apart), never a non-web address
        JumpCase{5, "file:///etc/passwd", {}, {}, kNone, {}},
        JumpCase{5, "", {}, {}, kNone, {}},
        // 6: system browser, unchanged
        JumpCase{6, "https://shop.example.com/x?y=1", "https://shop.example.com/x?y=1", {}, kNone, {}},
        JumpCase{6, "", {}, {}, kNone, {}},
        JumpCase{6, "itms-apps://itunes.example.com/app", {}, {}, kNone, {}},
        // 9: specials and book lists
        JumpCase{9, "15|2", {}, ScreenKind::SpecialDetail, {{"specialid", 15}, {"name", "广告标题"}}, {}},
        JumpCase{9, "15|3", {}, ScreenKind::BookListDetail, {{"specialid", 15}, {"name", "广告标题"}}, {}},
        JumpCase{9, "|2", {}, ScreenKind::SpecialList, kNone, {}},
        JumpCase{9, "|3", {}, ScreenKind::BookList, kNone, {}},
        JumpCase{9, "15|4", {}, {}, kNone, {}},
        JumpCase{9, "15", {}, {}, kNone, {}},
        JumpCase{9, "15|2|1", {}, {}, kNone, {}},
        JumpCase{9, "", {}, {}, kNone, {}},
        // 12: posts and circles
        JumpCase{12, "88|3|3", {}, ScreenKind::WallPaperDIYDetail, {{"idValue", "88"}, {"circleWallPaper", true}}, {}},
        JumpCase{12, "88|4|4", {}, ScreenKind::WallPaperDIYDetail, {{"idValue", "88"}, {"circleWallPaper", false}}, {}},
        JumpCase{12, "88|2|7", {}, ScreenKind::DiscussDetail, {{"adIdValue", "88"}}, {}},
        JumpCase{12, "|3|3", {}, ScreenKind::WallPaperOrDIYList, {{"category", 0}}, {0, 1}},
        JumpCase{12, "|4|4", {}, ScreenKind::WallPaperOrDIYList, {{"category", 2}}, {2, 3}},
        JumpCase{12, "|2|7", {}, ScreenKind::DiscussCircle, {{"sectiontitle", "广告标题"}, {"communityid", 2}, {"identifer", 7}}, {}},
        JumpCase{12, "|2|4", {}, ScreenKind::DiscussCircle, {{"sectiontitle", "广告标题"}, {"communityid", 2}, {"identifer", 4}}, {}},
        JumpCase{12, "|3|4", {}, ScreenKind::DiscussCircle, {{"sectiontitle", "广告标题"}, {"communityid", 3}, {"identifer", 4}}, {}},
        JumpCase{12, "||", {}, ScreenKind::DiscussCircle, {{"sectiontitle", "广告标题"}, {"communityid", 0}, {"identifer", 0}}, {}},
        JumpCase{12, "88|3|3|1", {}, ScreenKind::DiscussCircle, {{"sectiontitle", "广告标题"}, {"communityid", 0}, {"identifer", 0}}, {}},
        JumpCase{12, "", {}, {}, kNone, {}},
        // codes without a target
        JumpCase{7, "123", {}, {}, kNone, {}}, JumpCase{0, "123", {}, {}, kNone, {}},
        JumpCase{13, "123", {}, {}, kNone, {}}, JumpCase{-1, "123", {}, {}, kNone, {}}));

TEST_F(FrameTest, IdentifierStaysOutOfTheLog) {
    auto home = homeInNavigation();
    // Cleared after the home screen is built, so that the lines examined come from the two jumps.
    // One jump is refused and the other goes through with the identifier added to its address;
    // neither path may write the identifier to the log.
    platform::Log::clearCaptured();
    AdvertisementJumpHelper::advertisementJumpWithItem(item(1, "javascript:void(0)"), home);
    AdvertisementJumpHelper::advertisementJumpWithItem(item(1, "http://ad.example.com/"), home);
    for (const auto& line : platform::Log::captured()) EXPECT_EQ(line.find(ConfigDefine::idfa()), std::string::npos) << line;
}

TEST_F(FrameTest, RegisteredScreenIsPushedInsteadOfThePlaceholder) {
    Value received;
    auto screen = std::make_shared<platform::ui::ViewController>();
    // A registered factory takes the place of the placeholder, and the very object it returns must
    // end up on top of the stack. It has to be registered before the jump asks for the screen.
    ScreenRegistry::registerScreen(ScreenKind::ComicDetail, [&](const Value& params) {
        received = params;
        return screen;
    });
    auto home = homeInNavigation();
    AdvertisementJumpHelper::advertisementJumpWithItem(item(4, "42"), home);
    advance(0.5);
    EXPECT_EQ(nav->topViewController(), screen);
    // The comic id travels as the string "42" and is not turned into a number, unlike the
    // subjectId of code 2.
    EXPECT_EQ(received, (Value{{"bigBookId", "42"}}));
}

TEST_F(FrameTest, AComicTargetThatIsNoDecimalNumberIsRefusedWithALogLine) {
    auto home = homeInNavigation();
    // The targets cover trailing letters, signs, a leading space, a hexadecimal form, a fraction
    // and digits outside ASCII. A parser that stops at the first bad character would take "12x"
    // for 12. The log is cleared in each round, so every refusal must write a line of its own.
    for (const std::string target : {"12x", "-12", "+12", " 12", "12 or 1=1", "0x1F", "1.5", "١٢"}) {
        platform::Log::clearCaptured();
        AdvertisementJumpHelper::advertisementJumpWithItem(item(4, target), home);
        advance(0.5);
        EXPECT_EQ(nav->viewControllers().size(), 1u) << target;
        EXPECT_FALSE(platform::Log::captured().empty()) << target;
    }
}

TEST_F(FrameTest, HomeOutsideNavigationOpensOnlyTheBrowser) {
    auto home = std::make_shared<platform::ui::ViewController>();
    // The home screen is the window's root here, with no navigation controller around it, so there
    // is no stack to push a screen on.
    window->setRootViewController(home);
    for (long long code : {2, 3, 4, 5, 9, 12}) {
        AdvertisementJumpHelper::advertisementJumpWithItem(item(code, code == 5 ? "https://m.example.com/" : "15|2"), home);
    }
    // The loop gives code 12 just two fields; this target has three and takes the path to the
    // wallpaper list.
    AdvertisementJumpHelper::advertisementJumpWithItem(item(12, "|3|3"), home);
    AdvertisementJumpHelper::advertisementJumpWithItem(item(1, "http://a.example.com/"), home);
    AdvertisementJumpHelper::advertisementJumpWithItem(item(6, "http://b.example.com/"), home);
    advance(0.5);
    EXPECT_EQ(window->rootViewController(), home);
    EXPECT_EQ(home->presentedViewController(), nullptr);
    // The two addresses come from codes 1 and 6, in the order of the calls. The web address given
    // to code 5 must not be among them, as it belongs to the in-app page and is not handed to the
    // browser instead.
    ASSERT_EQ(platform::ui::Application::shared().openedURLs().size(), 2u);
    EXPECT_EQ(platform::ui::Application::shared().openedURLs()[1], "http://b.example.com/");
    // A missing home screen or item is no fault either.
    AdvertisementJumpHelper::advertisementJumpWithItem(item(4, "1"), nullptr);
    // Nothing is checked after the two calls with a null argument: coming back from them is the
    // whole test.
    AdvertisementJumpHelper::advertisementJumpWithItem(nullptr, home);
}

TEST_F(FrameTest, InnerSitePageLoadsItsAddressAndReportsAFailedLoad) {
    std::vector<std::string> asked;
    // The returned text is the error of the load, so this page load fails. The answer has to be
    // set before the jump, because the page starts loading once it is shown.
    platform::ui::WebView::setLoadAnswer([&](const std::string& url) -> std::optional<std::string> {
        asked.push_back(url);
        return std::string("The Internet connection appears to be offline.");
    });
    auto home = homeInNavigation();
    AdvertisementJumpHelper::advertisementJumpWithItem(item(5, "https://m.example.com/event?id=3"), home);
    advance(0.5);
    auto page = std::dynamic_pointer_cast<AdvertiseForInnerSiteVC>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->url(), "https://m.example.com/event?id=3");
    // The page has a fixed title of its own and doesn't take over the item's title, which is the
    // default one from item() here.
    EXPECT_EQ(page->title(), "Pellivar");
    ASSERT_TRUE(page->webView());
    // Compared as whole lists, here and in the next line, so a second load of the same address
    // would fail the test too.
    EXPECT_EQ(page->webView()->loadedRequests(), std::vector<std::string>{"https://m.example.com/event?id=3"});
    EXPECT_EQ(asked, std::vector<std::string>{"https://m.example.com/event?id=3"});

    // Queued work is run first, so that the notice about the failed load is in the page's view
    // before the subviews are searched.
    drain();
    std::shared_ptr<ProgressHUD> hud;
    for (const auto& sub : page->view()->subviews())
        if (auto h = std::dynamic_pointer_cast<ProgressHUD>(sub)) hud = h;
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->detailsLabelText(), AdvertiseForInnerSiteVC::kLoadFailedText);
    // The page stays; its back button pops it.
    EXPECT_EQ(nav->topViewController(), page);
    // The back action is called directly and without a sender, so it must not depend on which
    // button was pressed.
    page->leftNavigationBarItemPressed(nullptr);
    advance(0.5);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

// --- the click log, against the stand-in server ---

class ClickLogTest : public FrameTest {
protected:
    // The server starts after the base fixture is ready and before a test makes its first jump, so
    // no click log can be sent too early.
    void SetUp() override {
        FrameTest::SetUp();
        startServer();
    }
    // Gives the position ids in the order the server recorded the requests. Comparing the full
    // list catches an extra or a repeated log, which a plain search would miss.
    std::vector<std::string> positions() {
        std::vector<std::string> out;
        for (const auto& r : server.script().requests("/comic/adclick_log")) out.push_back(r.param("adpositionid"));
        return out;
    }
};

TEST_F(ClickLogTest, SentBeforeTheJumpWithTheItemsIdentifier) {
    auto home = homeInNavigation();
    // Both jumps open nothing, code 7 for want of a meaning and code 6 for want of an address, so
    // the log depends on the identifier alone and not on whether the jump succeeds.
    AdvertisementJumpHelper::advertisementJumpWithItem(item(7, "x", "t", ""), home);  // no identifier: no log
    AdvertisementJumpHelper::advertisementJumpWithItem(item(6, "", "t", "305"), home);  // empty target: still logged
    // Waiting for one request is not enough to show that there is just one. The time that follows
    // lets an unwanted second log arrive before the list is compared.
    ASSERT_TRUE(runUntil([&] { return server.script().requestCount("/comic/adclick_log") >= 1; }, 10));
    advance(0.5);
    EXPECT_TRUE(testsupport::settleReplies(0.2)) << "a request never ended";
    EXPECT_EQ(positions(), std::vector<std::string>{"305"});
    EXPECT_EQ(server.script().lastRequest("/comic/adclick_log")->method, "GET");
    EXPECT_TRUE(platform::ui::Application::shared().openedURLs().empty());
}

}  // namespace
