/*
 * Chapters with pages in chosen states are stored directly, and the page operator is then asked
 * which pages are still to fetch, how a page ends and what sending one back does. Page states are
 * 0 for pending, 1 for failed and 2 for stored. The chapter's own status decides whether its pages
 * are offered at all, and ending or resetting a page changes the chapter's status and counts too.
 */
#include "core/store/DBOperator_page_download_table.h"

#include <gtest/gtest.h>

#include "core/store/DBOperator_part_download_table.h"
#include "tests/core/store/StoreTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace {

using Pages = DBOperator_page_download_table;
using Parts = DBOperator_part_download_table;

// The vector holds the status of each page by its id: {2, 1, 0} makes page 0 stored, 1 failed and
// 2 pending. total_page follows from its size, but finish_page and fail_page are not set.
void chapterWithPages(long long book, long long part, long long status, const std::string& stamp,
                      const std::vector<int>& pages) {
    ASSERT_TRUE(DB::instance().executeUpdate(
        "insert into part_download_table(book_id, part_id, status, total_page, create_timestamp) values (?,?,?,?,?)",
        {book, part, status, static_cast<long long>(pages.size()), stamp}));
    // Rows are inserted highest page first, so that table order and page order differ.
    for (int i = static_cast<int>(pages.size()) - 1; i >= 0; --i) {
        ASSERT_TRUE(DB::instance().executeUpdate(
            "insert into page_download_table(book_id, part_id, page_id, page_number, url, status, referer) "
            "values (?,?,?,?,?,?,?)",
            {book, part, std::to_string(i), static_cast<long long>(i + 1), "u" + std::to_string(i),
             static_cast<long long>(pages[i]), std::string("r")}));
    }
}

// Turns each page into chapter/page/referer, such as 30/1/r, so that order and content compare in
// one step; "-" marks a page without a referer.
std::vector<std::string> keysOf(const std::vector<DPageModel>& pages) {
    std::vector<std::string> keys;
    for (const auto& p : pages) keys.push_back(std::to_string(p.partID) + "/" + p.pageID + "/" + p.referUrl.value_or("-"));
    return keys;
}

using DBOperatorPageDownloadTableTest = testsupport::PlatformTest;

TEST_F(DBOperatorPageDownloadTableTest, PagesToFetchAtStartUp) {
    chapterWithPages(1, 50, 5, "2026-03-14 10:00:02.000000", {2, 1, 0});
    chapterWithPages(1, 30, 3, "2026-03-14 10:00:01.000000", {0, 1, 2});
    chapterWithPages(2, 60, 4, "2026-03-14 10:00:00.000000", {0, 1});
    // Chapter 30 was queued a second before 50 and comes first. Chapter 60 is the oldest but
    // paused at 4, so it is left out. Stored pages are missing, and failed ones are listed with
    // the pending.
    EXPECT_EQ(keysOf(Pages::queryAllForDownloadingOrFailedPages()),
              (std::vector<std::string>{"30/1/r", "30/0/r", "50/2/r", "50/1/r"}));
    // Stricter than the list above: only pending pages of chapters at 3, so neither the failed
    // page 1 nor chapter 50 appears.
    EXPECT_EQ(keysOf(Pages::queryAllDownloadingPages()), (std::vector<std::string>{"30/0/r"}));
    // Names come in page order whatever the page's state, although the rows were inserted
    // backwards.
    EXPECT_EQ(Pages::getPagesFileNameByBookID(1, 50), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_TRUE(Pages::getPagesFileNameByBookID(1, 51).empty());
}

TEST_F(DBOperatorPageDownloadTableTest, StoredPageKeepsItsFileCheckUntilItIsSentBack) {
    chapterWithPages(1, 5, 3, "t", {2, 2, 0});
    // The helper does not set finish_page, so it is brought in line with the two stored pages
    // before the third one ends.
    ASSERT_TRUE(DB::instance().executeUpdate("update part_download_table set finish_page=2"));
    bool finished = false, failed = false;
    // Both values need care with width: the size exceeds 32 bits, and the checksum is above
    // 2147483647, so a signed 32-bit reading would turn it negative.
    ASSERT_TRUE(Pages::pageEndByBookID(1, 5, "2", 2, finished, failed, 5000000000ULL, 0xCBF43926u));
    ASSERT_TRUE(finished);
    auto file = Pages::storedFileByBookID(1, 5, "2");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size, 5000000000ULL);
    EXPECT_EQ(file->crc, 0xCBF43926u);
    EXPECT_FALSE(Pages::storedFileByBookID(1, 5, "0")) << "stored before sizes were kept";

    // A damaged file sends its page back: the chapter runs again with one page pending.
    ASSERT_TRUE(Pages::resetPageByBookID(1, 5, "2"));
    EXPECT_FALSE(Pages::storedFileByBookID(1, 5, "2"));
    // Ending the third page had finished the chapter with 3 of 3; the reset takes it back to 3
    // (running) and 2 stored pages.
    auto rs = DB::instance().executeQuery("select status, finish_page, fail_page from part_download_table");
    ASSERT_TRUE(rs && rs->next());
    EXPECT_EQ(rs->longForColumn("status"), 3);
    EXPECT_EQ(rs->longForColumn("finish_page"), 2);
    EXPECT_EQ(rs->longForColumn("fail_page"), 0);
    // The page sent back is offered for fetching again, and it is the only one.
    auto pending = Pages::queryAllDownloadingPages();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].pageID, "2");

    EXPECT_FALSE(Pages::resetPageByBookID(1, 5, "9")) << "no such page";
}

TEST_F(DBOperatorPageDownloadTableTest, SendingBackAPageOfAPausedChapterKeepsItPaused) {
    chapterWithPages(1, 5, 4, "t", {2, 0});
    // Unlike the finished chapter above, one at 4 keeps its status; otherwise the reset would
    // start a download that was paused.
    ASSERT_TRUE(Pages::resetPageByBookID(1, 5, "0"));
    auto rs = DB::instance().executeQuery("select status, finish_page from part_download_table");
    ASSERT_TRUE(rs && rs->next());
    EXPECT_EQ(rs->longForColumn("status"), 4);
    // The only stored page was the one sent back, so none is left to count.
    EXPECT_EQ(rs->longForColumn("finish_page"), 0);
}

}  // namespace
