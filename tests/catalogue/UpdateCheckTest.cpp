/*
 * Tests the check that asks the server which collected comics have new chapters, from the request
 * through the stored rows to the alert. A test collects sample comics, publishes chapters on the
 * server's state with a later time, starts the check and then reads the alert and the database.
 * The check runs once per launch, so resetForTesting has to come before each further check in a
 * test. Scripted replies take the place of the server's answer where a test needs entries or
 * failures that the sample catalogue would not give.
 */
#include "catalogue/ComicDetailManager.h"
#include "catalogue/VUpdateComicInfoHelper.h"
#include "core/store/DBOperator_bigbook_source_info.h"
#include "core/util/ValuePath.h"
#include "tests/catalogue/CatalogueFixture.h"

namespace cataloguetest {
namespace {

constexpr const char* kUpdatePath = "/comic/comicsupdateinfo_sb";

class UpdateCheckTest : public CatalogueFixture {
protected:
    // Loads and collects the first `count` sample comics; their station books (the first station
    // of each), in order.
    std::vector<long long> collectComics(int count) {
        // Index i in the result belongs to the comic with id kFirstComicId + i, which the tests
        // rely on. The failures are EXPECTs because gtest's ASSERT macros can't be used in a
        // function that returns a value.
        std::vector<long long> books;
        for (int i = 0; i < count; ++i) {
            const long long id = apiserver::SampleCatalogue::kFirstComicId + i;
            auto book = loadComic(id);
            EXPECT_TRUE(book && ComicDetailManager::addComicBookCollectionWithBigBookInfo(*book)) << id;
            books.push_back(state->catalogue().stationsOf(id).front().bookid);
        }
        return books;
    }

    // Goes from the station book to its comic and takes the comic's name, which is what the alert
    // lists when the server itself answers.
    std::string nameOf(long long bookId) {
        return state->catalogue().comic(state->catalogue().station(bookId)->bigbookid)->name;
    }
    // Tests hold station books while database rows belong to comics; this leads from one to the
    // other.
    long long comicOf(long long bookId) { return state->catalogue().station(bookId)->bigbookid; }

    // Runs one check and waits for its alert.
    std::shared_ptr<platform::ui::AlertView> checkAndWaitForAlert() {
        // Earlier alerts are cleared first, or the wait would end at once on an old one. If none
        // appears within ten seconds the result is null, so callers assert on it.
        platform::ui::AlertView::resetForTesting();
        EXPECT_TRUE(VUpdateComicInfoHelper::startUpdateComicsInfo());
        runUntil([] { return platform::ui::AlertView::topAlert() != nullptr; }, 10);
        return platform::ui::AlertView::topAlert();
    }

    // Runs one check that shows no alert.
    void checkQuietly() {
        // The count is taken before the check starts, so the wait is for this check's request even
        // when earlier ones were sent. The helper does not look for an alert itself; callers do
        // that after settle has let the reply be handled.
        const int before = requests(kUpdatePath);
        EXPECT_TRUE(VUpdateComicInfoHelper::startUpdateComicsInfo());
        ASSERT_TRUE(waitForRequests(kUpdatePath, before + 1));
        settle();
    }

    // gtest builds a new fixture object for each test, so the count starts at 0 every time.
    int pushedTime_ = 0;
    // A later update time for each publication.
    std::string nextTime() {
        // The first call gives "2026-03-15 01:00:00" and the second "2026-03-15 02:00:00". The
        // hour has two digits so that text order is time order; this holds as real times for up to
        // 23 calls in one test.
        char text[32];
        std::snprintf(text, sizeof text, "2026-03-15 %02d:00:00", ++pushedTime_);
        return text;
    }
};

TEST_F(UpdateCheckTest, TheAlertListsTenComicsThenDots) {
    struct Case {
        int updated;
        bool dots;
    };
    const auto books = collectComics(12);
    // The cases lie around the limit of ten: ten comics fill the list without dots, and from the
    // eleventh on dots follow. The title gives the full number in all three.
    for (const auto& c : std::vector<Case>{{10, false}, {11, true}, {12, true}}) {
        SCOPED_TRACE(c.updated);
        VUpdateComicInfoHelper::resetForTesting();  // a new launch
        const std::string time = nextTime();
        // The previous round stored its own time for the stations it reported, so a later time is
        // needed to make them new again. Stations not published stay out of this round.
        for (int i = 0; i < c.updated; ++i) ASSERT_TRUE(detail->publishChapters(books[i], 1, time));

        auto alert = checkAndWaitForAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "您有" + std::to_string(c.updated) + "部漫画更新啦！如下：");
        std::string expected;
        // Numbers start at 1 and every line ends with a line break, the tenth included; the dots
        // have none after them.
        for (int i = 0; i < 10; ++i) expected += std::to_string(i + 1) + ". " + nameOf(books[i]) + "\n";
        if (c.dots) expected += "......";
        EXPECT_EQ(alert->message(), expected);
        ASSERT_EQ(alert->numberOfButtons(), 1);
        EXPECT_EQ(alert->buttonTitleAtIndex(0), "我知道了");
        // Closes the alert before the next round puts up its own.
        alert->tapButtonAtIndex(0);
    }
}

TEST_F(UpdateCheckTest, RecordsTheNewestChapterTheNewCountAndTheStationsState) {
    const auto books = collectComics(3);
    const long long serialising = books[0], finished = books[1], quiet = books[2];
    // Read before publishing, as the base for the expected chapter number and total, which are
    // three higher afterwards.
    const long long storedParts = DBOperator_bigbook_source_info::queryBookPartsWithBookId(serialising);
    ASSERT_GT(storedParts, 0);
    // Copied before publishing, since the request must carry these older times.
    std::vector<std::string> storedTimes;
    for (long long b : books) storedTimes.push_back(detail->stationNow(b)->updateTime);
    ASSERT_TRUE(detail->publishChapters(serialising, 3, "2026-03-15 09:30:00"));
    ASSERT_TRUE(detail->publishChapters(finished, 2, "2026-03-15 10:00:00"));
    ASSERT_TRUE(detail->setFinished(finished, true));
    // The third comic gets no new chapters, so its whole row is kept to prove that the check
    // leaves it alone.
    const Value quietBefore = row(comicOf(quiet));

    auto alert = checkAndWaitForAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "您有2部漫画更新啦！如下：");
    EXPECT_EQ(alert->message(), "1. " + nameOf(serialising) + "\n2. " + nameOf(finished) + "\n");

    // What the check sent: the stations' stored update times.
    const Value sent = server.script().lastRequest(kUpdatePath)->body;
    // All three collected comics are asked about, although only two have something new.
    ASSERT_EQ(sent.size(), 3u);
    for (std::size_t i = 0; i < books.size(); ++i) {
        // The type is checked separately because nlohmann json compares numbers by value, so
        // 200001.0 would pass the equality below.
        EXPECT_TRUE(sent[i]["bookid"].is_number_integer());
        EXPECT_EQ(sent[i], (Value{{"bookid", books[i]}, {"updatetime", storedTimes[i]}}));
    }

    const Value first = row(comicOf(serialising));
    // The count is the chapters now listed less the chapters stored before, which is 3 here.
    EXPECT_EQ(first["updatecount"], 3);
    EXPECT_EQ(first["update_part_name"], "最近更新：第" + std::to_string(storedParts + 3) + "话");
    EXPECT_EQ(row(comicOf(finished))["update_part_name"],
              "已完结：" + detail->stationNow(finished)->lastPartName);
    EXPECT_EQ(row(comicOf(quiet)), quietBefore);
    const auto stations = DBOperator_bigbook_source_info::queryBigBookSourceInfoWithBigBookId(comicOf(serialising));
    EXPECT_EQ(stations.front()["totalpart"], storedParts + 3);
    EXPECT_EQ(stations.front()["updatedate"], "2026-03-15 09:30:00");
    // The finished state must reach the station's record too: there it is progresstype 0, the same
    // state that gives the "已完结" prefix above.
    EXPECT_EQ(DBOperator_bigbook_source_info::queryBigBookSourceInfoWithBigBookId(comicOf(finished)).front()["progresstype"], 0);
}

TEST_F(UpdateCheckTest, CountsAreReplacedOnEachLaunchAndNeverNegative) {
    const auto books = collectComics(1);
    const long long comic = comicOf(books[0]);
    // With N chapters stored, the first check finds N + 2 and records 2. It also stores the new
    // total, so the next launch compares with N + 2 and finds just 1 more.
    ASSERT_TRUE(detail->publishChapters(books[0], 2, "2026-03-15 09:00:00"));
    ASSERT_TRUE(checkAndWaitForAlert());
    EXPECT_EQ(row(comic)["updatecount"], 2);

    // The next launch finds one more chapter: the count is 1, not 3.
    VUpdateComicInfoHelper::resetForTesting();
    ASSERT_TRUE(detail->publishChapters(books[0], 1, "2026-03-16 09:00:00"));
    ASSERT_TRUE(checkAndWaitForAlert());
    EXPECT_EQ(row(comic)["updatecount"], 1);

    // A station that lists fewer chapters than stored gives 0.
    VUpdateComicInfoHelper::resetForTesting();
    // A count of -5 takes chapters away, so listed less stored is -5 and the row must show 0. The
    // time still moves forward, because otherwise the station would not be reported at all.
    ASSERT_TRUE(detail->publishChapters(books[0], -5, "2026-03-17 09:00:00"));
    ASSERT_TRUE(checkAndWaitForAlert());
    EXPECT_EQ(row(comic)["updatecount"], 0);
}

TEST_F(UpdateCheckTest, OncePerLaunchWithANetworkAndCollectedStations) {
    // Nothing collected: no request.
    EXPECT_FALSE(VUpdateComicInfoHelper::startUpdateComicsInfo());
    const auto books = collectComics(2);
    // Network type 0 means no connection. A check refused for this reason must not use up the
    // launch's single run, which the successful check after it shows.
    platform::StatusBar::setNetworkType(0);
    EXPECT_FALSE(VUpdateComicInfoHelper::startUpdateComicsInfo());
    platform::StatusBar::setNetworkType(5);
    // Nothing was published since the comics were stored, so the request goes out and the reply
    // brings no alert.
    checkQuietly();
    EXPECT_FALSE(VUpdateComicInfoHelper::startUpdateComicsInfo());
    settle();
    // Of the four starts in this test, just one reached the server.
    EXPECT_EQ(requests(kUpdatePath), 1);
    EXPECT_EQ(platform::ui::AlertView::topAlert(), nullptr);
}

TEST_F(UpdateCheckTest, StationsNotStoredCountInTheTitleOnly) {
    const auto books = collectComics(1);
    // A template for reply entries: bookid 0 is a filler that each copy below replaces with its
    // own id.
    Value entry = {{"bookid", 0}, {"bookname", "别处的漫画"}, {"author", "某人"}, {"totalpart", 50},
                   {"progresstype", 1}, {"gradescore", 8.5}, {"updatetime", "2026-03-15 09:00:00"},
                   {"lastpartname", "第50话"}};
    Value unknown = entry;
    unknown["bookid"] = 987654;
    Value known = entry;
    known["bookid"] = books[0];
    // The name differs from the stored one, so the alert's text shows that it is taken from the
    // reply.
    known["bookname"] = "改了名的漫画";

    scriptInfo(kUpdatePath, Value{{"books", Value::array({unknown})}});
    // When none of the reported stations is stored there is nothing to list, and the alert is left
    // out altogether.
    checkQuietly();
    EXPECT_EQ(platform::ui::AlertView::topAlert(), nullptr);

    VUpdateComicInfoHelper::resetForTesting();
    scriptInfo(kUpdatePath, Value{{"books", Value::array({unknown, known})}});
    auto alert = checkAndWaitForAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "您有2部漫画更新啦！如下：");
    // The title counts both reported stations, but only the stored one gets a line, and its number
    // is 1 although it came second in the reply.
    EXPECT_EQ(alert->message(), "1. 改了名的漫画\n");
    EXPECT_EQ(row(comicOf(books[0]))["update_part_name"], "最近更新：第50话");
}

TEST_F(UpdateCheckTest, FailedOrMalformedRepliesWriteNothing) {
    const auto books = collectComics(1);
    const Value before = row(comicOf(books[0]));
    // Kept as functions because each one replaces the scripted reply and so must run just before
    // its own check. They cover a failed request, an object without "books", an array where an
    // object is expected, and "books" holding text.
    const std::vector<std::function<void()>> scripts = {
        [&] { scriptFailure(kUpdatePath); },
        [&] { scriptInfo(kUpdatePath, Value::object()); },
        [&] { scriptInfo(kUpdatePath, Value::array({Value{{"bookid", books[0]}}})); },
        [&] { scriptInfo(kUpdatePath, Value{{"books", "none"}}); },
    };
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        SCOPED_TRACE(i);
        // Needed in each round: the check before it has used up the launch, and without the reset
        // the next start would return false.
        VUpdateComicInfoHelper::resetForTesting();
        scripts[i]();
        checkQuietly();
        EXPECT_EQ(platform::ui::AlertView::topAlert(), nullptr);
        // The whole row is compared, so a change to any column by a bad reply would show.
        EXPECT_EQ(row(comicOf(books[0])), before);
    }
}

TEST_F(UpdateCheckTest, RequestEntriesNameTheStationReadOfEachCollectedComic) {
    const auto books = collectComics(2);
    const auto third = state->catalogue().stationsOf(kThreeStationComic).at(2);
    // Makes the third station the one being read for the second collected comic, so the request
    // must name that station in place of books[1].
    ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookReadBookId(third.bookid, kThreeStationComic));
    // Loaded but not collected: not asked about.
    ASSERT_TRUE(loadComic(kLongListComic));
    EXPECT_EQ(VUpdateComicInfoHelper::queryNeedUpdateBooks(),
              Value::array({Value{{"bookid", books[0]}, {"updatetime", detail->stationNow(books[0])->updateTime}},
                            Value{{"bookid", third.bookid}, {"updatetime", detail->stationNow(third.bookid)->updateTime}}}));
    // Repeated members are dropped and the first of each kept, in order. The number 1 and the text
    // "1" count as different, while two objects with equal content are one member, so five members
    // become three.
    EXPECT_EQ(VUpdateComicInfoHelper::arrayWithMemberIsOnly(Value::array({1, "1", 1, Value{{"a", 1}}, Value{{"a", 1}}})),
              Value::array({1, "1", Value{{"a", 1}}}));
    // A value that is not an array gives an empty array.
    EXPECT_EQ(VUpdateComicInfoHelper::arrayWithMemberIsOnly(Value::object()), Value::array());
}

// The conversion is called directly, with no network or stored station. The numeric id becomes
// text, and progresstype 0 puts "已完结：" before the last chapter's name.
TEST_F(UpdateCheckTest, ReplyKeysAreMappedToTheStationBook) {
    const Book book = VUpdateComicInfoHelper::bookOfUpdateEntry(
        Value{{"bookid", 200001}, {"bookname", "名字"}, {"author", "甲@@乙"}, {"totalpart", 30}, {"progresstype", 0},
              {"gradescore", 9.5}, {"updatetime", "2026-03-15 09:00:00"}, {"lastpartname", "终话"}});
    EXPECT_EQ(book.book_id, "200001");
    EXPECT_EQ(book.book_name, "名字");
    // The "@@" between two authors turns into two spaces.
    EXPECT_EQ(book.book_author, "甲  乙");
    EXPECT_EQ(book.totalpart, 30);
    EXPECT_EQ(book.progresstype, 0);
    // Compared as float so that the check holds whatever precision the score is kept in; 9.5 is
    // exact in binary.
    EXPECT_FLOAT_EQ(static_cast<float>(book.gradescore), 9.5f);
    EXPECT_EQ(book.updatedate, "2026-03-15 09:00:00");
    EXPECT_EQ(book.lastUpdateName, "已完结：终话");
}

}  // namespace
}  // namespace cataloguetest
