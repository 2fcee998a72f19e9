/*
 * Download rows of comics are written here together with their catalogue, chapter and page rows,
 * and the joined list and the stored run state are read back. The list comes from
 * queryDownloadingBooks, newest download first, with names and covers from book_info and counts
 * from part_download_table. Its order depends on the time of each write, so the tests move the
 * manual clock forward between writes. One table of cases changes a chapter through the page and
 * chapter operators and checks what that does to the comic's download_state.
 */
#include "core/store/DBOperator_book_download_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/store/DBOperator_book_info.h"
#include "core/store/DBOperator_page_download_table.h"
#include "core/store/DBOperator_part_download_table.h"
#include "platform/runtime/Clock.h"
#include "tests/core/store/StoreTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace {

using Books = DBOperator_book_download_table;

// Stores a catalogue row whose part_max is ten times the id, so comic 1 has 10. A failing ASSERT
// leaves only this helper; the test itself runs on with the failure recorded.
void bookInfo(long long book, const std::string& name, long long states) {
    ASSERT_TRUE(DB::instance().executeUpdate(
        "insert into book_info(book_id, book_name, part_max, book_states, coverurl) values (?,?,?,?,?)",
        {book, name, book * 10, states, "http://cover/" + std::to_string(book)}));
}

// Stores a bare chapter row without pages or totals, which is enough where only the status is
// counted.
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
    // Without this step the second write of comic 3 could carry the same time as that of comic 4,
    // and the order below would prove nothing.
    platform::Clock::advanceManual(5);
    ASSERT_TRUE(Books::tryUpdateBookDownload(3));  // refreshed: now the newest
    // The second write of comic 3 renewed its row instead of adding one, so there are two rows
    // after three writes.
    EXPECT_EQ(storetest::countRows("select count(*) from book_download_table"), 2);
    // The catalogue rows are needed before the list is read, since a download without one is left
    // out.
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
    // Comic 9 is the opposite case of comic 7: it has catalogue data but no download row, so it
    // must not be listed either.
    bookInfo(9, "not downloaded", 2);
    ASSERT_TRUE(Books::tryUpdateBookDownload(1));
    platform::Clock::advanceManual(1);
    ASSERT_TRUE(Books::tryUpdateBookDownload(2));
    platform::Clock::advanceManual(1);
    ASSERT_TRUE(Books::tryUpdateBookDownload(7));  // no book information row: left out
    chapter(1, 1, 6);
    chapter(1, 2, 6);
    // Status 5 counts as a chapter of the download but not as a finished one: comic 1 gets 3 in
    // all and 2 finished.
    chapter(1, 3, 5);
    chapter(7, 1, 6);
    // The download rows must exist by now, because the state is stored in them. The values differ
    // from the book_states of 2, so the two columns cannot be confused.
    ASSERT_TRUE(DBOperator_book_info::tryUpdateBookStatusForDownloaded(1, 4));
    ASSERT_TRUE(DBOperator_book_info::tryUpdateBookStatusForDownloaded(2, 3));

    auto books = Books::queryDownloadingBooks();
    ASSERT_EQ(books.size(), 2u);
    EXPECT_EQ(books[0].bookID, 2);
    EXPECT_EQ(books[0].bookName, "二");
    // A comic without chapters stays in the list with counts of 0; the join must not drop it.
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

// The comic's stored run state (which the previous version reads) follows every change of a
// chapter's status in the change's own transaction, not only the controls': a chapter ending
// failed or finished, its page list failing or coming for a paused chapter, a stored page found
// missing, the repair pass finding a chapter finished. Chapter 1 moves; chapter 2 stays as it is.
TEST_F(DBOperatorBookDownloadTableTest, TheStoredRunStateFollowsEveryChangeOfAChaptersStatus) {
    using Parts = DBOperator_part_download_table;
    using Pages = DBOperator_page_download_table;
    // One change to chapter 1, with the rows it starts from and the comic's state expected
    // afterwards. That state is 3 as long as a chapter still runs, and 4 here when what is left is
    // paused or ended.
    struct Case {
        const char* name;
        int first;                 // chapter 1's status; its two pages: the first stored, the second as below
        int secondPage;            // 0 pending, 2 stored
        int other;                 // chapter 2's status
        int stateBefore;           // the stored state before
        std::function<bool()> change;
        int stateAfter;
    };
    // Gives back a function that ends page "1", the second page, with the given status. The status
    // is captured by value because the outer call is over before the inner function runs.
    auto endSecondPage = [](int status) {
        return [status] {
            bool finished = false, failed = false;
            return Pages::pageEndByBookID(1, 1, "1", status, finished, failed);
        };
    };
    const std::vector<Case> cases = {
        {"its last page fails, the other paused", 3, 0, 4, 3, endSecondPage(1), 4},
        {"its last page is stored, the other paused", 3, 0, 4, 3, endSecondPage(2), 4},
        {"its last page is stored, the other running", 3, 0, 3, 3, endSecondPage(2), 3},
        {"its page list fails, the other paused", 0, 0, 4, 3, [] { return Parts::updatePartStatusByBookID(1, 1, 2); }, 4},
        {"its page list comes while it is paused", 1, 0, 4, 4,
         [] {
             // Two pages match the total_page of 2 stored for the chapter. Their bookID and partID
             // stay unset, as the call names the chapter itself.
             std::vector<DPageModel> pages(2);
             for (int i = 0; i < 2; ++i) {
                 pages[i].pageID = std::to_string(i);
                 pages[i].url = "http://p/" + std::to_string(i);
             }
             return Parts::onUrlsSuccessByBookID(1, 1, pages);
         },
         3},
        {"a page of it found missing, the other paused", 6, 2, 4, 4, [] { return Pages::resetPageByBookID(1, 1, "1"); }, 3},
        {"the repair pass finds it finished, the other paused", 3, 2, 4, 3,
         [] {
             // The check rests on the state stored afterwards, so the function just answers true
             // to fit the type of change.
             Parts::updatePartdownloadtableFinishCountFromPageDownloadTableWithBookId(1);
             return true;
         },
         4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& db = DB::instance();
        // The cases share one database, so each round clears the three tables before it stores
        // comic 1 again.
        ASSERT_TRUE(db.executeUpdate("delete from part_download_table"));
        ASSERT_TRUE(db.executeUpdate("delete from page_download_table"));
        ASSERT_TRUE(db.executeUpdate("delete from book_download_table"));
        ASSERT_TRUE(db.executeUpdate("insert into book_download_table(book_id, download_state) values (1, ?)",
                                     {static_cast<long long>(c.stateBefore)}));
        // Only a chapter starting at 6 gets a finish_page of 2. In the repair case both pages are
        // stored but the count says 1, which gives the pass something to put right.
        ASSERT_TRUE(db.executeUpdate(
            "insert into part_download_table(book_id, part_id, status, total_page, finish_page) values (1, 1, ?, 2, ?)",
            {static_cast<long long>(c.first), c.secondPage == 2 && c.first == 6 ? 2LL : 1LL}));
        // At 0 and 1 the page list has not arrived, so there are no page rows;
        // onUrlsSuccessByBookID brings them in its own case.
        if (c.first != 0 && c.first != 1) {
            for (int page = 0; page < 2; ++page) {
                ASSERT_TRUE(db.executeUpdate(
                    "insert into page_download_table(book_id, part_id, page_id, page_number, url, status) "
                    "values (1, 1, ?, ?, 'http://p/', ?)",
                    {std::to_string(page), static_cast<long long>(page + 1), page == 0 ? 2LL : c.secondPage}));
            }
        }
        chapter(1, 2, c.other);
        EXPECT_TRUE(c.change());
        // The query selects the state itself, so the helper returns the stored value here, not a
        // number of rows.
        EXPECT_EQ(storetest::countRows("select download_state from book_download_table where book_id=1"), c.stateAfter);
    }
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
    // The names differ on purpose: equality looks at bookID alone.
    EXPECT_TRUE(a.isEqual(b));
    EXPECT_FALSE(a == c);
}

TEST_F(DBOperatorBookDownloadTableTest, BookIdsAbove32BitsComeBackWhole) {
    // Two ids 2^32 apart: a 32-bit reading would make both -1294967291 and one record of the two.
    const long long low = 3000000005LL, high = low + (1LL << 32);
    for (long long book : {low, high}) {
        bookInfo(book, "大" + std::to_string(book), 1);
        ASSERT_TRUE(Books::tryUpdateBookDownload(book));
        // Gives the two downloads different times, so that high, written last, is listed first.
        platform::Clock::advanceManual(1);
    }
    // Only high gets a chapter; counts of 1 and 0 show that the join keeps the two ids apart as
    // well.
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
