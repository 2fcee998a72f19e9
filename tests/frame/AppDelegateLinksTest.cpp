// Ways in from outside: own links by their source markers, before and after the frame exists;
// Spotlight entries; shortcuts; and the dynamic shortcut list.
#include <algorithm>

#include "frame/Comic3DTouchHelper.h"
#include "frame/TabBarVC.h"
#include "frame/TabScreens.h"
#include "tests/frame/FrameTestFixture.h"

namespace {

namespace ui = platform::ui;
using frametest::FrameTest;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// When own is false the parser must return no value at all, and the pairs are not looked at. An
// own link with an empty list of pairs is a different result.
struct ParseCase {
    const char* url;
    bool own;
    Pairs pairs;
};

class LinkParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(LinkParseTest, OwnLinksAreKnownByTheirMarkerAndSplitIntoPairs) {
    auto pairs = AppDelegate::ownLinkPairs(GetParam().url);
    // Compares whether there is a value before the value is read, since the pairs may only be
    // dereferenced when there is one.
    ASSERT_EQ(pairs.has_value(), GetParam().own);
    if (pairs) {
        EXPECT_EQ(*pairs, GetParam().pairs);
    }
}

// The marker must end the link in the exact letter case. Pairs are cut from the text after "//?",
// or after "//" when that is absent; with neither, the link is still an own one but has no pairs.
// "a=1=2&b&a=3" leaves one a with the value 3 and no b, and "%31" is not decoded. With two "//?"
// only the part between them is split, so the last case gives bigBookId 7 and no source, although
// the source marker made it an own link.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinkParseTest,
    ::testing::Values(
        ParseCase{"lumbrel://?bigBookId=123&source=lumbrelWidget", true, {{"bigBookId", "123"}, {"source", "lumbrelWidget"}}},
        ParseCase{"lumbrel://objPlace=comicSearch&source=qvlDesktop", true, {{"objPlace", "comicSearch"}, {"source", "qvlDesktop"}}},
        ParseCase{"lumbrel://?bigBookId=5&source=rovovodudarid", true, {{"bigBookId", "5"}, {"source", "rovovodudarid"}}},
        ParseCase{"lumbrel://?bigBookId=5&source=lumbrelwidget", false, {}},            // other letter case
        ParseCase{"lumbrel://?bigBookId=5&source=lumbrelWidget&x=1", false, {}},        // marker not at the end
        ParseCase{"source=qvlDesktop", true, {}},                                        // no separator
        ParseCase{"lumbrel://?a=1=2&b&a=3&source=qvlDesktop", true, {{"a", "3"}, {"source", "qvlDesktop"}}},
        ParseCase{"lumbrel://?bigBookId=%31&source=qvlDesktop", true, {{"bigBookId", "%31"}, {"source", "qvlDesktop"}}},
        ParseCase{"x//?bigBookId=7//?ignored=1&source=qvlDesktop", true, {{"bigBookId", "7"}}}));

class AppDelegateLinksTest : public FrameTest {
protected:
    // The tab screens are shared state and are reset before a test builds the frame.
    void SetUp() override {
        FrameTest::SetUp();
        TabScreens::resetForTesting();
    }
    // A test that leaves this out, or calls it late, runs in the state before the frame exists,
    // when links have to wait. The null item means a start without an advertisement.
    void buildFrame() {
        appDelegate->initControllersWithAdItem(nullptr);
        window->layoutIfNeeded();
        advance(1);
    }
    bool open(const std::string& url) { return ui::ApplicationEvents::openURL(url, "com.example.other"); }
    // Copies out the events with one id, so that events sent while the frame was built don't
    // disturb the counts.
    std::vector<platform::AnalyticsSDK::Event> events(const std::string& id) const {
        auto all = platform::AnalyticsSDK::recordedEvents();
        std::vector<platform::AnalyticsSDK::Event> out;
        std::copy_if(all.begin(), all.end(), std::back_inserter(out), [&](const auto& e) { return e.eventId == id; });
        return out;
    }
};

TEST_F(AppDelegateLinksTest, AComicLinkOpensTheDetailPageWhenTheFrameExists) {
    buildFrame();
    EXPECT_TRUE(open("lumbrel://?bigBookId=123&source=lumbrelWidget"));
    advance(1);
    // The tab bar is the bottom of the stack, so two controllers mean that one page was pushed.
    ASSERT_EQ(appDelegate->nav->viewControllers().size(), 2u);
    auto opened = events("open_by_otherapp");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].label, "lumbrelWidget");
}

TEST_F(AppDelegateLinksTest, ATabLinkFallsBackToTheSchemeSeparatorAndSendsNoEvent) {
    buildFrame();
    EXPECT_TRUE(open("lumbrel://objPlace=comicSearch&source=qvlDesktop"));
    // This link has no "//?", so its pair is read after "//". The place "comicSearch" stands for
    // tab 2.
    EXPECT_EQ(appDelegate->tabBarVC->selectedIndex(), 2);
    EXPECT_TRUE(events("open_by_otherapp").empty());
}

TEST_F(AppDelegateLinksTest, BeforeTheFrameLinksWaitInTheDelegate) {
    EXPECT_TRUE(open("lumbrel://objPlace=comicSearch&source=qvlDesktop"));
    // The tab is held as text and the comic id in a field of its own, so the second link doesn't
    // push out the first. Building the frame then uses both: the tab is selected and the detail
    // page pushed. The id is emptied so that the comic isn't opened a second time.
    EXPECT_EQ(appDelegate->tabBarIndexString, "2");
    EXPECT_TRUE(open("lumbrel://?bigBookId=88&source=qvlDesktop"));
    EXPECT_EQ(appDelegate->bigBookId, "88");
    buildFrame();
    EXPECT_EQ(appDelegate->tabBarVC->selectedIndex(), 2);
    EXPECT_TRUE(appDelegate->bigBookId.empty());
    EXPECT_EQ(appDelegate->nav->viewControllers().size(), 2u);
}

TEST_F(AppDelegateLinksTest, AComicIdThatIsNotANumberIsIgnored) {
    // The link is still answered with true, as its marker makes it an own link; only its id is
    // dropped. The check is made on both paths, here before the frame exists and with "../x" after
    // it.
    EXPECT_TRUE(open("lumbrel://?bigBookId=12;drop&source=qvlDesktop"));
    EXPECT_TRUE(appDelegate->bigBookId.empty());
    buildFrame();
    EXPECT_TRUE(open("lumbrel://?bigBookId=../x&source=qvlDesktop"));
    advance(1);
    EXPECT_EQ(appDelegate->nav->viewControllers().size(), 1u);
}

TEST_F(AppDelegateLinksTest, AComicAndATabInOneLinkOpenOnlyTheComic) {
    buildFrame();
    open("lumbrel://?objPlace=comicSearch&bigBookId=9&source=qvlDesktop");
    advance(1);
    // The comic wins: "comicSearch" alone would have selected tab 2, but the selection is 1 and
    // just the detail page is pushed.
    EXPECT_EQ(appDelegate->tabBarVC->selectedIndex(), 1);
    EXPECT_EQ(appDelegate->nav->viewControllers().size(), 2u);
}

TEST_F(AppDelegateLinksTest, OtherLinksGoToTheSharingSDK) {
    // The marker differs from the widget's own in one letter's case, which is enough to make the
    // link a foreign one. It is handed on unchanged and leaves no comic id waiting.
    open("lumbrel://?bigBookId=5&source=lumbrelwidget");
    auto handed = platform::ShareSDK::handedURLs();
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0], "lumbrel://?bigBookId=5&source=lumbrelwidget");
    EXPECT_TRUE(appDelegate->bigBookId.empty());
}

TEST_F(AppDelegateLinksTest, ATabSwitchFromOutsidePopsToTheTabBarFirst) {
    buildFrame();
    // Puts a screen on top of the tab bar without animation, so that the stack is two deep at
    // once. A tab selected underneath it would not be seen, which is why the shortcut has to pop
    // back to one.
    appDelegate->nav->pushViewController(std::make_shared<ui::ViewController>(), false);
    ui::ApplicationShortcutItem search;
    search.type = "comicSearch";
    bool answered = false;
    ui::ApplicationEvents::performActionForShortcutItem(search, [&](bool) { answered = true; });
    EXPECT_TRUE(answered);
    EXPECT_EQ(appDelegate->nav->viewControllers().size(), 1u);
    EXPECT_EQ(appDelegate->tabBarVC->selectedIndex(), 2);
    // A shortcut to a tab sends the event, unlike a link to the same tab.
    ASSERT_EQ(events("open_by_otherapp").size(), 1u);
    EXPECT_EQ(events("open_by_otherapp")[0].label, "3DTouch");
}

TEST_F(AppDelegateLinksTest, SpotlightPushesOnTopOfTheCurrentScreen) {
    buildFrame();
    appDelegate->nav->pushViewController(std::make_shared<ui::ViewController>(), false);
    ui::UserActivity activity;
    activity.userInfo = {{platform::SearchableIndex::kActivityIdentifierKey, "77"}};
    EXPECT_TRUE(ui::ApplicationEvents::continueUserActivity(activity));
    advance(1);
    // The tab bar, the screen pushed by hand and the comic's page make three: a Spotlight entry
    // keeps the current screen below the new one, where a tab switch would have popped it.
    EXPECT_EQ(appDelegate->nav->viewControllers().size(), 3u);
    EXPECT_EQ(events("open_by_otherapp")[0].label, "spotlight");
}

TEST_F(AppDelegateLinksTest, ComicShortcutsKeepTheNewestThree) {
    // Machine and system version decide whether shortcuts are added at all, so they are set before
    // the first call.
    platform::Device::setMachine("iPhone8,1");
    platform::Device::setSystemVersion("9.3");
    for (int i = 1; i <= 4; ++i)
        Comic3DTouchHelper::addShortcutItemWithBigbookId(std::to_string(i), "comic" + std::to_string(i), "author");
    auto items = ui::ApplicationShortcutItems::shortcutItems();
    // Four are added and the oldest drops out, which leaves 2, 3 and 4 in that order: the newest
    // stands last.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].userInfo["bigBookId"], "2");
    EXPECT_EQ(items[2].userInfo["bigBookId"], "4");
    EXPECT_EQ(items[2].localizedTitle, "comic4");
    EXPECT_EQ(items[2].iconType, ui::ApplicationShortcutItem::kIconTypePlay);

    // On this model the call changes nothing. The count alone could not show it, since a fifth
    // comic would also leave three items, so the last id is checked to be still 4.
    platform::Device::setMachine("iPhone7,2");
    Comic3DTouchHelper::addShortcutItemWithBigbookId("5", "comic5", "author");
    EXPECT_EQ(ui::ApplicationShortcutItems::shortcutItems().size(), 3u);
    EXPECT_EQ(ui::ApplicationShortcutItems::shortcutItems()[2].userInfo["bigBookId"], "4");
}

}  // namespace
