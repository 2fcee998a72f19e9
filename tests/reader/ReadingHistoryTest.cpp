// The reading position in the database: what one write stores, when writes happen (page changes,
// the 60 s timer, the end of a reading), their order, and positions that are not written.
#include <future>
#include <thread>

#include "core/store/BigBook.h"
#include "core/store/DB.h"
#include "core/store/DBOperator_bigbook_info.h"
#include "core/store/DBOperator_bigbook_readpart.h"
#include "core/store/DBOperator_read_history.h"
#include "core/store/ReadHistoryWriter.h"
#include "platform/runtime/MainLoop.h"
#include "tests/reader/ReaderStateFixture.h"

namespace readertest {
namespace {

constexpr long long kComic = 10001;

class ReadingHistoryTest : public ReaderStateTest {
protected:
    void SetUp() override {
        ReaderStateTest::SetUp();
        BigBook comic;
        comic.bigbook_id = kComic;
        comic.bigbook_name = "漫画";
        ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookInfo(comic));
        cacheChapterList(6);
        for (long long n = 1; n <= 6; ++n) cachePageList(n, 20);
    }

    // (chapter number, page) of the stored position, or (-1, -1).
    static std::pair<long long, long long> storedPosition() {
        manager().drainHistoryWrites();
        auto history = DBOperator_read_history::getRecentReadHistoryWithBookID(kBook);
        if (!history) return {-1, -1};
        return {std::stoll((*history)["part_number"].get<std::string>()),
                std::stoll((*history)["page_number"].get<std::string>())};
    }
    static int historyRows() {
        auto rs = DB::instance().executeQuery("select count(*) as n from read_history where book_id=?", {kBook});
        return rs && rs->next() ? static_cast<int>(rs->longForColumn("n")) : -1;
    }
};

TEST_F(ReadingHistoryTest, OneWriteStoresThePositionTheLastReadChapterAndItsName) {
    openReading(3, 1, delegate);
    manager().changToIndexPath(positionOf(4, 6));
    EXPECT_EQ(storedPosition(), (std::pair<long long, long long>{4, 6}));
    const auto readPart = DBOperator_bigbook_readpart::queryBigBookReadPartWithBigBookId(kComic);
    ASSERT_TRUE(readPart);
    EXPECT_EQ((*readPart)["part_id"], 1004);
    EXPECT_EQ((*readPart)["book_id"], kBook);
    EXPECT_EQ((*readPart)["totalpage"], 20);
    EXPECT_EQ(DBOperator_bigbook_info::queryBigbookInfoWithId(kComic).value()["readpart_name"], "第4话");
    // Later positions update the one row of the book.
    manager().changToIndexPath(positionOf(5, 2));
    EXPECT_EQ(storedPosition(), (std::pair<long long, long long>{5, 2}));
    EXPECT_EQ(historyRows(), 1);
}

TEST_F(ReadingHistoryTest, TheTimerWritesEveryMinuteAndTheEndOfTheReadingOnceMore) {
    openReading(3, 7, delegate);
    EXPECT_TRUE(manager().hasUpdateHistoryTimer());
    // The position set without a page change (the entry's page) is written by the timer only.
    platform::MainLoop::instance().advance(59.0);
    EXPECT_EQ(storedPosition(), (std::pair<long long, long long>{-1, -1}));
    platform::MainLoop::instance().advance(1.0);
    EXPECT_EQ(storedPosition(), (std::pair<long long, long long>{3, 7}));
    manager().bookInfo().currentPageNumber = 8;
    platform::MainLoop::instance().advance(60.0);
    EXPECT_EQ(storedPosition(), (std::pair<long long, long long>{3, 8}));
    manager().bookInfo().currentPageNumber = 9;
    manager().quitBookReader();
    EXPECT_FALSE(manager().hasUpdateHistoryTimer());
    EXPECT_EQ(storedPosition(), (std::pair<long long, long long>{3, 9}));
    manager().bookInfo().currentPageNumber = 10;
    platform::MainLoop::instance().advance(120.0);
    EXPECT_EQ(storedPosition(), (std::pair<long long, long long>{3, 9}));
}

// The writer takes the values of the moment it was asked: while the database is busy, a later
// change of the chapter on the main thread does not reach the queued write.
TEST_F(ReadingHistoryTest, AQueuedWriteKeepsTheValuesOfItsCall) {
    openReading(4, 6, delegate);
    std::promise<void> entered;
    std::promise<void> release;
    std::thread busy([&] {
        EXPECT_TRUE(DB::instance().inTransaction([&] {
            entered.set_value();
            release.get_future().wait();
            return true;
        }));
    });
    entered.get_future().wait();
    manager().updateReadHistory();
    auto& part = *manager().bookInfo().currentBookPart;
    part.partName = "改名";
    part.totalpage = 99;
    manager().bookInfo().currentPageNumber = 9;
    release.set_value();
    busy.join();
    EXPECT_EQ(storedPosition(), (std::pair<long long, long long>{4, 6}));
    const auto readPart = DBOperator_bigbook_readpart::queryBigBookReadPartWithBigBookId(kComic);
    ASSERT_TRUE(readPart);
    EXPECT_EQ((*readPart)["totalpage"], 20);
    EXPECT_EQ(DBOperator_bigbook_info::queryBigbookInfoWithId(kComic).value()["readpart_name"], "第4话");
}

// The three rows of one write go in together or not at all: when the last one cannot be
// written, the position and the last read chapter stay as they were.
TEST_F(ReadingHistoryTest, AWriteWhoseLastRowFailsLeavesNoneOfItsRows) {
    ReadPosition earlier{kBook, kComic, BookPart::initWithDictionay(chapterEntry(2)), 3};
    ASSERT_TRUE(ReadHistoryWriter::writeNow(earlier));
    ASSERT_TRUE(DB::instance().executeUpdate(
        "create trigger refuse_name before update of readpart_name on bigbook_info begin select raise(abort, 'refused'); end",
        {}));
    ReadPosition later{kBook, kComic, BookPart::initWithDictionay(chapterEntry(5)), 8};
    EXPECT_FALSE(ReadHistoryWriter::writeNow(later));
    ASSERT_TRUE(DB::instance().executeUpdate("drop trigger refuse_name", {}));
    EXPECT_EQ(storedPosition(), (std::pair<long long, long long>{2, 3}));
    const auto readPart = DBOperator_bigbook_readpart::queryBigBookReadPartWithBigBookId(kComic);
    ASSERT_TRUE(readPart);
    EXPECT_EQ((*readPart)["part_id"], 1002);
    EXPECT_EQ(DBOperator_bigbook_info::queryBigbookInfoWithId(kComic).value()["readpart_name"], "第2话");
}

TEST_F(ReadingHistoryTest, QuittingAtOnceWritesOneRow) {
    openReading(2, 1, delegate);
    manager().quitBookReader();
    EXPECT_EQ(storedPosition(), (std::pair<long long, long long>{2, 1}));
    EXPECT_EQ(historyRows(), 1);
    EXPECT_TRUE(manager().bookInfo().bookPartList.empty());
}

TEST_F(ReadingHistoryTest, ManyPageChangesEndAtTheNewestPosition) {
    openReading(1, 1, delegate);
    for (long long n = 1; n <= 6; ++n)
        for (long long page = 1; page <= 20; ++page) manager().changToIndexPath(positionOf(n, page));
    EXPECT_EQ(storedPosition(), (std::pair<long long, long long>{6, 20}));
    const auto readPart = DBOperator_bigbook_readpart::queryBigBookReadPartWithBigBookId(kComic);
    ASSERT_TRUE(readPart);
    EXPECT_EQ((*readPart)["part_id"], 1006);
}

TEST_F(ReadingHistoryTest, PositionsWithoutAChapterOrWithAnIdThatIsNoNumberAreNotWritten) {
    openReading(2, 1, delegate);
    manager().bookInfo().bookPartId = std::string();
    manager().updateReadHistory();
    EXPECT_EQ(storedPosition(), (std::pair<long long, long long>{-1, -1}));

    ReadPosition position{kBook, kComic, BookPart::initWithDictionay(chapterEntry(2)), 3};
    position.part.part_id = "2x";
    EXPECT_FALSE(ReadHistoryWriter::writeNow(position));
    EXPECT_EQ(storedPosition(), (std::pair<long long, long long>{-1, -1}));
    EXPECT_FALSE(DBOperator_bigbook_readpart::queryBigBookReadPartWithBigBookId(kComic));
}

}  // namespace
}  // namespace readertest
