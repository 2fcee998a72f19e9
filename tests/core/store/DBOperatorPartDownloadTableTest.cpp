#include "core/store/DBOperator_part_download_table.h"

#include <gtest/gtest.h>

#include "core/store/DBOperator_page_download_table.h"
#include "tests/core/store/StoreTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace {

void queuePart(long long book, long long part, long long status, const std::string& stamp) {
    ASSERT_TRUE(DB::instance().executeUpdate(
        "insert into part_download_table(book_id, part_id, status, create_timestamp, name) values (?,?,?,?,?)",
        {book, part, status, stamp, std::string("第") + std::to_string(part) + "话"}));
}

void addPage(long long book, long long part, const std::string& page, long long status) {
    ASSERT_TRUE(DB::instance().executeUpdate(
        "insert into page_download_table(book_id, part_id, page_id, page_number, url, status) values (?,?,?,?,?,?)",
        {book, part, page, std::stoll(page) + 1, "http://img/" + std::to_string(part) + "/" + page + ".jpg", status}));
}

using DBOperatorPartDownloadTableTest = testsupport::PlatformTest;

TEST_F(DBOperatorPartDownloadTableTest, ChapterIdsOldestFirstOrNothing) {
    EXPECT_FALSE(DBOperator_part_download_table::queryDownloadPartIDsByBookID(1));
    queuePart(1, 30, 6, "2026-03-14 10:00:00.000002");
    queuePart(1, 4000000000LL, 0, "2026-03-14 10:00:00.000001");
    queuePart(2, 99, 0, "2026-03-14 09:00:00.000000");
    auto ids = DBOperator_part_download_table::queryDownloadPartIDsByBookID(1);
    ASSERT_TRUE(ids);
    EXPECT_EQ(*ids, (std::vector<std::string>{"4000000000", "30"}));
}

TEST_F(DBOperatorPartDownloadTableTest, FinishedOnlyAtStateSix) {
    for (long long status = 0; status <= 6; ++status) queuePart(1, status, status, "t");
    for (long long status = 0; status <= 6; ++status) {
        EXPECT_EQ(DBOperator_part_download_table::isPartFinishByBookID(1, status), status == 6) << status;
    }
    EXPECT_FALSE(DBOperator_part_download_table::isPartFinishByBookID(1, 77));
}

TEST_F(DBOperatorPartDownloadTableTest, DownloadingPagesArePendingPagesOfRunningChapters) {
    EXPECT_TRUE(DBOperator_page_download_table::queryAllDownloadingPages().empty());
    queuePart(1, 10, 3, "2026-03-14 10:00:02.000000");
    queuePart(2, 20, 3, "2026-03-14 10:00:01.000000");
    queuePart(3, 30, 5, "2026-03-14 10:00:00.000000");  // ended with failures: not running
    addPage(1, 10, "0", 2);
    addPage(1, 10, "1", 0);
    addPage(2, 20, "0", 0);
    addPage(2, 20, "1", 1);
    addPage(3, 30, "0", 0);
    auto pages = DBOperator_page_download_table::queryAllDownloadingPages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].bookID, 2);
    EXPECT_EQ(pages[0].partID, 20);
    EXPECT_EQ(pages[0].pageID, "0");
    EXPECT_EQ(pages[0].url, "http://img/20/0.jpg");
    EXPECT_EQ(pages[1].bookID, 1);
    EXPECT_EQ(pages[1].pageID, "1");
}

}  // namespace
