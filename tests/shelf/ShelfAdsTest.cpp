// The collection's advertisements: which entries show, native ads in their slots, removal for the
// day, taps and the click log, and answers that are not what they should be.
#include <gtest/gtest.h>

#include "core/store/ComicCacheManager.h"
#include "core/util/SettingsKeys.h"
#include "core/util/StringUtil.h"
#include "core/util/Tool.h"
#include "frame/GDTAdManager.h"
#include "library/shelf/BookShelfStyleCellItemView.h"
#include "tests/shelf/ShelfFixture.h"

namespace shelftest {
namespace {

// Opens the shelf against a scripted server and checks which advertisements get into the
// collection's list. An entry built here goes through scriptAds() into the answer of
// /comic/getproad; the list controller merges that answer with the comics into dataInfoArray,
// which rowOfAd() and nativeTitles() read. Entries whose argument is "gdt|001" are slots that show
// nothing until native records arrive, while "1" makes an entry of the shelf's own. Answers,
// native records and random draws are therefore set before openShelf().
Value ad(long long id, const std::string& argument, const std::string& endtime = "2026-12-31 23:59:59") {
    Value entry{{"id", id},           {"title", "广告" + std::to_string(id)}, {"imageurl", ""}, {"targetmethod", 4},
                {"targetargument", argument}, {"cornermark", "推广"},     {"description", "描述"}};
    // An empty end time leaves the key out of the entry instead of sending empty text, which gives
    // the end-time test an entry that states no end at all.
    if (!endtime.empty()) entry["endtime"] = endtime;
    return entry;
}

class ShelfAdsTest : public ShelfFixture {
protected:
    void SetUp() override {
        ShelfFixture::SetUp();
        GDTAdManager::setRandomSourceForTesting({});
    }
    // The random source is static, and the native slot test installs a lambda that refers to its
    // own local vector. Clearing it first means that nothing in the base class's teardown can draw
    // through it once that vector is gone.
    void TearDown() override {
        GDTAdManager::setRandomSourceForTesting({});
        ShelfFixture::TearDown();
    }

    // dump() puts the list into the answer as text; the same list nested as a JSON array shows no
    // advertisement, as the test of bad answers checks.
    void scriptAds(const Value& list) { scriptInfo("/comic/getproad", Value{{"adlistjson", list.dump()}}); }
    // Each title ends in its position, so a title read back from a row tells which index its slot
    // used: 原生2 is the third record.
    static void nativeAds(int count) {
        platform::NativeAdLoader::Answer answer;
        for (int i = 0; i < count; ++i)
            answer.ads.push_back(Value{{"title", "原生" + std::to_string(i)}, {"desc", "说明"}, {"icon", ""}, {"img", ""}});
        platform::NativeAdLoader::setAnswer("", answer);
    }
    // The collection shown with its advertisements merged.
    void openWithAds() {
        shelve(kComicA, true, true);
        openShelf();
        ASSERT_TRUE(waitForRequests("/comic/getproad", 1));
        settle();
    }
    std::vector<std::string> nativeTitles() const {
        std::vector<std::string> titles;
        for (const auto& item : lists()->dataInfoArray)
            if (item->itemType == BookShelfBookItem::kTypeNativeAd) titles.push_back(item->bigbookName);
        return titles;
    }
    // The index counts every row, comics too, and -1 means not shown. Check for -1 before casting
    // to size_t, which would turn it into a huge index.
    long rowOfAd(long long adId) const {
        const auto& items = lists()->dataInfoArray;
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i]->isAdvertisement() && items[i]->adId == adId) return static_cast<long>(i);
        return -1;
    }
    void reload() {
        shelf->viewWillAppear(false);
        settle();
    }
};

TEST_F(ShelfAdsTest, TheShelfGroupShowsItsLiveEntriesAboveTheComicsButNeverExpiredOrSecondNetworkOnes) {
    openWithAds();
    const auto request = server.script().lastRequest("/comic/getproad");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->query.at("adgroupid"), "52");
    EXPECT_EQ(request->query.at("maxtargetmethod"), "99");
    // The stand-in's group: two own entries, a native slot, a second-network slot, an expired one.
    const auto ids = shownAdIds();
    // A native slot counts here once it is filled, as the next test shows; this one is still empty
    // and gives no id.
    EXPECT_EQ(ids, (std::vector<long long>{5201, 5202}));
    EXPECT_EQ(shownIds().back(), kComicA);
    EXPECT_EQ(lists()->dataInfoArray.front()->ADItem->identifer, "5201");
    tapSegment(shelf->histroyBtn);
    EXPECT_TRUE(shownAdIds().empty());
    // Back on the collection the held list is merged again, without asking the server.
    tapSegment(shelf->collectBtn);
    EXPECT_EQ(shownAdIds().size(), 2u);
    EXPECT_EQ(requests("/comic/getproad"), 1);
}

TEST_F(ShelfAdsTest, NativeSlotsFillOnlyOnceNativeAdsArriveAndShareTheStoredIndexBetweenDraws) {
    scriptAds(Value::array({ad(1, "gdt|001"), ad(2, "1"), ad(3, "gdt|001")}));
    std::vector<std::uint32_t> draws = {2, 1};
    // Hands out 2, then 1, then 0 from there on, so an extra or early draw would change the titles
    // expected below.
    GDTAdManager::setRandomSourceForTesting([&] {
        const auto next = draws.empty() ? 0u : draws.front();
        if (!draws.empty()) draws.erase(draws.begin());
        return next;
    });
    nativeAds(3);
    shelve(kComicA, true, false);
    openShelf();
    ASSERT_TRUE(waitForRequests("/comic/getproad", 1));
    // The first merge came before the native ads: only the own advertisement; the delivery merges
    // again with the stored index 0 for both slots.
    ASSERT_TRUE(runUntil([&] { return nativeTitles().size() == 2; }, 5));
    EXPECT_EQ(nativeTitles(), (std::vector<std::string>{"原生0", "原生0"}));
    EXPECT_EQ(shownAdIds(), (std::vector<long long>{1, 2, 3}));
    // The tenth merge after the first draws for every slot, and keeps the last index drawn.
    while (CollectionAndHistoryVC::mergeCounter() < 9) lists()->loadAdDataWithArray(lists()->originAdDataArray);
    // The loop stops with the counter at 9, so this merge is the one that draws: 2 for the first
    // slot, 1 for the second. Had an earlier merge drawn, those values would be used up and the
    // titles would differ.
    lists()->loadAdDataWithArray(lists()->originAdDataArray);
    EXPECT_EQ(nativeTitles(), (std::vector<std::string>{"原生2", "原生1"}));
    EXPECT_EQ(CollectionAndHistoryVC::storedNativeAdIndex(), 1);
    // A later, shorter delivery: the stored index is brought inside it.
    lists()->gdtManager->nativeAdSuccessToLoad({std::make_shared<platform::NativeAdRecord>(Value{{"title", "新"}})});
    EXPECT_EQ(nativeTitles(), (std::vector<std::string>{"新", "新"}));
    EXPECT_EQ(lists()->dataInfoArray.front()->nativeAd, lists()->gdtManager->nativeAd);
}

TEST_F(ShelfAdsTest, ARemovedAdvertisementStaysHiddenForTheDayAndReturnsTheNextDay) {
    openWithAds();
    const long row = rowOfAd(5202);
    ASSERT_GE(row, 0);
    lists()->deleteBookWithItem(lists()->dataInfoArray.at(static_cast<std::size_t>(row)), row);
    EXPECT_EQ(alertMessage(), "您确定要把《" + lists()->dataInfoArray.at(static_cast<std::size_t>(row))->bigbookName + "》从收藏中移除吗？");
    // The call above only raises the question; the entry leaves the list once button 1 confirms.
    answer(1);
    EXPECT_EQ(rowOfAd(5202), -1);
    bool logged = false;
    for (const auto& event : platform::AnalyticsSDK::recordedEvents())
        if (event.eventId == "bookshelf_delete_ad" && event.attributes.count("adid") && event.attributes.at("adid") == "5202")
            logged = true;
    EXPECT_TRUE(logged);
    auto hidden = ComicCacheManager::cachedADEndTime();
    ASSERT_TRUE(hidden && hidden->is_object());
    // The record maps the entry's id, as text, to the date text of its removal; it hides the entry
    // until the clock has moved on a day.
    EXPECT_EQ((*hidden)["5202"], StringUtil::getStringWithDate(platform::Clock::now()));
    EXPECT_EQ(requests("/comic/bigbookcollectadd"), 0);

    reload();
    EXPECT_EQ(rowOfAd(5202), -1);
    EXPECT_GE(rowOfAd(5201), 0);
    platform::Clock::advanceManual(24 * 3600);
    reload();
    EXPECT_GE(rowOfAd(5202), 0);
}

TEST_F(ShelfAdsTest, ALongPressOnTheSecondAdvertisementOfAGridRowRemovesThatOne) {
    EXPECT_TRUE(Tool::setUserDefaultsWithKey(kUserDefaultsKey_BookShelfModeCover, true));
    openWithAds();
    window->layoutIfNeeded();
    auto cell = cellAt<BookShelfStyleCell>(0);
    ASSERT_TRUE(cell);
    auto second = cell->itemView(1);
    ASSERT_EQ(cell->items().at(1)->adId, 5202);
    // A null target view gives window coordinates, which longPress() takes. The layout pass above
    // has to come first so that the cover has its final frame.
    const auto frame = second->convertRectToView(second->bounds(), nullptr);
    window->longPress({frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2}, 0.8);
    // The delete block gets the row's tag as its index, the same for both covers, so the cover
    // pressed has to tell which entry is meant.
    EXPECT_NE(alertMessage().find(cell->items().at(1)->bigbookName), std::string::npos);
    answer(1);
    EXPECT_EQ(rowOfAd(5202), -1);
    EXPECT_EQ(rowOfAd(5201), 0);
}

TEST_F(ShelfAdsTest, TappingANativeAdvertisementRowLogsTheClickWithItsIdAndOpensIt) {
    scriptAds(Value::array({ad(5310, "gdt|001"), ad(5311, "1")}));
    nativeAds(1);
    shelve(kComicA, true, false);
    openShelf();
    // Until the slot is filled, row 0 is the shelf's own entry 5311, and the tap would log that id
    // instead.
    ASSERT_TRUE(runUntil([&] { return nativeTitles().size() == 1; }, 5));
    lists()->tableViewDidSelectRowAtIndexPath(table(), ui::IndexPath::forRow(0, 0));
    ASSERT_TRUE(waitForRequests("/comic/adclick_log", 1));
    EXPECT_EQ(server.script().lastRequest("/comic/adclick_log")->query.at("adpositionid"), "5310");
    bool clicked = false;
    for (const auto& report : platform::NativeAdLoader::reports())
        if (report.kind == platform::NativeAdLoader::Report::Kind::Click) clicked = true;
    EXPECT_TRUE(clicked);
    bool counted = false;
    for (const auto& event : platform::AnalyticsSDK::recordedEvents())
        if (event.eventId == "adversiment_bookShelf" && event.label == "广点通") counted = true;
    EXPECT_TRUE(counted);
}

TEST_F(ShelfAdsTest, AnswersThatAreNotAListOfAdvertisementsShowNone) {
    const Value answers[] = {
        Value{{"adlistjson", 5}},
        Value{{"adlistjson", "not json"}},
        Value{{"adlistjson", "{\"id\": 1}"}},
        Value{{"adlistjson", Value::array({ad(1, "1")})}},  // a list, but not as text
        Value{{"adlistjson", "[]"}},
        Value{{"other", 1}},
        // A list 100,000 levels deep (200 KB): refused whole, never copied level by level.
        Value{{"adlistjson", std::string(100000, '[') + std::string(100000, ']')}},
    };
    shelve(kComicA, true, false);
    for (const auto& answerInfo : answers) {
        scriptInfo("/comic/getproad", answerInfo);
        // Requests add up over the cases, and each case makes two, one on opening and one on
        // reload, so both waits count from here.
        const int before = requests("/comic/getproad");
        openShelf();
        ASSERT_TRUE(waitForRequests("/comic/getproad", before + 1)) << answerInfo.dump();
        settle();
        EXPECT_TRUE(shownAdIds().empty()) << answerInfo.dump();
        EXPECT_EQ(shownIds(), std::vector<long long>{kComicA}) << answerInfo.dump();
        // Nothing held: the next rebuild asks again.
        reload();
        EXPECT_TRUE(waitForRequests("/comic/getproad", before + 2)) << answerInfo.dump();
        nav->popToRootViewControllerAnimated(false);
        advance(0.5);
    }
}

TEST_F(ShelfAdsTest, AnUnreadableEndTimeKeepsItsAdvertisementAndAHiddenRecordThatIsNoDictionaryCountsAsEmpty) {
    // Entry 1 has text that is no date, 2 has no end time, 3 has ended and 4 still runs, so only 3
    // drops out.
    scriptAds(Value::array({ad(1, "1", "soon"), ad(2, "1", ""), ad(3, "1", "2026-03-14 15:00:00"), ad(4, "1")}));
    EXPECT_TRUE(ComicCacheManager::cacheBookShelfADEndTimeInfo(Value::array({"4"})));
    openWithAds();
    // The third ended minutes before the manual clock's start.
    EXPECT_EQ(shownAdIds(), (std::vector<long long>{1, 2, 4}));
    // Now the record is a dictionary: 4 was removed today and goes, while the 7 stored under 1 is
    // no date text and hides nothing.
    EXPECT_TRUE(ComicCacheManager::cacheBookShelfADEndTimeInfo(Value{{"4", StringUtil::getStringWithDate(platform::Clock::now())}, {"1", 7}}));
    reload();
    EXPECT_EQ(shownAdIds(), (std::vector<long long>{1, 2}));
}

}  // namespace
}  // namespace shelftest
