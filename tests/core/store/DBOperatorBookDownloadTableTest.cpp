#include "core/store/DBOperator_book_download_table.h"

#include <gtest/gtest.h>

#include "core/store/DBOperator_book_info.h"
#include "platform/runtime/Clock.h"
#include "tests/core/store/StoreTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace {

using Books = DBOperator_book_download_table;

void bookInfo(long long book, const std::string& name, long long states) {
    ASSERT_TRUE(DB::instance().executeUpdate(
        "insert into book_info(book_id, book_name, part_max, book_states, coverurl) values (?,?,?,?,?)",
        {book, name, book * 10, states, "http://cover/" + std::to_string(book)}));
}

void chapter(long long book, long long part, long long status) {
    ASSERT_TRUE(DB::instance().executeUpdate(
        "insert into part_download_table(book_id, part_id, status) values (?,?,?)", {book, part, status}));
}

using DBOperatorBookDownloadTableTest = testsupport::PlatformTest;

TEST_F(DBOperatorBookDownloadTableTest, RowsAreCreatedRefreshedAndDeleted) {
    EXPECT_FALSE(Books::queryBookIsDownloaded(3));
    ASSERT_TRUE(Books::tryUpdateBookDownload(3));
    ASSERT_TRUE(Books::tryUpdateBookDownload(4));
    EXPECT_TRUE(Books::queryBookIsDownloaded(3));
    platform::Clock::advanceManual(5);
    ASSERT_TRUE(Books::tryUpdateBookDownload(3));  // refreshed: now the newest
    EXPECT_EQ(storetest::countRows("select count(*) from book_download_table"), 2);
    bookInfo(3, "三", 1);
    bookInfo(4, "四", 1);
    auto books = Books::queryDownloadingBooks();
    ASSERT_EQ(books.size(), 2u);
    EXPECT_EQ(books[0].bookID, 3);
    EXPECT_EQ(books[1].bookID, 4);
    ASSERT_TRUE(Books::deleteDownloadBookByBookID(3));
    EXPECT_FALSE(Books::queryBookIsDownloaded(3));
    EXPECT_TRUE(Books::queryBookIsDownloaded(4));
}

TEST_F(DBOperatorBookDownloadTableTest, DownloadListJoinsBookInformationAndCountsChapters) {
    bookInfo(1, "it's 50% & 第一", 2);
    bookInfo(2, "二", 2);
    bookInfo(9, "not downloaded", 2);
    ASSERT_TRUE(Books::tryUpdateBookDownload(1));
    platform::Clock::advanceManual(1);
    ASSERT_TRUE(Books::tryUpdateBookDownload(2));
    platform::Clock::advanceManual(1);
    ASSERT_TRUE(Books::tryUpdateBookDownload(7));  // no book information row: left out
    chapter(1, 1, 6);
    chapter(1, 2, 6);
    chapter(1, 3, 5);
    chapter(7, 1, 6);
    ASSERT_TRUE(DBOperator_book_info::tryUpdateBookStatusForDownloaded(1, 4));
    ASSERT_TRUE(DBOperator_book_info::tryUpdateBookStatusForDownloaded(2, 3));

    auto books = Books::queryDownloadingBooks();
    ASSERT_EQ(books.size(), 2u);
    EXPECT_EQ(books[0].bookID, 2);
    EXPECT_EQ(books[0].bookName, "二");
    EXPECT_EQ(books[0].allDownloadPartCount, 0);
    EXPECT_EQ(books[0].downloadPartCount, 0);
    EXPECT_EQ(books[0].bookStatus, 3);
    EXPECT_EQ(books[1].bookID, 1);
    EXPECT_EQ(books[1].bookName, "it's 50% & 第一");
    EXPECT_EQ(books[1].coverUrl, "http://cover/1");
    EXPECT_EQ(books[1].partMaxNumber, 10);
    EXPECT_EQ(books[1].allDownloadPartCount, 3);
    EXPECT_EQ(books[1].downloadPartCount, 2);
    EXPECT_EQ(books[1].bookStatus, 4);

    // The run state is the download row's; the catalogue's book_states keeps its own value.
    auto states = DB::instance().executeQuery("select book_states from book_info where book_id=1");
    ASSERT_TRUE(states && states->next());
    EXPECT_EQ(states->longForColumn("book_states"), 2);
}

TEST_F(DBOperatorBookDownloadTableTest, EqualRecordsShareTheBookId) {
    DBookModel a;
    a.bookID = 5;
    a.bookName = "a";
    DBookModel b;
    b.bookID = 5;
    b.bookName = "b";
    DBookModel c;
    c.bookID = 6;
    EXPECT_TRUE(a.isEqual(b));
    EXPECT_FALSE(a == c);
}

TEST_F(DBOperatorBookDownloadTableTest, BookIdsAbove32BitsComeBackWhole) {
    // Two ids 2^32 apart: a 32-bit reading would make both -1294967291 and one record of the two.
    const long long low = 3000000005LL, high = low + (1LL << 32);
    for (long long book : {low, high}) {
        bookInfo(book, "大" + std::to_string(book), 1);
        ASSERT_TRUE(Books::tryUpdateBookDownload(book));
        platform::Clock::advanceManual(1);
    }
    chapter(high, 1, 6);
    const auto books = Books::queryDownloadingBooks();
    ASSERT_EQ(books.size(), 2u);
    EXPECT_EQ(books[0].bookID, high);
    EXPECT_EQ(books[0].downloadPartCount, 1);
    EXPECT_EQ(books[1].bookID, low);
    EXPECT_EQ(books[1].downloadPartCount, 0);
    EXPECT_FALSE(books[0].isEqual(books[1]));
}

}  // namespace
