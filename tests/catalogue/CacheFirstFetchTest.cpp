/*
 * Checks fetches that answer from local storage first and then ask the server, covering the comic
 * record, its stations, a station book and its chapter list. A table of operations drives one test
 * through stored or missing values against good, empty and failed replies; the other tests take up
 * single rules, such as which local fields survive a reply. The usual path is to prepare the rows,
 * script or hold the server's reply, make the call, wait for the request, and compare callback
 * answers with what is stored. Waiting matters because the reply is stored after the call has
 * returned.
 */
#include "catalogue/ComicDetailManager.h"
#include "catalogue/ComicDetailNetworkHelper.h"
#include "core/store/ComicCacheManager.h"
#include "core/store/DB.h"
#include "core/store/DBOperator_bigbook_source_info.h"
#include "core/store/DBOperator_book_info.h"
#include "core/util/ValuePath.h"
#include "tests/catalogue/CatalogueFixture.h"

namespace cataloguetest {
namespace {

using Answers = std::vector<std::string>;

// One cache-first operation: how to store a value for it, call it, and read what is stored, with
// the answers it gives for the stored value and for the server's.
struct Operation {
    std::string name;
    std::string path;
    std::function<void()> base;         // what must exist whether or not the value is stored
    std::function<void()> storeValue;   // a stored value that differs from the server's
    // The answers are shared with the operation's callback, which may come after its case ended.
    std::function<void(const std::shared_ptr<Answers>&)> call;
    std::function<std::string()> stored;  // "" when nothing is stored
    // The texts are what stored() gives, the answers what the callback records. They are kept
    // apart because the station book reports a status: its stored text is the book name, while its
    // stored answer is 缓存数据.
    std::string storedText, serverText;
    std::string storedAnswer, serverAnswer;
    // The reply scripted for Reply::Empty. Its shape follows the operation: the two detail paths
    // get an object whose comicsdetail array is empty, the other two an object with no members.
    Value emptyInfo;
    // Answers of the station-book operation when nothing is stored and the reply is empty / failed.
    std::optional<std::string> emptyAnswer, failedAnswer;
};

// Ok scripts nothing, so the test server answers from its own catalogue; the other two put a reply
// in the script before the call.
enum class Reply { Ok, Empty, Failed };

class CacheFirstFetchTest : public CatalogueFixture {
protected:
    // Builds the table from the server state at the time of the call. The lambdas capture ids by
    // value, so they stay valid after this function's locals are gone.
    std::vector<Operation> operations() {
        const auto& catalogue = state->catalogue();
        const std::string comicName = catalogue.comic(kOneStationComic)->name;
        const auto station = *detail->stationNow(kOneStationBook);
        const std::string id = std::to_string(kOneStationComic);
        const std::string bookId = std::to_string(kOneStationBook);
        // Version and chapter count joined as the callback and stored() of the chapter list join
        // them, so one string compares both; the stored list, with version old and one chapter,
        // reads old/1.
        const std::string chapters = station.partVersion + "/" + std::to_string(station.chapterCount);
        // Serves twice: as the stored value of the comic record, and as the base of the stations
        // operation, whose comic row has to exist even when no station is stored. A failing ASSERT
        // in here leaves only the lambda, and the case goes on.
        auto storeComicRow = [] {
            BigBook local;
            local.bigbook_id = kOneStationComic;
            local.bigbook_name = "本地旧名";
            ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookInfo(local));
        };
        return {
            {"comic record", "/comic_v2/comicsdetail_v2", [] {}, storeComicRow,
             [id](const std::shared_ptr<Answers>& a) {
                 ComicDetailNetworkHelper::getBigBookInfoWithBigBookId(
                     id, [a](const std::shared_ptr<BigBook>& b, const auto&) { a->push_back(b ? *b->bigbook_name : "null"); });
             },
             [] { return strValue(row(kOneStationComic), "bigbook_name", ""); }, "本地旧名", comicName, "本地旧名",
             comicName, Value{{"comicsdetail", Value::array()}}, std::nullopt, std::nullopt},
            {"stations", "/comic_v2/bigbooksource_v3", storeComicRow,
             [] {
                 ASSERT_TRUE(DBOperator_bigbook_source_info::tryUpdateBigBookSourceInfo(
                     Value::array({Value{{"book_id", 777}, {"source_name", "本地站"}}}), kOneStationComic));
             },
             [id](const std::shared_ptr<Answers>& a) {
                 // A list of any length but one is recorded as its size, so an empty list shows up
                 // as "count 0" and cannot pass for a station name.
                 ComicDetailNetworkHelper::getSourceStationInfoWithBigBookId(id, [a](const Value& list, const auto&) {
                     a->push_back(list.size() == 1 ? strValue(list[0], "source_name", "") : "count " + std::to_string(list.size()));
                 });
             },
             [] {
                 auto rows = DBOperator_bigbook_source_info::queryBigBookSourceInfoWithBigBookId(kOneStationComic);
                 // A reply has to replace the stored station, not join it: if the server's row
                 // were added beside book 777 there would be two rows, and "many" would match no
                 // expected text.
                 return rows.size() == 1 ? strValue(rows[0], "source_name", "") : rows.empty() ? "" : "many";
             },
             "本地站", station.station.sourcename, "本地站", station.station.sourcename, Value::object(), std::nullopt,
             std::nullopt},
            {"station book", "/comic/comicsdetail", [] {},
             [] {
                 Book local;
                 local.book_id = std::to_string(kOneStationBook);
                 local.book_name = "本地旧名";
                 ASSERT_TRUE(DBOperator_book_info::tryUpdateBookInfo(local));
             },
             [bookId](const std::shared_ptr<Answers>& a) {
                 ComicDetailNetworkHelper::getSmallBookInfoWithSmallBookId(
                     bookId, [a](const std::optional<std::string>& status, const std::optional<std::string>& error) {
                         // Either the status or the error text is recorded, with the prefix "error
                         // " keeping the two apart; a missing error reads "error none".
                         a->push_back(status ? *status : "error " + error.value_or("none"));
                     });
             },
             [] {
                 auto book = DBOperator_book_info::bookInfoWithBookId(kOneStationBook);
                 return book ? book->book_name.value_or("") : "";
             },
             "本地旧名", comicName, "缓存数据", "网络数据", Value{{"comicsdetail", Value::array()}}, "error 没有数据",
             "error 网络错误"},
            {"chapter list", "/comic_v2/partlistbybook_v3", [] {},
             [bookId] {
                 ComicCacheManager::cacheBookPartsListInfo(
                     Value{{"partVersion", "old"}, {"bookPartList", Value::array({Value{{"part_id", 1}}})}}, bookId);
             },
             [bookId](const std::shared_ptr<Answers>& a) {
                 ComicDetailNetworkHelper::getSmallBookPartsListWithSmallBookId(bookId, [a](const Value& info, const auto&) {
                     a->push_back(strValue(info, "partVersion", "") + "/" + std::to_string(info["bookPartList"].size()));
                 });
             },
             [bookId] {
                 auto info = ComicCacheManager::cachedBookPartsListInfoWithBookId(bookId);
                 return info ? strValue(*info, "partVersion", "") + "/" + std::to_string((*info)["bookPartList"].size()) : "";
             },
             "old/1", chapters, "old/1", chapters, Value::object(), std::nullopt, std::nullopt},
        };
    }
};

// Runs two storage states by three replies by four operations, 24 cases. What is stored decides
// the answer, and the reply decides what is stored afterwards.
TEST_F(CacheFirstFetchTest, StoredOrNotAgainstReplyOkEmptyOrFailed) {
    for (const bool storedBefore : {true, false}) {
        for (const Reply reply : {Reply::Ok, Reply::Empty, Reply::Failed}) {
            // The table is rebuilt for each reply, so the expected server texts are read afresh
            // from the state.
            for (const auto& op : operations()) {
                const char* replyName = reply == Reply::Ok ? "ok" : reply == Reply::Empty ? "empty" : "failed";
                SCOPED_TRACE(op.name + (storedBefore ? ", stored, " : ", nothing stored, ") + replyName);
                // A clean slate for each case.
                EXPECT_TRUE(DB::instance().executeUpdate("delete from bigbook_info"));
                EXPECT_TRUE(DB::instance().executeUpdate("delete from bigbook_source_info"));
                EXPECT_TRUE(DB::instance().executeUpdate("delete from book_info"));
                // The chapter list is kept under a cache key and not in the three tables above, so
                // it needs its own removal.
                EXPECT_TRUE(CacheManager::deleteObjectForKey(ComicCacheManager::bookPartsListKey(std::to_string(kOneStationBook))));
                // Also needed for the counts: the same path is requested in six cases, and each
                // expects exactly one request.
                server.script().clear();
                // The base comes after the deletes, which would remove it, and before the stored
                // value that may build on it.
                op.base();
                if (storedBefore) op.storeValue();
                if (reply == Reply::Empty) scriptInfo(op.path, op.emptyInfo);
                if (reply == Reply::Failed) scriptFailure(op.path);

                auto answers = std::make_shared<Answers>();
                op.call(answers);
                // A stored value answers before the call returns.
                EXPECT_EQ(*answers, storedBefore ? Answers{op.storedAnswer} : Answers{});
                ASSERT_TRUE(waitForRequests(op.path, 1));
                if (reply == Reply::Ok) {
                    // With a stored value the callback stays silent about the reply, so the
                    // changed store is the sign that it was handled. Empty and failed replies
                    // change nothing that could be waited for, and rely on settle() alone.
                    EXPECT_TRUE(runUntil([&] { return op.stored() == op.serverText; }, 10));
                }
                settle();  // a second answer would land now

                Answers expected;
                // A stored value is the sole answer whatever the reply. With nothing stored, a
                // good reply gives the server's answer, while an empty or failed one gives an
                // answer only for the station book; the other operations leave the list empty.
                if (storedBefore) expected = {op.storedAnswer};
                else if (reply == Reply::Ok) expected = {op.serverAnswer};
                else if (reply == Reply::Empty && op.emptyAnswer) expected = {*op.emptyAnswer};
                else if (reply == Reply::Failed && op.failedAnswer) expected = {*op.failedAnswer};
                EXPECT_EQ(*answers, expected);
                // Only a good reply may change the store. After a failed one, a stored 本地旧名 is
                // still there, and an empty store still reads "".
                EXPECT_EQ(op.stored(), reply == Reply::Ok ? op.serverText : storedBefore ? op.storedText : "");
                // One request in every case: a stored value does not spare the request, and a
                // failure does not bring a second one.
                EXPECT_EQ(requests(op.path), 1);
            }
        }
    }
}

// A reply overwrites what the server knows about a comic, here its name and community section, and
// leaves the fields that belong to the reader.
TEST_F(CacheFirstFetchTest, AStoredComicKeepsItsShelfFlagsUpdateTimeAndStation) {
    BigBook local;
    local.bigbook_id = kOneStationComic;
    local.bigbook_name = "本地旧名";
    local.iscollected = true;
    local.ishistory = true;
    local.updatedate = "2026-03-01 08:00:00";
    local.read_bookid = 424242;
    ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookInfo(local));

    Received<std::shared_ptr<BigBook>> got;
    ComicDetailNetworkHelper::getBigBookInfoWithBigBookId(std::to_string(kOneStationComic), got.block());
    const std::string serverName = state->catalogue().comic(kOneStationComic)->name;
    // The name differs from the stored one until the reply is written, so this wait ends only once
    // the row has been updated.
    ASSERT_TRUE(runUntil([&] { return strValue(row(kOneStationComic), "bigbook_name", "") == serverName; }, 10));
    settle();
    ASSERT_EQ(got.calls, 1);
    // The callback got the row as it was before the reply, and the count of one above shows that
    // the new name was not reported to it.
    EXPECT_EQ(*got.result->bigbook_name, "本地旧名");
    const Value stored = row(kOneStationComic);
    EXPECT_EQ(stored["iscollected"], true);
    EXPECT_EQ(stored["ishistory"], true);
    // The struct's updatedate is read back from the row as updatetime.
    EXPECT_EQ(stored["updatetime"], "2026-03-01 08:00:00");
    EXPECT_EQ(stored["read_bookid"], 424242);
    // Shows that the reply reached more than the name, so the fields checked above were kept
    // during a real update.
    EXPECT_EQ(stored["communitysectionid"], state->catalogue().comic(kOneStationComic)->communitysectionid);
}

// An empty station reply makes the client send feedback, unless stations are stored for the comic
// or its id is 0.
TEST_F(CacheFirstFetchTest, AReplyWithoutStationsIsReportedOnlyWhenNoneAreStored) {
    struct Case {
        std::string name;
        std::string comicId;
        bool storedStations;
        int reports;
    };
    // Stations are stored under kOneStationComic but asked for by the literal id, so 10001 has to
    // stay in step with that constant. Id 0 is decimal and does send the station request; only the
    // report is held back.
    const std::vector<Case> cases = {
        {"nothing stored", "10001", false, 1},
        {"stations stored", "10001", true, 0},
        {"the comic 0", "0", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.script().clear();
        EXPECT_TRUE(DB::instance().executeUpdate("delete from bigbook_source_info"));
        BigBook local;
        local.bigbook_id = kOneStationComic;
        ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookInfo(local));
        if (c.storedStations) {
            ASSERT_TRUE(DBOperator_bigbook_source_info::tryUpdateBigBookSourceInfo(
                Value::array({Value{{"book_id", 777}, {"source_name", "本地站"}}}), kOneStationComic));
        }
        scriptInfo("/comic_v2/bigbooksource_v3", Value::object());

        // No callback is passed, so the report has to come from the handling of the reply itself.
        ComicDetailNetworkHelper::getSourceStationInfoWithBigBookId(c.comicId, nullptr);
        ASSERT_TRUE(waitForRequests("/comic_v2/bigbooksource_v3", 1));
        // The report is a further request sent after the reply, so a count of zero means something
        // only after this wait.
        settle();
        ASSERT_EQ(requests("/comic/addfeedback"), c.reports);
        if (c.reports) {
            auto report = server.script().lastRequest("/comic/addfeedback");
            // The whole body is compared, so an extra field would fail too. The id goes into both
            // content and qq as text.
            EXPECT_EQ(report->body, (Value{{"content", c.comicId}, {"feedtype", "3"}, {"qq", c.comicId}}));
        }
    }
}

// Nothing is scripted here: the empty reply is the test server's own for a comic it does not have,
// and the report is read from the server's state instead of the request log.
TEST_F(CacheFirstFetchTest, TheServersEmptyStationReplyOfAnUnknownComicIsReported) {
    ComicDetailNetworkHelper::getSourceStationInfoWithBigBookId(std::to_string(kUnknownComic), nullptr);
    ASSERT_TRUE(waitForRequests("/comic/addfeedback", 1));
    // The request is counted as it arrives; the report is kept once the server has handled it.
    ASSERT_TRUE(runUntil([&] { return !state->feedback().empty(); }, 10));
    const auto report = state->feedback().back();
    EXPECT_EQ(report["content"], std::to_string(kUnknownComic));
    EXPECT_EQ(report["feedtype"], "3");
}

// The ids include digits followed by other text, such as 12a, so checking only the start of an id
// would not be enough.
TEST_F(CacheFirstFetchTest, IdsThatAreNotDecimalNameNoRequest) {
    for (const std::string id : {"", "12a", "-5", "1 OR 1=1", "10001&bigbookid=2"}) {
        SCOPED_TRACE(id);
        // Declared inside the loop so that its call count starts at zero for each id.
        Received<std::optional<std::string>> status;
        ComicDetailNetworkHelper::getBigBookInfoWithBigBookId(id, nullptr);
        ComicDetailNetworkHelper::getSourceStationInfoWithBigBookId(id, nullptr);
        ComicDetailNetworkHelper::getSmallBookPartsListWithSmallBookId(id, nullptr);
        ComicDetailNetworkHelper::feedbackToServerNoSourceStationWithBigBookId(id);
        ComicDetailNetworkHelper::getSmallBookInfoWithSmallBookId(id, status.block());
        // Checked without waiting: the station book call refuses the id before it returns, with
        // the same error it gives for an empty reply.
        EXPECT_EQ(status.calls, 1);
        EXPECT_EQ(status.error, "没有数据");
    }
    settle();
    // One check at the end covers 25 calls, five for each of five ids.
    EXPECT_EQ(server.script().totalRequests(), 0);
}

// The comic's local fields are read from its row when the reply lands: whatever the reader did
// while the request was held at the server stands.
TEST_F(CacheFirstFetchTest, ChangesMadeWhileTheComicRequestIsInFlightAreKept) {
    const std::string serverName = state->catalogue().comic(kThreeStationComic)->name;
    const auto stations = state->catalogue().stationsOf(kThreeStationComic);
    // The cases start from the first station and change to the third, so a shorter list must stop
    // the test before it is indexed.
    ASSERT_EQ(stations.size(), 3u);
    // inFlight is the reader's action while the reply is held; the three fields after it are what
    // the row must show once the reply has been stored.
    struct Case {
        std::string name;
        bool collectedBefore;
        std::function<void(const BigBook&)> inFlight;
        bool collected;
        long long readBookId;
        bool history;
    };
    const long long third = stations[2].bookid;
    const std::vector<Case> cases = {
        {"collect", false, [](const BigBook& b) { ASSERT_TRUE(ComicDetailManager::addComicBookCollectionWithBigBookInfo(b)); },
         true, stations[0].bookid, false},
        {"uncollect", true,
         [](const BigBook& b) { ASSERT_TRUE(ComicDetailManager::cancelComicBookCollectionWithBigBookId(b)); }, false,
         stations[0].bookid, false},
        {"station change", false,
         [third](const BigBook&) { ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookReadBookId(third, kThreeStationComic)); },
         false, third, false},
        {"read", false,
         [](const BigBook&) { ASSERT_TRUE(DBOperator_bigbook_info::addBigBookInfo2BookShelfHistory(kThreeStationComic)); },
         false, stations[0].bookid, true},
    };
    // Loading the comic first gives it a row, which the updates below change.
    auto book = loadComic(kThreeStationComic);
    ASSERT_TRUE(book);
    ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookReadBookId(stations[0].bookid, kThreeStationComic));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one row, so collection, history and station are set again each time.
        // Without this the read case would start with the third station left by the station
        // change, and expect the first.
        if (c.collectedBefore) ASSERT_TRUE(DBOperator_bigbook_info::addCollectBigBookInfo2BookShelf(kThreeStationComic));
        else ASSERT_TRUE(DBOperator_bigbook_info::updateCollectStataWithBookId(kThreeStationComic));
        ASSERT_TRUE(DBOperator_bigbook_info::deleteBigBookInfoFromBookShelf(kThreeStationComic));
        ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookReadBookId(stations[0].bookid, kThreeStationComic));
        // The name tells when the reply has been stored.
        EXPECT_TRUE(DB::instance().executeUpdate("update bigbook_info set bigbook_name='本地旧名', updatetime='2026-03-01 08:00:00' "
                                     "where bigbook_id=?",
                                     {kThreeStationComic}));

        // Held before the call, so the reply cannot land ahead of the change.
        detail->holdAction("comicsdetail_v2");
        // The script is not cleared between cases, so requests add up and the check below compares
        // with this count.
        const int before = requests("/comic_v2/comicsdetail_v2");
        Received<std::shared_ptr<BigBook>> got;
        ComicDetailNetworkHelper::getBigBookInfoWithBigBookId(std::to_string(kThreeStationComic), got.block());
        ASSERT_EQ(got.calls, 1);  // from the row
        // The change may start only when the server holds the request; made earlier, it would not
        // test a change in flight.
        ASSERT_TRUE(runUntil([&] { return detail->waitingCount("comicsdetail_v2") == 1; }, 10));
        ASSERT_EQ(requests("/comic_v2/comicsdetail_v2"), before + 1);

        c.inFlight(*got.result);
        // Read after the change, because the action may set the time itself. The reply must leave
        // whatever time the row has now.
        const std::string timeAfterChange = strValue(row(kThreeStationComic), "updatetime", "");
        detail->releaseAction("comicsdetail_v2");
        ASSERT_TRUE(runUntil([&] { return strValue(row(kThreeStationComic), "bigbook_name", "") == serverName; }, 10));

        const Value stored = row(kThreeStationComic);
        EXPECT_EQ(stored["iscollected"], c.collected);
        EXPECT_EQ(stored["read_bookid"], c.readBookId);
        EXPECT_EQ(stored["ishistory"], c.history);
        EXPECT_EQ(stored["updatetime"], timeAfterChange);
        EXPECT_EQ(got.calls, 1);
    }
}

}  // namespace
}  // namespace cataloguetest
