/*
 * Catalogue records are written through tryUpdateBookInfo and read back, as a whole or by single
 * getters, to pin down what a write stores, keeps or refuses. The number of writes matters: the
 * first one inserts a row without its version, and a later one for the same id adds it. Run states
 * set for a download are checked to land in book_download_table and to leave the catalogue row
 * alone.
 */
#include "core/store/DBOperator_book_info.h"

#include <gtest/gtest.h>

#include "tests/core/store/StoreTestSupport.h"
#include "tests/support/TestEnvironment.h"


namespace {

// A complete record with version "v3". Tests that need a gap reset the field afterwards.
Book station(const std::string& id, const std::string& name = "站点书") {
    Book b;
    b.book_id = id;
    b.book_name = name;
    b.book_author = "作者";
    b.gradescore = 7.5;
    b.totalpart = 120;
    b.progresstype = 1;
    b.coverurl = "http://img/b.jpg";
    b.updatedate = "2026-02-02 12:00:00";
    b.partVersion = "v3";
    return b;
}

using DBOperatorBookInfoTest = testsupport::PlatformTest;

TEST_F(DBOperatorBookInfoTest, FirstWriteLeavesVersionUnsetSecondStoresIt) {
    ASSERT_TRUE(DBOperator_book_info::tryUpdateBookInfo(station("501")));
    // The record carried v3, but the write that creates the row does not store it.
    EXPECT_EQ(DBOperator_book_info::getPartVersionFromBookID(501), std::nullopt);
    // The row exists now, so this write stores the version along with the new name.
    ASSERT_TRUE(DBOperator_book_info::tryUpdateBookInfo(station("501", "改名")));
    EXPECT_EQ(DBOperator_book_info::getPartVersionFromBookID(501), "v3");
    EXPECT_EQ(DBOperator_book_info::getBookNameFromBookID(501), "改名");
    auto book = DBOperator_book_info::bookInfoWithBookId(501);
    ASSERT_TRUE(book);
    EXPECT_EQ(book->book_id, "501");
    EXPECT_EQ(book->book_author, "作者");
    EXPECT_EQ(book->totalpart, 120);
    EXPECT_EQ(book->progresstype, 1);
    EXPECT_DOUBLE_EQ(book->gradescore, 7.5);
    EXPECT_EQ(book->updatedate, "2026-02-02 12:00:00");
    EXPECT_EQ(storetest::countRows("select count(*) from book_info"), 1);
}

TEST_F(DBOperatorBookInfoTest, AWriteWithoutAVersionKeepsTheStoredOne) {
    // station() fills in "v3", so the version has to be reset to get a write without one.
    auto withoutVersion = [](const std::string& id) {
        Book b = station(id, "新名");
        b.partVersion.reset();
        return b;
    };
    // A stored version stays; the rest of the row is written.
    ASSERT_TRUE(DBOperator_book_info::tryUpdateBookInfo(station("501")));
    // The second write is needed to get v3 into the row; after one write there would be no version
    // to keep.
    ASSERT_TRUE(DBOperator_book_info::tryUpdateBookInfo(station("501")));
    ASSERT_EQ(DBOperator_book_info::getPartVersionFromBookID(501), "v3");
    ASSERT_TRUE(DBOperator_book_info::tryUpdateBookInfo(withoutVersion("501")));
    EXPECT_EQ(DBOperator_book_info::getPartVersionFromBookID(501), "v3");
    EXPECT_EQ(DBOperator_book_info::getBookNameFromBookID(501), "新名");
    // A book never given a version still has none.
    ASSERT_TRUE(DBOperator_book_info::tryUpdateBookInfo(withoutVersion("502")));
    // Written twice because a first write never shows a version; only the second one proves that
    // none is made up.
    ASSERT_TRUE(DBOperator_book_info::tryUpdateBookInfo(withoutVersion("502")));
    EXPECT_EQ(DBOperator_book_info::getPartVersionFromBookID(502), std::nullopt);
    // A new version replaces the stored one.
    Book newer = station("501");
    newer.partVersion = "v4";
    ASSERT_TRUE(DBOperator_book_info::tryUpdateBookInfo(newer));
    EXPECT_EQ(DBOperator_book_info::getPartVersionFromBookID(501), "v4");
}

TEST_F(DBOperatorBookInfoTest, DownloadStateGoesToTheDownloadRowNotTheProgress) {
    ASSERT_TRUE(DBOperator_book_info::tryUpdateBookInfo(station("9000000001")));
    // The state is kept in this row, so it has to exist before the update. The id is above the
    // 32-bit range and must reach both tables whole.
    ASSERT_TRUE(DB::instance().executeUpdate("insert into book_download_table(book_id) values (?)", {9000000001LL}));
    ASSERT_TRUE(DBOperator_book_info::tryUpdateBookStatusForDownloaded(9000000001LL, 4));
    // A progresstype of 4 here would mean that the run state had overwritten the catalogue's
    // progress.
    EXPECT_EQ(DBOperator_book_info::bookInfoWithBookId(9000000001LL)->progresstype, 1);
    EXPECT_EQ(storetest::countRows("select download_state from book_download_table"), 4);
}

TEST_F(DBOperatorBookInfoTest, NullTextsReadAsEmptyAndMissingRowsAsNothing) {
    // Only the id is given, so the text columns have no value of their own.
    ASSERT_TRUE(DB::instance().executeUpdate("insert into book_info(book_id) values (?)", {7LL}));
    auto book = DBOperator_book_info::bookInfoWithBookId(7);
    ASSERT_TRUE(book);
    EXPECT_EQ(book->book_name, "");
    EXPECT_EQ(book->coverurl, "");
    // The single getter answers nothing where the whole record gives an empty text. Comics 7 and 8
    // look alike through it, so it cannot tell a missing name from a missing row.
    EXPECT_EQ(DBOperator_book_info::getBookNameFromBookID(7), std::nullopt);
    EXPECT_FALSE(DBOperator_book_info::bookInfoWithBookId(8));
    EXPECT_EQ(DBOperator_book_info::getBookNameFromBookID(8), std::nullopt);
    EXPECT_TRUE(DBOperator_book_info::tryUpdateBookStatusForDownloaded(8, 3));  // no row: still answers success
}

TEST_F(DBOperatorBookInfoTest, TextsRoundTripAndNonDecimalIdsAreRefused) {
    // The quote and the percent sign would upset a statement put together from text, and the last
    // name, over 1000 bytes long, would show a fixed-size buffer. Each round overwrites comic 1.
    for (const std::string& name : std::vector<std::string>{"O'Neil", "50%进度", std::string(1000, 'x') + "长中文"}) {
        ASSERT_TRUE(DBOperator_book_info::tryUpdateBookInfo(station("1", name)));
        EXPECT_EQ(DBOperator_book_info::bookInfoWithBookId(1)->book_name, name);
    }
    // An id has to be decimal from end to end: "12a" is not cut to 12, nor "1 or 1=1" to 1.
    for (const std::string id : {"", "12a", "abc", "1 or 1=1"}) {
        EXPECT_FALSE(DBOperator_book_info::tryUpdateBookInfo(station(id))) << id;
    }
    Book noId = station("1");
    // book_id is optional, and a record without one is refused like one with an empty id.
    noId.book_id.reset();
    EXPECT_FALSE(DBOperator_book_info::tryUpdateBookInfo(noId));
    // The one row is comic 1 from the round trips; the refused writes added nothing.
    EXPECT_EQ(storetest::countRows("select count(*) from book_info"), 1);
}

}  // namespace
