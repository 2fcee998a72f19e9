// The pre-read: when it is offered, what it would download, and what an accepted pre-read hands
// the download manager once the station book's details arrive.
#include "core/store/DBOperator_book_info.h"
#include "reader/state/ReaderEntry.h"
#include "tests/reader/ReaderServerFixture.h"

namespace readertest {
namespace {

// Page changes drive the whole flow: the manager collects the distinct chapters read and, at the
// fifth, makes an offer with a size through the delegate. The answer is only stored; quitting the
// reader acts on it by asking the server for the book's details, and the reply is what queues the
// chapters ahead. The download manager here records its calls, so tests look at what was queued.
// Since replies come later, each check after quitting has to wait first.
constexpr const char* kDetailPath = "/comic/comicsdetail";

class PreReadTest : public ReaderServerTest {
protected:
    void SetUp() override {
        ReaderServerTest::SetUp();
        cacheChapterList(10);
        // Every chapter but the newest has its page list: the reading is not purely local, and
        // page changes ask the server for nothing.
        for (long long n = 1; n <= 9; ++n) cachePageList(n, 20);
    }

    // Goes through a page change, as opening a chapter does not by itself mark it as read.
    void readChapter(long long n, long long page = 1) { manager().changToIndexPath(positionOf(n, page)); }

    // Chapters 1 to 5 read in turn, then the pre-read answered.
    void readFiveChaptersAndAnswer(int answer) {
        openReading(1, 1, delegate);
        for (long long n = 1; n <= 5; ++n) readChapter(n);
        manager().setPreReadStatus(answer);
    }

    // Keeps only the queueing calls, in the order made, so other recorded calls don't disturb the
    // counts.
    std::vector<RecordingReaderDownloadManager::Call> queuedDownloads() {
        std::vector<RecordingReaderDownloadManager::Call> queued;
        for (const auto& call : downloads->calls())
            if (call.name == "downloadPartsByBookID") queued.push_back(call);
        return queued;
    }
};

TEST_F(PreReadTest, OfferedWhileTheFifthDistinctChapterIsReadAndNeverAfterASixth) {
    openReading(1, 1, delegate);
    for (long long n = 1; n <= 4; ++n) readChapter(n, 3);
    EXPECT_TRUE(delegate->offers.empty());
    readChapter(5);
    ASSERT_EQ(delegate->offers.size(), 1u);
    EXPECT_DOUBLE_EQ(delegate->offers[0], 25.0);  // chapters 6 to 10, 5 MB each
    readChapter(5, 2);
    // While there is no answer, each page change at five chapters offers again: one for chapter 5,
    // one for its page 2 and one for this step.
    readChapter(4, 20);  // back into chapter 4: still five chapters, still unanswered
    EXPECT_EQ(delegate->offers.size(), 3u);
    // The size follows the current chapter, not the furthest one read: from chapter 4 there are
    // six ahead, 5 to 10, at 5 MB each.
    EXPECT_DOUBLE_EQ(delegate->offers[2], 30.0);
    readChapter(6);
    // Going back does not shrink the set of read chapters, so it stays at six and the offer does
    // not return.
    readChapter(5);
    EXPECT_EQ(delegate->offers.size(), 3u);
    EXPECT_EQ(manager().userHasReadBookParts().size(), 6u);
}

TEST_F(PreReadTest, NoOfferWhenSwitchedOffAnsweredAtTheNewestChapterOrPurelyLocal) {
    struct Case {
        const char* what;
        // Runs after the fourth chapter and before the fifth, so what it changes is in force at
        // the moment an offer would be made.
        std::function<void()> arrange;
        bool offered;
    };
    const std::vector<Case> cases = {
        {"as set up", [] {}, true},
        {"setting off", [] { EXPECT_TRUE(Tool::setUserDefaultsWithKey(kUserDefaultsKey_PrefetchDownload, false)); }, false},
        {"declined", [] { manager().setPreReadStatus(CurrentBookReadManager::kPreReadDeclined); }, false},
        {"accepted", [] { manager().setPreReadStatus(CurrentBookReadManager::kPreReadAccepted); }, false},
        {"purely local", [] { manager().bookInfo().pureLocalReader = true; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes the switched-off setting, which would otherwise silence the rows after it.
        writeDefaultSettings();
        delegate->offers.clear();
        openReading(1, 1, delegate);
        for (long long n = 1; n <= 4; ++n) readChapter(n);
        c.arrange();
        readChapter(5);
        EXPECT_EQ(!delegate->offers.empty(), c.offered);
        manager().quitBookReader();
    }
    // Five distinct chapters reached at the newest one: no offer either.
    delegate->offers.clear();
    openReading(6, 1, delegate);
    // The fifth distinct chapter is 10, the newest, so there is nothing ahead to download.
    for (long long n = 6; n <= 10; ++n) readChapter(n);
    EXPECT_TRUE(manager().isCurrentPartLastPart());
    EXPECT_TRUE(delegate->offers.empty());
}

TEST_F(PreReadTest, TheSizeCountsTheChaptersAheadThatAreNotDownloaded) {
    // The arguments are chapter, pages and size in MB. Chapter 3 is listed with size 0 to show
    // that it still counts.
    Value list = Value::array({chapterEntry(4, 20, 12.5), chapterEntry(3, 20, 0), chapterEntry(2, 20, 30),
                               chapterEntry(1, 20, 7)});
    ComicCacheManager::cacheBookPartsListInfo(Value{{"bookPartList", list}}, kBookText);
    markDownloaded(2, 20, 30);
    openReading(1, 1, delegate);
    // From chapter 1, chapter 4 adds 12.5 and chapter 3, despite its size of 0, adds 20. Chapter 2
    // is downloaded and adds nothing.
    EXPECT_DOUBLE_EQ(manager().preReadBookPartsSize(), 32.5);
    // A current chapter outside the list: every chapter counts.
    manager().bookInfo().bookPartId = "999";
    // Chapter 1 now counts as well: 32.5 + 7. Chapter 2 stays out because it is downloaded.
    EXPECT_DOUBLE_EQ(manager().preReadBookPartsSize(), 39.5);
    manager().bookInfo().bookPartId = partIdOf(4);
    EXPECT_DOUBLE_EQ(manager().preReadBookPartsSize(), 0.0);
}

TEST_F(PreReadTest, AnAcceptedPreReadQueuesTheChaptersAheadAfterTheDetailReply) {
    markDownloaded(8, 20);
    manager().bookInfo().bookPartId.reset();
    readFiveChaptersAndAnswer(CurrentBookReadManager::kPreReadAccepted);
    // Set after the answer but before quitting, so the address has to be read from the list when
    // the download is built, not when the offer is accepted.
    manager().bookInfo().bookPartList[1]->partUrl = pageAddress("9");  // chapter 9 has an address
    manager().quitBookReader();
    ASSERT_TRUE(waitForRequests(kDetailPath, 1));
    EXPECT_EQ(server.script().lastRequest(kDetailPath)->param("bookid"), kBookText);
    // The request arriving does not mean its reply has been handled, so the queue is waited for
    // separately.
    ASSERT_TRUE(runUntil([&] { return !queuedDownloads().empty(); }, 10));
    const auto queued = queuedDownloads();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].bookId, kBook);
    std::vector<long long> ids;
    for (const auto& part : queued[0].parts) ids.push_back(part.partID);
    EXPECT_EQ(ids, (std::vector<long long>{1010, 1009, 1007, 1006}));  // newest first, 8 is downloaded
    const DPartModel& ten = queued[0].parts[0];
    EXPECT_EQ(ten.bookID, kBook);
    EXPECT_EQ(ten.partNumber, 10);
    EXPECT_EQ(ten.partName, "第10话");
    // The size is passed as text with two decimals.
    EXPECT_EQ(ten.totalSize, "5.00");
    EXPECT_EQ(ten.totalPage, 20);
    ASSERT_TRUE(ten.partUrl && ten.partVersion);
    // A chapter without an address passes the word "null" as text, not an empty optional; one with
    // an address, like chapter 9 below, passes it unchanged.
    EXPECT_EQ(*ten.partUrl, "null");
    EXPECT_EQ(*ten.partVersion, "1");
    EXPECT_EQ(*queued[0].parts[1].partUrl, pageAddress("9"));
    // The station book is stored for the download screens, and the reading state is cleared.
    EXPECT_TRUE(DBOperator_book_info::getBookNameFromBookID(kBook));
    EXPECT_FALSE(manager().bookInfo().currentBookId);
    EXPECT_FALSE(manager().bookInfo().currentBookPart);
}

TEST_F(PreReadTest, AReadingOpenedBeforeTheReplyKeepsItsState) {
    auto slow = apiserver::ServerReply::json(Value{{"code", 200}, {"code_msg", "成功"},
        {"info", Value{{"comicsdetail", Value::array({Value{{"book_id", kBookText}, {"book_name", "漫画"}}})}}}});
    // The delay leaves room to open another chapter while the request is still under way.
    slow.delaySeconds = 0.3;
    server.script().setReply(kDetailPath, slow);
    readFiveChaptersAndAnswer(CurrentBookReadManager::kPreReadAccepted);
    manager().quitBookReader();
    // The user opens another chapter before the reply.
    ReaderEntry::openChapter(Value{{"bigBookId", 10001}, {"bookId", kBookText}, {"bookName", "漫画"},
                                   {"bookPart", Value{{"part_id", "1003"}, {"partnumber", 3}}}, {"pageNum", 2}});
    // Queued downloads show that the reply was handled, which is when the state of a finished
    // reading is cleared; checking sooner would prove nothing.
    ASSERT_TRUE(runUntil([&] { return !queuedDownloads().empty(); }, 10));
    // The new reading is of the same book, so the book id alone cannot tell it from the one that
    // was quit.
    EXPECT_EQ(manager().bookInfo().currentBookId, kBookText);
    ASSERT_TRUE(manager().bookInfo().currentBookPart);
    EXPECT_EQ(manager().bookInfo().currentBookPart->part_id, "1003");
    EXPECT_EQ(manager().bookInfo().currentPageNumber, 2);
}

TEST_F(PreReadTest, ADetailReplyWithoutTheBookQueuesNothing) {
    // In turn: no book list, an empty one, text in place of a list, an array in place of the
    // object, and a failed request.
    const std::vector<std::optional<Value>> replies = {
        Value::object(), Value{{"comicsdetail", Value::array()}}, Value{{"comicsdetail", "x"}}, Value::array(),
        std::nullopt,
    };
    for (const auto& reply : replies) {
        SCOPED_TRACE(reply ? reply->dump() : "failure");
        server.script().clear();
        if (reply) scriptInfo(kDetailPath, *reply);
        else scriptFailure(kDetailPath);
        readFiveChaptersAndAnswer(CurrentBookReadManager::kPreReadAccepted);
        manager().quitBookReader();
        ASSERT_TRUE(waitForRequests(kDetailPath, 1));
        // Nothing is expected to happen, so there is no event to wait for; this gives the reply
        // time to be handled.
        settle();
        EXPECT_TRUE(queuedDownloads().empty());
        // The state is cleared only along with a reply that holds the book, so here the book id
        // remains.
        EXPECT_TRUE(manager().bookInfo().currentBookId);
    }
}

TEST_F(PreReadTest, NothingIsAskedAtTheNewestChapterOrWhenDeclined) {
    readFiveChaptersAndAnswer(CurrentBookReadManager::kPreReadDeclined);
    manager().quitBookReader();
    openReading(10, 1, delegate);
    // Called directly instead of by quitting, with no chapter ahead of chapter 10. The single wait
    // below covers this call and the declined one.
    manager().preReadBookPartFunction();
    settle();
    EXPECT_EQ(requests(kDetailPath), 0);
    EXPECT_TRUE(queuedDownloads().empty());
}

}  // namespace
}  // namespace readertest
