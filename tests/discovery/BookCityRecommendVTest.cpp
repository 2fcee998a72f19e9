// The recommendation waterfall: card sizes and placement per device, the cached lists then the
// server's, the native-ad slots, the pull-up that asks for nothing, and bad advertisement entries.
#include <gtest/gtest.h>

#include "core/store/ComicCacheManager.h"
#include "core/util/RoundCornerImageView.h"
#include "discovery/bookcity/BookCityRecommendV.h"
#include "discovery/bookcity/WaterFallCell.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LoadMoreFooter.h"
#include "tests/discovery/BookCityFixture.h"
#include "tests/support/RefusingPort.h"
#include "tests/support/ScreenRequests.h"

namespace bookcitytest {
namespace {

namespace ui = platform::ui;
// Compared whole with every HUD text the page holds, so a change of wording or punctuation on the
// page's side turns the counts below into 0.
constexpr const char* kNetworkError = "网络错误,请稍后再试";

// Tests reach the page in two ways: openPage goes through the caches and the scripted server, so
// replies must be scripted before it is called, while pageWithCards fills the list by hand and
// suits tests of sizes and frames.
class BookCityRecommendVTest : public BookCityFixture {
protected:
    // The page under the root screen, with its cached lists shown and both requests answered.
    std::shared_ptr<BookCityRecommendV> openPage() {
        // Counted before the page exists, so the wait below is for two further requests. A test
        // that opens several pages in a row needs this: by the third page four requests have
        // already been made, and an absolute count of 2 would pass at once.
        const int before = requests(kAdPath);
        auto page = BookCityRecommendV::initWithFrame(root->view()->bounds());
        page->homeVC = root;
        root->view()->addSubview(page);
        page->loadDataFromLocalAndUpdate();
        // An EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
        // value. A timeout is recorded as a failure and the page is still returned.
        EXPECT_TRUE(waitForRequests(kAdPath, before + 2));
        // Replies already sent are handled.
        settleReplies();
        // Lays the cards out from the lists as they stand after the replies, so callers can ask
        // for cells and frames directly.
        window->layoutIfNeeded();
        return page;
    }
    // A page built for the current device whose cards are the given entries (no request).
    static std::shared_ptr<BookCityRecommendV> pageWithCards(const Value& entries) {
        // The screen is read at the time of the call, so useDevice has to come first, or the page
        // gets the size of the previous device.
        const auto screen = platform::Screen::bounds();
        auto page = BookCityRecommendV::initWithFrame(ui::Rect{0, 0, screen.width, screen.height});
        // The list is replaced behind the collection view's back, so the reload has to follow it,
        // and the layout pass has to follow the reload before frames can be read.
        page->imagesArr = items(entries);
        page->collectionView->reloadData();
        page->collectionView->layoutIfNeeded();
        return page;
    }
};

// The height is the picture's height scaled by 145 / width, plus 36 for the caption. For 300 × 400
// that is 400 × 145 / 300 + 36, about 229.33.
TEST_F(BookCityRecommendVTest, ACardIsTheColumnWideWithThePictureScaledAndTheCaption) {
    // On a 320-point phone the card is (320 − 30) / 2 = 145 wide.
    useDevice("iPhone", 320, 568);
    struct Case {
        Value width, height;
        double expectedHeight;
    };
    // Width and height fall back separately, to 352 and 180. With only the width missing, 300 ×
    // 145 / 352 + 36 gives about 159.58; with only the height missing, 180 × 145 / 300 + 36 gives
    // 123.
    const std::vector<Case> cases = {
        {300, 400, 400.0 * 145 / 300 + 36},
        {300, 150, 150.0 * 145 / 300 + 36},
        {0, 0, 180.0 * 145 / 352 + 36},     // no size at all: 352 × 180
        {0, 300, 300.0 * 145 / 352 + 36},   // only the width missing
        {300, 0, 180.0 * 145 / 300 + 36},   // only the height missing
        {Value(), Value(), 180.0 * 145 / 352 + 36},  // absent keys read as 0
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        Value entry = ad("c", "卡片", cases[i].width, cases[i].height);
        auto page = pageWithCards(Value::array({entry}));
        // The delegate method is asked directly, so the value is the page's own, before the layout
        // places it. It is not rounded here: the 229.33 of the first case becomes a frame 229 high
        // in the next test.
        auto size = page->collectionViewWaterfallSizeForItemAtIndexPath(*page->collectionView,
                                                                         static_cast<ui::WaterfallLayout&>(*page->collectionView->collectionViewLayout()),
                                                                         {0, 0});
        EXPECT_DOUBLE_EQ(size.width, 145) << i;
        EXPECT_NEAR(size.height, cases[i].expectedHeight, 1e-9) << i;
        // The size returned is also kept on the entry itself, and the two must stay equal.
        EXPECT_EQ(page->imagesArr[0]->itemSize, size) << i;
    }
}

// Each card goes under the column that ends highest. At 320 points A ends at 170 + 229 = 399 and B
// at 170 + 132 = 302, so C goes under B at 312 and ends at 422. Now the first column is the
// shorter one, and D goes there at 409.
TEST_F(BookCityRecommendVTest, CardsGoUnderTheShortestColumnOnPhonesAndTablets) {
    // One list of four cards: 300 × 400, 300 × 200, one without a size, 300 × 300.
    const Value entries = Value::array({ad("a", "A", 300, 400), ad("b", "B", 300, 200), ad("c", "C", 0, 0), ad("d", "D", 300, 300)});
    struct Case {
        const char* model;
        double width;
        std::vector<ui::Rect> cards;
        ui::Rect header, footer;
    };
    // Fractions are cut off: at 375 points the column is (375 − 30) / 2 = 172.5, used as 172, and
    // A's 265.33 becomes 265. On the iPad a size worked out for 216 is stretched to the 217
    // column: A is 324 × 217 / 216 = 325.5, shown as 325. The footer starts where the longest
    // column ends, with no gap: 409 + 181 = 590 at 320 points.
    const std::vector<Case> cases = {
        // Column 145, spacing 10, insets 5 / 15; header 320 × 0.5 + 10.
        {"iPhone", 320,
         {{5, 170, 145, 229}, {160, 170, 145, 132}, {160, 312, 145, 110}, {5, 409, 145, 181}},
         {0, 0, 320, 170}, {0, 590, 320, 30}},
        // Column 172, header 197.5.
        {"iPhone", 375,
         {{5, 197.5, 172, 265}, {187, 197.5, 172, 150}, {187, 357.5, 172, 123}, {5, 472.5, 172, 208}},
         {0, 0, 375, 197.5}, {0, 680.5, 375, 30}},
        // Three columns of 217 (cards sized for 216), spacing 30 and 20, insets 25 / 30; header 304.
        {"iPad", 768,
         {{25, 304, 217, 325}, {272, 304, 217, 180}, {519, 304, 217, 147}, {519, 471, 217, 253}},
         {0, 0, 768, 304}, {0, 724, 768, 60}},
    };
    for (const auto& c : cases) {
        // The model is a plain C string, so one side is made a std::string to compare the
        // characters and not the pointers.
        useDevice(c.model, c.width, c.model == std::string("iPad") ? 1024 : 568);
        auto page = pageWithCards(entries);
        auto& layout = *page->collectionView->collectionViewLayout();
        for (int i = 0; i < 4; ++i) {
            auto attributes = layout.layoutAttributesForItemAtIndexPath({0, i});
            // Asserted before use, since the attributes come as a pointer and the next line reads
            // the frame through it.
            ASSERT_TRUE(attributes) << c.width << " " << i;
            EXPECT_EQ(attributes->frame, c.cards[static_cast<std::size_t>(i)]) << c.width << " card " << i;
        }
        auto header = layout.layoutAttributesForSupplementaryViewOfKind(ui::elementKindSectionHeader, {0, 0});
        auto footer = layout.layoutAttributesForSupplementaryViewOfKind(ui::elementKindSectionFooter, {0, 0});
        ASSERT_TRUE(header && footer) << c.width;
        EXPECT_EQ(header->frame, c.header) << c.width;
        EXPECT_EQ(footer->frame, c.footer) << c.width;
    }
}

// A list with entries replaces both what is shown and what is stored. An empty or failed reply
// leaves the cached list in place on both sides, so an empty list from the server does not clear
// the page.
TEST_F(BookCityRecommendVTest, CachedListsShowFirstAndTheServerDecidesWhatStays) {
    enum class Reply { Ok, Empty, Failed };
    struct Case {
        bool cached;
        Reply reply;
        std::vector<std::string> banners, cards;  // shown and stored afterwards
        int networkErrors;
    };
    const std::vector<std::string> oldBanners = {"旧横幅"}, oldCards = {"旧卡片"};
    const std::vector<std::string> newBanners = {"新横幅一", "新横幅二"}, newCards = {"新卡片"};
    // Failures are reported differently by the two lists. Banners stay silent when a cache already
    // fills them, while the cards report the failure in either case, which makes 2 messages
    // without a cache and 1 with it.
    const std::vector<Case> cases = {
        {false, Reply::Ok, newBanners, newCards, 0},
        {false, Reply::Empty, {}, {}, 0},
        {false, Reply::Failed, {}, {}, 2},  // banners without a cache, and the cards
        {true, Reply::Ok, newBanners, newCards, 0},
        {true, Reply::Empty, oldBanners, oldCards, 0},
        {true, Reply::Failed, oldBanners, oldCards, 1},  // the cards only
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        // Both caches are emptied for each case, because a successful case stores its new lists
        // and the next case, which expects nothing, would otherwise show them. The banners have a
        // delete call; the cards are cleared by storing a null value.
        ComicCacheManager::deleteBookCityRecommendAD();
        ComicCacheManager::cachedBookCityRecommendDataInfo(Value());
        if (c.cached) {
            // Cached entries have to be in the archived form. A plain dictionary among the banners
            // makes the whole list unreadable, as the next test shows.
            ComicCacheManager::cachedBookCityRecommendAD(archived(Value::array({ad("1", "旧横幅")})));
            ComicCacheManager::cachedBookCityRecommendDataInfo(archived(Value::array({ad("2", "旧卡片")})));
        }
        switch (c.reply) {
            case Reply::Ok:
                scriptGroup("80", Value::array({ad("3", "新横幅一"), ad("4", "新横幅二")}));
                scriptGroup("81", Value::array({ad("5", "新卡片")}));
                break;
            case Reply::Empty:
                // An empty array is still a successful reply, so no network message is expected
                // for it, unlike the failed groups below.
                scriptGroup("80", Value::array());
                scriptGroup("81", Value::array());
                break;
            case Reply::Failed:
                failGroup("80");
                failGroup("81");
                break;
        }
        auto page = openPage();
        EXPECT_EQ(titles(page->slidesArray), c.banners) << i;
        // The header view holds its own list of banners, so it is checked apart from the page's:
        // updating only slidesArray would leave the old banners on screen.
        EXPECT_EQ(titles(page->customHeaderView->innerData()), c.banners) << i;
        EXPECT_EQ(titles(page->imagesArr), c.cards) << i;
        // Shows that the collection view was reloaded after imagesArr changed, and not merely that
        // the array is right.
        EXPECT_EQ(page->collectionView->numberOfItemsInSection(0), static_cast<int>(c.cards.size())) << i;
        EXPECT_EQ(cachedTitles(ComicCacheManager::cachedBookCityRecommendAD()), c.banners) << i;
        EXPECT_EQ(cachedTitles(ComicCacheManager::cachedBookCityRecommendDataInfo()), c.cards) << i;
        // Kept in a variable because begin and end below must come from the same container.
        const auto texts = hudTexts(page);
        EXPECT_EQ(std::count(texts.begin(), texts.end(), kNetworkError), c.networkErrors) << i;
        // Takes the page off the root view, so that the pages of the six cases do not pile up
        // there.
        page->removeFromSuperview();
    }
    // Platform "2" on a phone, with the two groups.
    const auto request = server.script().lastRequest(kAdPath);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->param("platformtype"), "2");
    // Six cases with one request each for this group: neither a cached list nor a failed reply
    // changes the number of requests.
    EXPECT_EQ(groupRequests("80"), 6);
    EXPECT_EQ(groupRequests("81"), 6);
}

TEST_F(BookCityRecommendVTest, ABannerCacheOfAnOlderFormatIsDeletedAndShowsNoBanner) {
    // Plain dictionaries next to a record: the list does not read back.
    Value mixed = archived(Value::array({ad("1", "记录")}));
    // One entry in the wrong form is enough to lose the list. The readable record beside it is not
    // shown either.
    mixed.push_back(ad("2", "字典"));
    ComicCacheManager::cachedBookCityRecommendAD(mixed);
    // Both groups fail so that nothing from the server can fill the banners or write the cache
    // again, and what is seen below comes from the cache handling alone.
    failGroup("80");
    failGroup("81");
    auto page = openPage();
    EXPECT_TRUE(page->slidesArray.empty());
    EXPECT_TRUE(page->customHeaderView->innerData().empty());
    EXPECT_FALSE(ComicCacheManager::cachedBookCityRecommendAD());
    // With nothing cached any more, the failed banners say so.
    const auto texts = hudTexts(page);
    // One message for the banners and one for the cards. A readable banner cache would have given
    // only 1, as in the cached and failed case above.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), kNetworkError), 2);
}

TEST_F(BookCityRecommendVTest, OnlyTheFirstNativeAdSlotOfEachListIsFilled) {
    // Has to be set before the page opens, since loading the lists is what leads to the ads being
    // asked for. Indexes count from 0, so 7 mod 5 = 2 picks the ad whose texts end in 2.
    scriptNativeAds(5, 7);  // 7 mod 5: the third ad
    scriptGroup("80", Value::array({ad("10", "横幅"), ad("11", "广告一", 750, 300, "gdt|001"), ad("12", "广告二", 750, 300, "gdt|001")}));
    scriptGroup("81", Value::array({ad("20", "卡片"), ad("21", "卡广告一", 300, 300, "gdt|001"), ad("22", "卡广告二", 300, 300, "gdt|001")}));
    auto page = openPage();
    // The ads are fetched after the lists have arrived, so openPage alone does not wait long
    // enough for the slots to be filled.
    settle();

    struct Expect {
        std::shared_ptr<AdvertiseItem> item;
        bool filled;
        std::string title;
    };
    const std::vector<Expect> expected = {
        {page->slidesArray.at(1), true, "描述2"}, {page->slidesArray.at(2), false, "广告二"},
        {page->imagesArr.at(1), true, "描述2"},   {page->imagesArr.at(2), false, "卡广告二"},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // A second slot in the same list is neither filled nor removed: it stays in its place with
        // the server's own title.
        EXPECT_EQ(expected[i].item->gdtAdItem != nullptr, expected[i].filled) << i;
        EXPECT_EQ(expected[i].item->title, expected[i].title) << i;
        if (expected[i].filled) {
            EXPECT_EQ(expected[i].item->name, "原生2") << i;
            EXPECT_EQ(expected[i].item->imageurl, testsupport::unreachableAddress("2.png")) << i;
        }
    }
    // Each list asked the book city's placement once.
    EXPECT_EQ(platform::NativeAdLoader::loadRequests().size(), 2u);
    EXPECT_EQ(page->customHeaderView->innerData().at(1)->title, "描述2");
    // The cell is read as well as the entry, since the ad arrives after the cards were first laid
    // out and the card has to be drawn again with the ad's text.
    auto card = std::dynamic_pointer_cast<WaterFallCell>(page->collectionView->cellForItemAtIndexPath({0, 1}));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->titleLable->text(), "描述2");

    // A tap on the filled card reports the click through the loader and logs it; nothing is pushed.
    const int clicks = requests("/comic/adclick_log");
    page->collectionViewDidSelectItemAtIndexPath(*page->collectionView, {0, 1});
    EXPECT_TRUE(waitForRequests("/comic/adclick_log", clicks + 1));
    // The log carries the id of the server's entry, 21. Filling a slot changes its title, name and
    // picture but must leave that id alone.
    EXPECT_EQ(server.script().lastRequest("/comic/adclick_log")->param("adpositionid"), "21");
    const auto reports = platform::NativeAdLoader::reports();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().kind, platform::NativeAdLoader::Report::Kind::Click);
    // The click has to be reported for the very ad record that filled this slot, not for another
    // one from the same answer.
    EXPECT_EQ(reports.back().record, page->imagesArr[1]->gdtAdItem);
    const auto events = platform::AnalyticsSDK::recordedEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().eventId, "adversiment_bookCity");
    EXPECT_EQ(events.back().label, "广点通");
    EXPECT_EQ(stackSize(), 1u);
}

TEST_F(BookCityRecommendVTest, SlotsKeepTheServersRecordWhenNoAdComes) {
    // An answer with no ads and an error text. It must be in place before openPage, which starts
    // the loading.
    platform::NativeAdLoader::setAnswer("", {{}, std::string("no fill")});
    scriptGroup("80", Value::array({ad("11", "广告一", 750, 300, "gdt|001"), ad("12", "横幅")}));
    scriptGroup("81", Value::array({ad("21", "卡广告", 300, 300, "gdt|001")}));
    auto page = openPage();
    settle();
    EXPECT_FALSE(page->slidesArray.at(0)->gdtAdItem);
    EXPECT_EQ(page->slidesArray.at(0)->title, "广告一");
    EXPECT_FALSE(page->imagesArr.at(0)->gdtAdItem);
    EXPECT_EQ(page->imagesArr.at(0)->title, "卡广告");
}

TEST_F(BookCityRecommendVTest, APullUpEndsWithNoMoreAndAsksForNothing) {
    scriptGroup("81", Value::array({ad("20", "卡片")}));
    auto page = openPage();
    // Created after the page has loaded, so that the two opening requests are not counted among
    // those caused by the pulls.
    testsupport::ScreenRequests sent(server.script(), {kAdPath});
    auto footer = page->collectionView->loadMoreFooter();
    ASSERT_TRUE(footer);
    for (int pull = 1; pull <= 2; ++pull) {
        // The handler runs within this call: the counter has already moved and the footer has
        // already stopped on the next lines, with no waiting in between. A footer left refreshing
        // would show here at once.
        footer->beginRefreshing();
        EXPECT_EQ(page->refreshNum, pull);
        EXPECT_FALSE(footer->isRefreshing());
    }
    EXPECT_EQ(sent.settledCount(), 0);
    const auto texts = hudTexts(page);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "没有更多了"), 2);
}

TEST_F(BookCityRecommendVTest, BadEntriesAreShownOrLeftOutWithoutHarm) {
    // Jump codes as text or unknown, a picture address that is no web address, sizes as text.
    scriptGroup("81", Value::array({ad("1", "文字码", 300, 300, "abc", "4"), ad("2", "未知码", "abc", Value(), "x", "九十"),
                                    Value{{"id", "3"}, {"title", "无图"}, {"imageurl", "file:///etc/passwd"}}}));
    // An "adlistjson" that is no JSON: no banner and no message.
    scriptGroupInfo("80", Value{{"adlistjson", "{not json"}});
    auto page = openPage();
    EXPECT_TRUE(page->slidesArray.empty());
    // A successful reply whose banner text cannot be parsed stays silent, unlike a failed request,
    // which reports a network error when no banners are cached.
    EXPECT_TRUE(hudTexts(page).empty());
    // Asserted because the lines below index three entries. The extra parentheses keep the commas
    // of the braced list inside one macro argument.
    ASSERT_EQ(titles(page->imagesArr), (std::vector<std::string>{"文字码", "未知码", "无图"}));
    EXPECT_EQ(page->imagesArr[0]->targetmethod, 4);
    for (int i = 0; i < 3; ++i) {
        auto card = std::dynamic_pointer_cast<WaterFallCell>(page->collectionView->cellForItemAtIndexPath({0, i}));
        ASSERT_TRUE(card) << i;
        // Even a card whose sizes are text or absent must give its picture some height, or the
        // card would shrink to its caption.
        EXPECT_GT(card->imageView->frame().size.height, 0) << i;
        // Taps follow the jump codes; unknown ones open nothing.
        page->collectionViewDidSelectItemAtIndexPath(*page->collectionView, {0, i});
    }
    settle();
    // Only the root is left on the stack after all three taps, the one on the entry whose code was
    // read as 4 included.
    EXPECT_EQ(stackSize(), 1u);
}

}  // namespace
}  // namespace bookcitytest
