// Where the chapter list comes from, which comics are strip comics, the page counts and sizes the
// manager fixes, and the page models it makes.
#include "core/store/CacheManager.h"
#include "core/store/DBOperator_read_history.h"
#include "tests/reader/ReaderStateFixture.h"

namespace readertest {
namespace {

using ChapterListTest = ReaderStateTest;

std::vector<std::string> listedIds() {
    std::vector<std::string> ids;
    for (const auto& part : manager().bookInfo().bookPartList) ids.push_back(part->part_id.value_or("?"));
    return ids;
}

TEST_F(ChapterListTest, TheListsSourcePerNetworkCachedReplyAndDownloads) {
    struct Case {
        bool network, cached, downloads;
        std::vector<std::string> ids;
    };
    const std::vector<std::string> cachedIds = {"1004", "1003", "1002", "1001"};
    const std::vector<std::string> downloadedIds = {"1003", "1001"};
    const std::vector<Case> cases = {
        {true, true, true, cachedIds},   {true, true, false, cachedIds},   {true, false, true, downloadedIds},
        {true, false, false, {}},        {false, true, true, downloadedIds}, {false, true, false, cachedIds},
        {false, false, true, downloadedIds}, {false, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "network " << c.network << " cached " << c.cached << " downloads "
                                        << c.downloads);
        ComicCacheManager::cacheBookPartsListInfo(Value(), kBookText);
        EXPECT_TRUE(DBOperator_part_download_table::deleteDownloadedChapters({{kBook, 1001}}));
        EXPECT_TRUE(DBOperator_part_download_table::deleteDownloadedChapters({{kBook, 1003}}));
        if (c.cached) cacheChapterList(4);
        if (c.downloads) {
            markDownloaded(1, 3);
            markDownloaded(3, 2);
        }
        platform::StatusBar::setNetworkType(c.network ? 5 : 0);
        openReading(1, 1, delegate);
        EXPECT_EQ(listedIds(), c.ids);
        EXPECT_EQ(manager().readerSetup().netType, c.network ? 5 : 0);
    }
}

TEST_F(ChapterListTest, StripComicsAreThoseWhoseCachedListSaysSizeType4) {
    const std::vector<std::pair<Value, bool>> cases = {
        {Value(), false}, {Value(4), true}, {Value("4"), true}, {Value(3), false}, {Value("strip"), false},
    };
    for (const auto& [sizetype, strip] : cases) {
        cacheChapterList(2, sizetype);
        openReading(1, 1, delegate);
        EXPECT_EQ(manager().readerSetup().isBarComic, strip) << sizetype.dump();
    }
    ComicCacheManager::cacheBookPartsListInfo(Value(), kBookText);
    openReading(1, 1, delegate);
    EXPECT_FALSE(manager().readerSetup().isBarComic);
}

// That a comic is read as a strip is not a copy of the server's answer: clearing the online cache
// keeps it, for the downloaded chapters read offline as for a start online before the list came
// again. A chapter list stored as dropped drops it with the list.
TEST_F(ChapterListTest, AStripComicStaysOneWhenTheOnlineCacheIsCleared) {
    for (const bool network : {false, true}) {
        SCOPED_TRACE(network ? "online" : "offline");
        cacheChapterList(2, Value(4));
        markDownloaded(1, 3);
        ASSERT_TRUE(CacheManager::deleteAllCache());
        platform::StatusBar::setNetworkType(network ? 5 : 0);
        openReading(1, 1, delegate);
        EXPECT_TRUE(manager().readerSetup().isBarComic);
    }
    ComicCacheManager::cacheBookPartsListInfo(Value(), kBookText);
    openReading(1, 1, delegate);
    EXPECT_FALSE(manager().readerSetup().isBarComic);
}

TEST_F(ChapterListTest, PageCountsSizesAndTheLocalFlag) {
    Value list = Value::array();
    list.push_back(chapterEntry(5, 0, 12.5));   // nothing known: 1 page, reading not purely local
    list.push_back(chapterEntry(4, 20, 0));     // page list of 18 cached; no size: 20 MB
    list.push_back(chapterEntry(3, 20, -3));    // downloaded without page rows: 1 page
    list.push_back(chapterEntry(2, 20, 30));    // downloaded with 7 pages
    list.push_back(chapterEntry(1, 9, 2));      // listed count kept
    ComicCacheManager::cacheBookPartsListInfo(Value{{"bookPartList", list}}, kBookText);
    cachePageList(4, 18);
    markDownloaded(3, 0);
    markDownloaded(2, 7);
    openReading(1, 1, delegate);
    const auto& parts = manager().bookInfo().bookPartList;
    ASSERT_EQ(parts.size(), 5u);
    const std::vector<long long> pages = {1, 18, 1, 7, 9};
    const std::vector<float> sizes = {12.5f, 20.0f, 20.0f, 30.0f, 2.0f};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(parts[i]->totalpage, pages[i]) << i;
        EXPECT_FLOAT_EQ(parts[i]->partsize, sizes[i]) << i;
    }
    EXPECT_EQ(manager().bookInfo().sumTotalPages, 36);
    EXPECT_FALSE(manager().bookInfo().isPureLocalReader());

    // Once every chapter is downloaded or has its list, the reading is purely local.
    cachePageList(5, 3);
    cachePageList(1, 9);
    manager().collectBookPagesInfo();
    EXPECT_TRUE(manager().bookInfo().isPureLocalReader());
    EXPECT_EQ(manager().bookInfo().sumTotalPages, 38);
}

// A comic of 10,000 chapters: each count read from a page list of any length (the lengths where
// its stored form changes width among them), an empty list or a value that is no list leaving the
// listed count, downloads counting their page rows.
TEST_F(ChapterListTest, PageCountsOfAComicOfTenThousandChapters) {
    cacheChapterList(10000);
    const std::vector<long long> lengths = {0, 1, 23, 24, 255, 256, 2000};
    for (std::size_t i = 0; i < lengths.size(); ++i) cachePageList(static_cast<long long>(i) + 1, lengths[i]);
    ComicCacheManager::cacheBookPartImageUrls(Value{{"imgurl", pageAddress("1.jpg")}}, kBookText, partIdOf(8));
    markDownloaded(9, 0);
    markDownloaded(10, 3);
    openReading(1, 1, delegate);
    const auto& parts = manager().bookInfo().bookPartList;
    ASSERT_EQ(parts.size(), 10000u);
    const std::vector<long long> expected = {20, 1, 23, 24, 255, 256, 2000, 20, 1, 3, 20};
    for (std::size_t n = 1; n <= expected.size(); ++n) EXPECT_EQ(parts[parts.size() - n]->totalpage, expected[n - 1]) << n;
    EXPECT_EQ(manager().bookInfo().sumTotalPages, 2603 + 9990 * 20);
    EXPECT_FALSE(manager().bookInfo().isPureLocalReader());
    // The page models of the long chapter reach its last entry.
    const IndexPath last{static_cast<int>(manager().indexPathSectionWithBookPart(*parts[parts.size() - 7])), 1999};
    EXPECT_EQ(manager().getModelWithIndexPath(last).imgurl, pageAddress("7-2000.jpg"));
}

TEST_F(ChapterListTest, PageModelsCarryExactlyOneSource) {
    cacheChapterList(3);
    markDownloaded(3, 2);  // downloaded, 2 files, listed as 20 pages until counted
    cachePageList(2, 4);   // a page list of 4
    openReading(1, 1, delegate);
    auto& m = manager();
    // Page counts: chapter 3 → 2, chapter 2 → 4, chapter 1 → 20 (its list has not arrived).
    m.bookInfo().bookPartList[0]->totalpage = 3;  // a count the screen has not corrected yet
    struct Case {
        int section, item;
        bool local;
        std::optional<std::string> file, image, error;
        long long page;
    };
    const std::vector<Case> cases = {
        {2, 0, true, "0", std::nullopt, std::nullopt, 1},
        {2, 1, true, "1", std::nullopt, std::nullopt, 2},
        {2, 2, true, std::nullopt, std::nullopt, BookReaderCellModel::kLocalDataError, 3},
        {1, 3, false, std::nullopt, pageAddress("2-4.jpg"), std::nullopt, 4},
        {1, 4, false, std::nullopt, std::nullopt, BookReaderCellModel::kWaitingForList, 5},
        {0, 0, false, std::nullopt, std::nullopt, BookReaderCellModel::kWaitingForList, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.section << "/" << c.item);
        const auto model = m.getModelWithIndexPath(IndexPath{c.section, c.item});
        EXPECT_EQ(model.isLocalRequest(), c.local);
        EXPECT_EQ(model.localPageFileName, c.file);
        EXPECT_EQ(model.imgurl, c.image);
        EXPECT_EQ(model.referer.has_value(), c.image.has_value());
        EXPECT_EQ(model.errorDescription, c.error);
        EXPECT_EQ(model.pageNum, c.page);
        EXPECT_EQ(model.partId, m.bookPartWithIndexPathSection(c.section)->part_id);
        EXPECT_TRUE(model.partName);
    }
    // A downloaded chapter without a cached page list has no bullet-comment page entry.
    EXPECT_FALSE(m.getDanmuInfoWithIndxPath(IndexPath{2, 0}));
    EXPECT_FALSE(m.getDanmuInfoWithIndxPath(IndexPath{1, 4}));
    EXPECT_TRUE(m.getDanmuInfoWithIndxPath(IndexPath{1, 3}));
}

// A cached page list can be anything the cache holds: only a non-empty array counts as the
// chapter's list, and an entry that is no page gives a model without a picture and no
// bullet-comment entry, never a crash.
TEST_F(ChapterListTest, CachedPageListsThatAreNoPagesCountNothingAndNameNoPicture) {
    struct Case {
        const char* what;
        Value cached;
        long long pages;          // the chapter's count after loading (the chapter list says 20)
        bool waiting;             // its first page waits for a list
        bool danmu;               // its first page has a bullet-comment entry
    };
    const std::vector<Case> cases = {
        {"a text", Value("x"), 20, true, false},
        {"a dictionary", Value{{"imgurl", pageAddress("a.jpg")}}, 20, true, false},
        {"an empty list", Value::array(), 20, true, false},
        {"entries that are no pages", Value::array({5, "a"}), 2, false, false},
        {"a page without imgurl", Value::array({Value{{"referer", "r"}, {"pageid", "p"}}}), 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cacheChapterList(2);
        cachePageList(1, 20);
        ComicCacheManager::cacheBookPartImageUrls(c.cached, kBookText, partIdOf(2));
        openReading(1, 1, delegate);
        auto& m = manager();
        const auto part = m.bookInfo().bookPartList.front();
        EXPECT_EQ(part->totalpage, c.pages);
        EXPECT_EQ(m.bookInfo().isPureLocalReader(), !c.waiting);
        const IndexPath first{static_cast<int>(m.indexPathSectionWithBookPart(*part)), 0};
        const auto model = m.getModelWithIndexPath(first);
        EXPECT_FALSE(model.isLocalRequest());
        EXPECT_FALSE(model.imgurl);
        EXPECT_EQ(model.errorDescription.has_value(), c.waiting);
        const auto danmu = m.getDanmuInfoWithIndxPath(first);
        EXPECT_EQ(danmu.has_value(), c.danmu);
        if (danmu) {
            EXPECT_TRUE(danmu->is_object());
        }
        m.quitBookReader();
    }
}

TEST_F(ChapterListTest, NonDecimalIdsNameNoRowsAndBadListsGiveNoChapters) {
    // A list reply that is not a list, and entries that are not chapters.
    ComicCacheManager::cacheBookPartsListInfo(Value{{"bookPartList", "none"}}, kBookText);
    openReading(1, 1, delegate);
    EXPECT_TRUE(manager().bookInfo().bookPartList.empty());
    manager().changToIndexPath(IndexPath{0, 0});

    // A station book id that is not decimal reads no download rows and writes no history.
    cacheChapterList(2);
    ComicCacheManager::cacheBookPartsListInfo(Value{{"bookPartList", Value::array({chapterEntry(1)})}}, "12a");
    openReading(1, 1, delegate);
    manager().bookInfo().currentBookId = "12a";
    manager().refreshManager();
    ASSERT_EQ(manager().bookInfo().bookPartList.size(), 1u);
    EXPECT_FALSE(manager().getModelWithIndexPath(IndexPath{0, 0}).isLocalRequest());
    manager().changToIndexPath(IndexPath{0, 0});
    manager().quitBookReader();
    manager().drainHistoryWrites();
    EXPECT_FALSE(DBOperator_read_history::isReadHistoryExistWithBookId(12));
}


// A chapter the station's own list lacks is taken in and asked for; only once the station answers
// that it has no pages does the reading name a listed chapter to go on with: the one of its number
// listed again, else the nearest by number (the older of two as near), the first for a chapter
// without a number. A listed chapter, a list of downloads standing in offline, or no answer yet
// names none. A station whose own list now lists nothing judges the downloads standing in for it.
TEST_F(ChapterListTest, AChapterTheStationWithdrewGivesWayToTheNearestListedOne) {
    Value list = Value::array();
    for (long long n : {10, 8, 6, 1}) list.push_back(chapterEntry(n));
    struct Case {
        long long opened;
        bool network, answeredEmpty;
        long long expected;  // the listed chapter's number, 0 for none
        bool listNowEmpty = false;  // the station's own list lists nothing now; 第1话 downloaded
    };
    const Case cases[] = {
        {9, true, false, 0}, {9, true, true, 8},  {7, true, true, 6},  {12, true, true, 10},
        {0, true, true, 1},  {8, true, true, 0},  {9, false, true, 0}, {9, true, true, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "opened " << c.opened << " network " << c.network << " answered empty "
                                        << c.answeredEmpty << " list now empty " << c.listNowEmpty);
        ComicCacheManager::cacheBookPartsListInfo(Value{{"bookPartList", c.listNowEmpty ? Value::array() : list}}, kBookText);
        EXPECT_TRUE(DBOperator_part_download_table::deleteDownloadedChapters({{kBook, 1001}}));
        if (!c.network || c.listNowEmpty) markDownloaded(1, 3);
        platform::StatusBar::setNetworkType(c.network ? 5 : 0);
        openReading(c.opened, 1, delegate);
        BookPart opened = BookPart::initWithDictionay(chapterEntry(c.opened));
        if (c.answeredEmpty) manager().pageListAnsweredEmpty(opened);
        const auto listed = manager().listedChapterInPlaceOf(opened);
        EXPECT_EQ(listed ? listed->partnumber : 0, c.expected);
    }
    EXPECT_TRUE(DBOperator_part_download_table::deleteDownloadedChapters({{kBook, 1001}}));
}

}  // namespace
}  // namespace readertest
