// The station a reading goes through when the one it was opened at no longer offers the comic
// anything: gone from the comic's stations (with its list not cached, still cached or cached empty),
// or listing no chapters now; online and offline. What opens is the chapter of the comic's station
// that stands in its place, where one offers it; the opened chapter downloaded at its own station
// stays there; with no station to go to, nothing of a gone station's list is shown.
#include <optional>
#include <string>
#include <vector>

#include "core/store/BigBook.h"
#include "core/store/DB.h"
#include "core/store/DBOperator_bigbook_info.h"
#include "core/store/DBOperator_bigbook_readpart.h"
#include "core/store/DBOperator_bigbook_source_info.h"
#include "core/store/DBOperator_read_history.h"
#include "reader/state/ChapterInPlace.h"
#include "tests/reader/ReaderStateFixture.h"

namespace readertest {
namespace station_read {

constexpr long long kComic = 10001;
// The station opened (kBook) and two other stations of the comic.
constexpr long long kOther = 300001;
constexpr long long kThird = 400001;

// Chapter ids of the other stations: station * 10 + number, apart from kBook's 1000 + number.
std::string otherPartId(long long station, long long number) { return std::to_string(station * 10 + number); }

void cacheList(long long station, const std::vector<long long>& numbers) {
    Value list = Value::array();
    for (long long n : numbers) {
        Value entry = chapterEntry(n);
        entry["part_id"] = station == kBook ? 1000 + n : station * 10 + n;
        list.push_back(entry);
    }
    ComicCacheManager::cacheBookPartsListInfo(Value{{"bookPartList", list}, {"partVersion", "1"}}, std::to_string(station));
}

void markFinished(long long station, long long number) {
    ASSERT_TRUE(DB::instance().executeUpdate(
        "insert into part_download_table(book_id, part_id, part_number, status, total_page, name) values(?, ?, ?, 6, 12, ?)",
        {station, station * 10 + number, number, "第" + std::to_string(number) + "话"}));
}

// The comic's stations as its page last had them answered, and the one its page shows.
void stationsAre(const std::vector<long long>& stations, long long shown = 0) {
    BigBook comic;
    comic.bigbook_id = kComic;
    comic.read_bookid = shown;
    ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookInfo(comic));
    Value answer = Value::array();
    for (long long station : stations) answer.push_back(Value{{"book_id", station}, {"source_name", "站"}});
    ASSERT_TRUE(DBOperator_bigbook_source_info::tryUpdateBigBookSourceInfo(answer, kComic));
}

struct Form {
    const char* what;
    std::vector<long long> comicStations;  // as last answered; empty: never answered
    long long shown = 0;                   // the station the comic's page shows (read_bookid)
    std::optional<std::vector<long long>> openedStationList;  // kBook's cached list (nothing: none)
    std::vector<long long> otherList;      // kOther's cached list (empty: none cached)
    std::vector<long long> thirdList;      // kThird's cached list (empty: none cached)
    bool network = true;
    bool openedDownloaded = false;         // chapter 8 downloaded at kBook
    long long otherDownloaded = 0;         // a chapter downloaded at kOther
    // What opens.
    long long station;
    long long chapter;  // 0: nothing (an empty list)
    long long page;
};

class StationReadTest : public ReaderStateTest {};

// Chapter 8 of kBook opened at page 5.
TEST_F(StationReadTest, AStationThatOffersNothingNowLeavesTheReadingToOneThatOffersItsChapter) {
    const std::vector<Form> forms = {
        {"the station still the comic's", {kBook, kOther}, 0, std::vector<long long>{9, 8, 1}, {10, 8}, {}, true, false,
         0, kBook, 8, 5},
        {"the comic's stations never answered", {}, 0, std::nullopt, {10, 8}, {}, true, false, 0, kBook, 0, 0},
        {"gone, its list not cached: the same number", {kOther}, 0, std::nullopt, {10, 8, 6, 1}, {}, true, false, 0,
         kOther, 8, 5},
        {"gone: the nearest, the older of two as near", {kOther}, 0, std::nullopt, {10, 9, 7, 1}, {}, true, false, 0,
         kOther, 7, 1},
        {"gone, its list still cached", {kOther}, 0, std::vector<long long>{9, 8, 1}, {10, 6}, {}, true, false, 0,
         kOther, 6, 1},
        {"gone, its list cached empty", {kOther}, 0, std::vector<long long>{}, {10, 8}, {}, true, false, 0, kOther, 8, 5},
        {"listed, its list now empty", {kBook, kOther}, 0, std::vector<long long>{}, {10, 8}, {}, true, false, 0, kOther,
         8, 5},
        {"listed, its list now empty, offline", {kBook, kOther}, 0, std::vector<long long>{}, {10, 8}, {}, false, false,
         0, kOther, 8, 5},
        {"gone: the station the comic's page shows first", {kOther, kThird}, kThird, std::nullopt, {8}, {9, 8}, true,
         false, 0, kThird, 8, 5},
        {"gone: the first other station that lists chapters", {kOther, kThird}, 0, std::nullopt, {}, {12}, true, false,
         0, kThird, 12, 1},
        {"gone, offline: the other station's downloads", {kOther}, 0, std::nullopt, {10, 8, 6}, {}, false, false, 6,
         kOther, 6, 1},
        {"gone, offline, nothing downloaded: its cached list", {kOther}, 0, std::nullopt, {10, 8}, {}, false, false, 0,
         kOther, 8, 5},
        {"gone, the chapter downloaded at its station", {kOther}, 0, std::vector<long long>{9, 8, 1}, {10, 8}, {}, true,
         true, 0, kBook, 8, 5},
        {"gone, no station offers anything", {kOther}, 0, std::vector<long long>{9, 8, 1}, {}, {}, true, false, 0, kBook,
         0, 0},
    };
    for (const Form& f : forms) {
        SCOPED_TRACE(f.what);
        manager().resetForTesting();
        for (long long station : {kBook, kOther, kThird}) {
            ComicCacheManager::cacheBookPartsListInfo(Value(), std::to_string(station));
            ASSERT_TRUE(DB::instance().executeUpdate("delete from part_download_table where book_id=?", {station}));
        }
        ASSERT_TRUE(DB::instance().executeUpdate("delete from bigbook_source_info", {}));
        ASSERT_TRUE(DB::instance().executeUpdate("delete from bigbook_info", {}));
        if (!f.comicStations.empty()) stationsAre(f.comicStations, f.shown);
        if (f.openedStationList) cacheList(kBook, *f.openedStationList);
        if (!f.otherList.empty()) cacheList(kOther, f.otherList);
        if (!f.thirdList.empty()) cacheList(kThird, f.thirdList);
        if (f.openedDownloaded) markDownloaded(8, 12);
        if (f.otherDownloaded) markFinished(kOther, f.otherDownloaded);
        platform::StatusBar::setNetworkType(f.network ? 5 : 0);

        openReading(8, 5, delegate);
        const auto& info = manager().bookInfo();
        EXPECT_EQ(info.currentBookId, std::to_string(f.station));
        if (f.chapter == 0) {
            // Nothing to read: the list is empty (the reader says its list could not be had), and no
            // chapter of a gone station's cached list is shown.
            EXPECT_TRUE(info.bookPartList.empty());
            continue;
        }
        ASSERT_TRUE(info.currentBookPart);
        EXPECT_EQ(info.currentBookPart->partnumber, f.chapter);
        EXPECT_EQ(info.bookPartId, f.station == kBook ? partIdOf(f.chapter) : otherPartId(f.station, f.chapter));
        EXPECT_EQ(info.currentPageNumber, f.page);
        // The chapter is the list's own object, so what the screen changes of it is seen everywhere.
        bool listed = false;
        for (const auto& part : info.bookPartList) listed = listed || part == info.currentBookPart;
        EXPECT_TRUE(listed);
    }
}

// The reading moved to another station writes its place there once the chapter shows (its pages at
// hand): the chapter read and its station's position, through the one writer.
TEST_F(StationReadTest, TheRowsFollowTheStationTheReadingWentOnAtOnceItsChapterShows) {
    stationsAre({kOther});
    cacheList(kOther, {10, 8, 1});
    ComicCacheManager::cacheBookPartImageUrls(pageList(8, 12), std::to_string(kOther), otherPartId(kOther, 8));
    BookPart read = BookPart::initWithDictionay(chapterEntry(8));
    ASSERT_TRUE(DBOperator_read_history::insertReadHistoryWithBookID(kBook, read, 5));

    openReading(8, 5, delegate);
    manager().quitBookReader();
    manager().drainHistoryWrites();
    const auto readPart = DBOperator_bigbook_readpart::queryBigBookReadPartWithBigBookId(kComic);
    ASSERT_TRUE(readPart);
    EXPECT_EQ((*readPart)["book_id"], kOther);
    EXPECT_EQ((*readPart)["part_id"], std::stoll(otherPartId(kOther, 8)));
    const auto position = DBOperator_read_history::getRecentReadHistoryWithBookID(kOther);
    ASSERT_TRUE(position);
    EXPECT_EQ((*position)["page_number"], "5");
    EXPECT_EQ((*DBOperator_bigbook_info::queryBigbookInfoWithId(kComic))["readpart_name"], "第8话");
}

// The rule by itself: the same number, else the nearest (the older of two as near), the first for a
// chapter without a number; its page the one read only for the same number.
TEST(ChapterInPlaceTest, TheSameNumberElseTheNearestElseTheFirst) {
    std::vector<std::shared_ptr<BookPart>> listed;
    for (long long n : {10, 8, 6, 1}) listed.push_back(std::make_shared<BookPart>(BookPart::initWithDictionay(chapterEntry(n))));
    struct Case {
        long long gone, expected, page;
    };
    for (const Case& c : {Case{8, 8, 5}, Case{9, 8, 1}, Case{7, 6, 1}, Case{12, 10, 1}, Case{0, 1, 1}, Case{3, 1, 1}}) {
        BookPart gone = BookPart::initWithDictionay(chapterEntry(c.gone));
        const auto chapter = ChapterInPlace::of(gone, listed);
        ASSERT_TRUE(chapter) << c.gone;
        EXPECT_EQ(chapter->partnumber, c.expected) << c.gone;
        EXPECT_EQ(ChapterInPlace::pageOf(*chapter, gone, 5), c.page) << c.gone;
    }
    EXPECT_FALSE(ChapterInPlace::of(BookPart(), {}));
}

}  // namespace station_read
}  // namespace readertest
