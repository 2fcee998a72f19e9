#include "catalogue/ComicDetailManager.h"
#include "core/store/DBOperator_bigbook_readpart.h"
#include "core/store/DBOperator_bigbook_source_info.h"
#include "core/store/DBOperator_read_history.h"
#include "core/util/ValuePath.h"
#include "tests/catalogue/CatalogueFixture.h"

namespace cataloguetest {
namespace {

constexpr long long kReader = apiserver::SampleCatalogue::kFirstUserId + 4;
// Receives the shelf reports, where type "0" stands for collecting and "1" for uncollecting.
constexpr const char* kSyncPath = "/comic/bigbookcollectadd";
// Receives the circle requests, with the same type values: "0" joins and "1" leaves.
constexpr const char* kCirclePath = "/comic/communitysectioncollect";

using PushCalls = std::vector<std::pair<std::string, std::string>>;

// Reduces the recorded calls to selector and argument in the order they were made, so that a
// single comparison covers content, number and order.
PushCalls pushCalls() {
    PushCalls calls;
    for (const auto& call : platform::PushSDK::recordedCalls()) calls.emplace_back(call.selector, call.argument);
    return calls;
}

class ComicDetailManagerTest : public CatalogueFixture {
protected:
    // The one record of the last shelf report.
    Value lastSyncRecord() {
        // Answers a null value when there was no report, or when the report does not hold exactly
        // one record. Indexing that null by a key gives another null, so the caller's comparison
        // fails instead of crashing.
        auto request = server.script().lastRequest(kSyncPath);
        if (!request || !request->body.contains("syncinfos") || request->body["syncinfos"].size() != 1) return Value();
        return request->body["syncinfos"][0];
    }

    std::string bookIdOfStation(long long comic, std::size_t index) {
        // The id is returned as text because the push topic and the report carry it that way. An
        // index past the comic's stations throws.
        return std::to_string(state->catalogue().stationsOf(comic).at(index).bookid);
    }

    // A chapter read at a station: the comic's last read chapter and the station's position.
    static void readChapter(long long comic, long long bookId, long long partId, long long page) {
        // Two records are written: the last read chapter is stored for the comic, the page for the
        // station. The manager consults both, and they can point to a different station from the
        // selected one.
        BookPart part = BookPart::initWithDictionay(Value{{"part_id", partId}, {"name", "第3话"}, {"partnumber", 3}});
        ASSERT_TRUE(DBOperator_bigbook_readpart::tryUpdateBigBookReadPartInfo(part, comic, bookId));
        ASSERT_TRUE(DBOperator_read_history::insertReadHistoryWithBookID(bookId, part, page));
    }
};

TEST_F(ComicDetailManagerTest, CollectStoresFirstThenReportsJoinsTheCircleAndSubscribes) {
    signIn(kReader);
    auto book = loadComic(kThreeStationComic);
    ASSERT_TRUE(book);
    const auto& comic = *state->catalogue().comic(kThreeStationComic);
    const std::string firstStation = bookIdOfStation(kThreeStationComic, 0);

    ASSERT_TRUE(ComicDetailManager::addComicBookCollectionWithBigBookInfo(*book));
    // The stored row and the push topic are done when the call returns; the requests are on their way.
    const Value stored = row(kThreeStationComic);
    EXPECT_EQ(stored["iscollected"], true);
    EXPECT_EQ(stored["updatetime"], "2026-03-14 15:09:26");
    // The row holds the station as a number while the push topic and the report use text, hence
    // the conversion.
    EXPECT_EQ(std::to_string(stored["read_bookid"].get<long long>()), firstStation);
    const std::string updateText = "最近更新：" + detail->stationNow(std::stoll(firstStation))->lastPartName;
    EXPECT_EQ(stored["update_part_name"], updateText);
    EXPECT_EQ(pushCalls(), (PushCalls{{"subscribe", firstStation}}));

    ASSERT_TRUE(waitForRequests(kSyncPath, 1));
    ASSERT_TRUE(waitForRequests(kCirclePath, 1));
    EXPECT_EQ(server.script().lastRequest(kSyncPath)->body["userid"], std::to_string(kReader));
    // The comic has not been read yet, so the chapter is "0" and the page "1". The update text
    // must be the same one that was stored in the row.
    EXPECT_EQ(lastSyncRecord(), (Value{{"bigbookid", "10002"}, {"bookid", firstStation}, {"partname", updateText},
                                       {"partid", "0"}, {"pageindex", "1"}, {"lastreadtime", *book->updatedate},
                                       {"type", "0"}}));
    EXPECT_EQ(server.script().lastRequest(kCirclePath)->body,
              (Value{{"userid", std::to_string(kReader)},
                     {"communitysectionid", std::to_string(comic.communitysectionid)},
                     {"type", "0"}}));
    // The stand-in logs a request before it answers it: its state follows a moment later.
    const std::string reader = std::to_string(kReader);
    EXPECT_TRUE(runUntil([&] { return state->circlesOf(reader) == std::set<long long>{comic.communitysectionid}; }, 10));
    EXPECT_TRUE(runUntil([&] { return state->collectionOf(reader).size() == 1u; }, 10));
}

TEST_F(ComicDetailManagerTest, UncollectClearsTheRowThenReportsLeavesAndUnsubscribes) {
    signIn(kReader);
    auto book = loadComic(kThreeStationComic);
    ASSERT_TRUE(ComicDetailManager::addComicBookCollectionWithBigBookInfo(*book));
    // The collect's own reports arrive first, so that the last ones are the uncollect's.
    ASSERT_TRUE(waitForRequests(kSyncPath, 1));
    ASSERT_TRUE(waitForRequests(kCirclePath, 1));
    // The join is logged before it is answered: it must have taken effect before the leave is sent,
    // or the two may be handled in the other order.
    ASSERT_TRUE(runUntil([&] { return !state->circlesOf(std::to_string(kReader)).empty(); }, 10));
    const std::string firstStation = bookIdOfStation(kThreeStationComic, 0);

    ASSERT_TRUE(ComicDetailManager::cancelComicBookCollectionWithBigBookId(*book));
    EXPECT_EQ(row(kThreeStationComic)["iscollected"], false);
    EXPECT_EQ(pushCalls(), (PushCalls{{"subscribe", firstStation}, {"unsubscribe", firstStation}}));
    // Requests are counted from the start of the test, so the second one on each path is the
    // uncollect's.
    ASSERT_TRUE(waitForRequests(kSyncPath, 2));
    ASSERT_TRUE(waitForRequests(kCirclePath, 2));
    EXPECT_EQ(lastSyncRecord()["type"], "1");
    EXPECT_EQ(server.script().lastRequest(kCirclePath)->body["type"], "1");
    EXPECT_TRUE(runUntil([&] { return state->circlesOf(std::to_string(kReader)).empty(); }, 10));
}

TEST_F(ComicDetailManagerTest, AComicThatCannotBeStoredIsNotCollectedAndNothingIsSent) {
    signIn(kReader);
    // Never loaded: the comic has no row to mark.
    BigBook book;
    book.bigbook_id = kThreeStationComic;
    book.communitysectionid = state->catalogue().comic(kThreeStationComic)->communitysectionid;
    // A station is filled in so that the comic looks complete and only the missing row can be the
    // cause of the refusal.
    book.read_bookid = 200011;
    EXPECT_FALSE(ComicDetailManager::addComicBookCollectionWithBigBookInfo(book));
    // That nothing was sent can be claimed only after pending work has had time to run. Checking
    // at once would also pass if a request were merely late.
    settle();
    EXPECT_FALSE(DBOperator_bigbook_info::queryBigbookInfoWithId(kThreeStationComic).has_value());
    EXPECT_EQ(requests(kSyncPath), 0);
    EXPECT_EQ(requests(kCirclePath), 0);
    EXPECT_TRUE(platform::PushSDK::recordedCalls().empty());

    // A comic without an id is refused in both directions, and neither attempt may cause a
    // request.
    BigBook noId;
    EXPECT_FALSE(ComicDetailManager::addComicBookCollectionWithBigBookInfo(noId));
    EXPECT_FALSE(ComicDetailManager::cancelComicBookCollectionWithBigBookId(noId));
    settle();
    EXPECT_EQ(server.script().totalRequests(), 0);
}

TEST_F(ComicDetailManagerTest, SignedOutCollectReportsWithAnEmptyUserAndJoinsNoCircle) {
    auto book = loadComic(kOneStationComic);
    ASSERT_TRUE(ComicDetailManager::addComicBookCollectionWithBigBookInfo(*book));
    ASSERT_TRUE(waitForRequests(kSyncPath, 1));
    settle();
    // Being signed out does not stop the collect: the row is marked, the topic subscribed and the
    // report sent with an empty user. Only the circle request is left out.
    EXPECT_EQ(server.script().lastRequest(kSyncPath)->body["userid"], "");
    EXPECT_EQ(requests(kCirclePath), 0);
    EXPECT_EQ(pushCalls(), (PushCalls{{"subscribe", std::to_string(kOneStationBook)}}));
    EXPECT_EQ(row(kOneStationComic)["iscollected"], true);
}

TEST_F(ComicDetailManagerTest, CollectingAgainAnswersYesKeepsTheTimeAndRepeatsTheSideEffects) {
    signIn(kReader);
    auto book = loadComic(kOneStationComic);
    ASSERT_TRUE(ComicDetailManager::addComicBookCollectionWithBigBookInfo(*book));
    // The clock moves on an hour between the two collects, so a time written again by the second
    // one would differ from the first.
    platform::MainLoop::instance().advance(3600);
    ASSERT_TRUE(ComicDetailManager::addComicBookCollectionWithBigBookInfo(*book));
    EXPECT_EQ(row(kOneStationComic)["updatetime"], "2026-03-14 15:09:26");
    ASSERT_TRUE(waitForRequests(kSyncPath, 2));
    ASSERT_TRUE(waitForRequests(kCirclePath, 2));
    EXPECT_EQ(pushCalls().size(), 2u);
}

TEST_F(ComicDetailManagerTest, AComicWithoutStationsSubscribesToNoTopic) {
    BigBook book;
    book.bigbook_id = kOneStationComic;
    // A bare row is stored first, since collecting is refused without one. No stations are stored
    // with it, which is why the reports below carry station "0" and an empty update text.
    ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookInfo(book));
    ASSERT_TRUE(ComicDetailManager::addComicBookCollectionWithBigBookInfo(book));
    ASSERT_TRUE(ComicDetailManager::cancelComicBookCollectionWithBigBookId(book));
    ASSERT_TRUE(waitForRequests(kSyncPath, 2));
    EXPECT_TRUE(platform::PushSDK::recordedCalls().empty());
    EXPECT_EQ(lastSyncRecord()["bookid"], "0");
    EXPECT_EQ(lastSyncRecord()["partname"], "");
}

TEST_F(ComicDetailManagerTest, AComicReadBeforeUsesTheReadStationsTopicAndPosition) {
    auto book = loadComic(kThreeStationComic);
    const long long third = std::stoll(bookIdOfStation(kThreeStationComic, 2));
    readChapter(kThreeStationComic, third, 2000130003LL, 9);
    // The selected station is the first; the station read is the third.
    ASSERT_TRUE(ComicDetailManager::addComicBookCollectionWithBigBookInfo(*book));
    // The topic follows the station that was read, even though another station is selected.
    EXPECT_EQ(pushCalls(), (PushCalls{{"subscribe", std::to_string(third)}}));
    ASSERT_TRUE(waitForRequests(kSyncPath, 1));
    EXPECT_EQ(lastSyncRecord()["partid"], "2000130003");
    // The page is that of the selected station's history, which has none.
    EXPECT_EQ(lastSyncRecord()["pageindex"], "1");

    // The report takes its station from the comic handed to it, so changing this copy is enough
    // and the row need not be written. With the third station selected, its history supplies page
    // 9.
    book->read_bookid = third;
    ComicDetailManager::collectBookPostIsAddOrDelete(true, *book);
    ASSERT_TRUE(waitForRequests(kSyncPath, 2));
    EXPECT_EQ(lastSyncRecord()["bookid"], std::to_string(third));
    EXPECT_EQ(lastSyncRecord()["pageindex"], "9");
}

// One comic open on two pages: the second chooses another station (换源), then the first, whose copy
// of the row still names the station it loaded with, collects the comic. The station chosen stays,
// as does what the update check stored since; the collect reports and subscribes to that station.
TEST_F(ComicDetailManagerTest, ACollectFromAPageLoadedBeforeAnotherPageChoseAStationKeepsThatStation) {
    auto firstPage = loadComic(kThreeStationComic);
    ASSERT_TRUE(firstPage);
    const long long second = std::stoll(bookIdOfStation(kThreeStationComic, 1));
    // The test means something only if the station chosen next differs from the one this page
    // loaded with.
    ASSERT_NE(firstPage->read_bookid, second);
    // Both values are written to the row behind the first page's back. A collect that wrote that
    // page's whole copy would overwrite them.
    ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookReadBookId(second, kThreeStationComic));
    ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookUpdateCount(2, kThreeStationComic));

    ASSERT_TRUE(ComicDetailManager::addComicBookCollectionWithBigBookInfo(*firstPage));
    const Value stored = row(kThreeStationComic);
    EXPECT_EQ(stored["read_bookid"], second);
    EXPECT_EQ(stored["updatecount"], 2);
    EXPECT_EQ(stored["iscollected"], true);
    // The update text must come from the station now in the row, not from the one in the page's
    // outdated copy.
    EXPECT_EQ(stored["update_part_name"], "最近更新：" + detail->stationNow(second)->lastPartName);
    EXPECT_EQ(pushCalls(), (PushCalls{{"subscribe", std::to_string(second)}}));
    ASSERT_TRUE(waitForRequests(kSyncPath, 1));
    EXPECT_EQ(lastSyncRecord()["bookid"], std::to_string(second));

    // Taking it off the shelf from that page reports and unsubscribes the same station.
    ASSERT_TRUE(ComicDetailManager::cancelComicBookCollectionWithBigBookId(*firstPage));
    ASSERT_TRUE(waitForRequests(kSyncPath, 2));
    EXPECT_EQ(lastSyncRecord()["bookid"], std::to_string(second));
    EXPECT_EQ(pushCalls().back(), (std::pair<std::string, std::string>{"unsubscribe", std::to_string(second)}));
    EXPECT_EQ(row(kThreeStationComic)["read_bookid"], second);
}

TEST_F(ComicDetailManagerTest, SelectedStationAndUpdateText) {
    BigBook book;
    book.bigbook_id = kThreeStationComic;
    ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookInfo(book));
    // With a row but no stations the index is still 0, so an index of 0 does not prove that a
    // station exists. The text is empty in that case.
    EXPECT_EQ(ComicDetailManager::queryLastSelectedSourceStation(book), 0);
    EXPECT_EQ(ComicDetailManager::queryUpdateMessageWithBigBookInfo(book), "");
    // Progress type 1 leads to the "最近更新：" prefix and 0 to "已完结：". The third station has no
    // message, which leaves the bare prefix.
    ASSERT_TRUE(DBOperator_bigbook_source_info::tryUpdateBigBookSourceInfo(
        Value::array({Value{{"book_id", 11}, {"progresstype", 1}, {"updatemessage", "第12话"}},
                      Value{{"book_id", 12}, {"progresstype", 0}, {"updatemessage", "第99话"}},
                      Value{{"book_id", 13}, {"progresstype", 0}, {"updatemessage", ""}}}),
        kThreeStationComic));
    struct Case {
        long long readBookId;
        long long index;
        std::string text;
    };
    // Station 12 is found at index 1 and gives "已完结：第99话". Neither 0 nor 404 matches a station, so
    // both fall back to index 0 and the first station's text.
    for (const auto& c : std::vector<Case>{{0, 0, "最近更新：第12话"},
                                           {12, 1, "已完结：第99话"},
                                           {13, 2, "已完结："},
                                           {404, 0, "最近更新：第12话"}}) {
        SCOPED_TRACE(c.readBookId);
        book.read_bookid = c.readBookId;
        EXPECT_EQ(ComicDetailManager::queryLastSelectedSourceStation(book), c.index);
        EXPECT_EQ(ComicDetailManager::queryUpdateMessageWithBigBookInfo(book), c.text);
    }
    // An index passed in takes precedence over the comic's own station: read_bookid is still 404
    // here, which alone would select index 0. Indexes outside the three stations, such as 3 and
    // -1, give an empty text.
    EXPECT_EQ(ComicDetailManager::queryUpdateMessageWithBigBookInfo(book, 1), "已完结：第99话");
    EXPECT_EQ(ComicDetailManager::queryUpdateMessageWithBigBookInfo(book, 3), "");
    EXPECT_EQ(ComicDetailManager::queryUpdateMessageWithBigBookInfo(book, -1), "");
}

TEST_F(ComicDetailManagerTest, ReadingHistoryNeedsTheLastChapterAndTheStationsPosition) {
    EXPECT_FALSE(ComicDetailManager::checkReadHistoryWithBigBookId("10002"));
    BookPart part = BookPart::initWithDictionay(Value{{"part_id", 5}, {"name", "第5话"}});
    // The last read chapter alone is not enough. The answer turns true only when the station named
    // here, 200012, also has a stored position.
    ASSERT_TRUE(DBOperator_bigbook_readpart::tryUpdateBigBookReadPartInfo(part, kThreeStationComic, 200012));
    EXPECT_FALSE(ComicDetailManager::checkReadHistoryWithBigBookId("10002"));
    ASSERT_TRUE(DBOperator_read_history::insertReadHistoryWithBookID(200012, part, 4));
    EXPECT_TRUE(ComicDetailManager::checkReadHistoryWithBigBookId("10002"));
    // The whole text has to be a number. A parser that stopped at the trailing space would read
    // 10002 and wrongly find the history.
    EXPECT_FALSE(ComicDetailManager::checkReadHistoryWithBigBookId("10002 "));
}

}  // namespace
}  // namespace cataloguetest
