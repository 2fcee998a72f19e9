/*
 * Follows a comic's last read chapter from a BookPart into the store, out as a map and back into a
 * BookPart. The table keeps one row for a comic, while read_history keeps a position for each
 * station.
 */
#include "core/store/DBOperator_bigbook_readpart.h"

#include <gtest/gtest.h>

#include "core/store/DBOperator_read_history.h"
#include "tests/core/store/StoreTestSupport.h"
#include "tests/support/TestEnvironment.h"

using platform::Value;

namespace {

BookPart chapter(const std::string& id, std::optional<std::string> name) {
    BookPart p;
    p.part_id = id;
    p.partnumber = 8;
    // 2.25 has an exact form in both float and double, so the value read back can be compared with
    // ==.
    p.partsize = 2.25f;
    p.totalpage = 30;
    p.partName = std::move(name);
    return p;
}

using DBOperatorBigbookReadpartTest = testsupport::PlatformTest;

TEST_F(DBOperatorBigbookReadpartTest, SavedChapterRebuildsAsABookPart) {
    // The part id is above the signed 32-bit limit of 2147483647; it goes in as text, comes out of
    // the query as a number and is text again in the rebuilt BookPart.
    ASSERT_TRUE(DBOperator_bigbook_readpart::tryUpdateBigBookReadPartInfo(chapter("4000000001", "第8话 It's 100%"), 1, 11));
    auto d = DBOperator_bigbook_readpart::queryBigBookReadPartWithBigBookId(1);
    ASSERT_TRUE(d);
    EXPECT_EQ(*d, (Value{{"name", "第8话 It's 100%"}, {"part_id", 4000000001LL}, {"partnumber", 8},
                         {"partsize", 2.25}, {"totalpage", 30}, {"book_id", 11}}));
    BookPart rebuilt = BookPart::initWithDictionay(*d);
    EXPECT_EQ(rebuilt.part_id, "4000000001");
    EXPECT_EQ(rebuilt.partName, "第8话 It's 100%");
    EXPECT_EQ(DBOperator_bigbook_readpart::queryReadPartWithBigBookId(1), "第8话 It's 100%");
}

TEST_F(DBOperatorBigbookReadpartTest, ChapterWithoutNameReadsBackEmpty) {
    ASSERT_TRUE(DBOperator_bigbook_readpart::tryUpdateBigBookReadPartInfo(chapter("5", std::nullopt), 1, 11));
    EXPECT_EQ((*DBOperator_bigbook_readpart::queryBigBookReadPartWithBigBookId(1))["name"], "");
    // An empty string means a stored chapter without a name; std::nullopt below means that no
    // chapter is stored for the comic.
    EXPECT_EQ(DBOperator_bigbook_readpart::queryReadPartWithBigBookId(1), "");
    EXPECT_FALSE(DBOperator_bigbook_readpart::queryBigBookReadPartWithBigBookId(2));
    EXPECT_EQ(DBOperator_bigbook_readpart::queryReadPartWithBigBookId(2), std::nullopt);
}

TEST_F(DBOperatorBigbookReadpartTest, SwitchingStationReplacesTheComicRowKeepsPositionsPerStation) {
    ASSERT_TRUE(DBOperator_bigbook_readpart::tryUpdateBigBookReadPartInfo(chapter("5", "甲站第5话"), 1, 11));
    ASSERT_TRUE(DBOperator_read_history::insertReadHistoryWithBookID(11, chapter("5", "x"), 3));
    ASSERT_TRUE(DBOperator_bigbook_readpart::tryUpdateBigBookReadPartInfo(chapter("6", "乙站第6话"), 1, 12));
    ASSERT_TRUE(DBOperator_read_history::insertReadHistoryWithBookID(12, chapter("6", "x"), 1));
    // Station 12 took over the single row of comic 1, while the positions at stations 11 and 12
    // both stay.
    EXPECT_EQ(storetest::countRows("select count(*) from bigbook_readpart"), 1);
    EXPECT_EQ((*DBOperator_bigbook_readpart::queryBigBookReadPartWithBigBookId(1))["book_id"], 12);
    EXPECT_EQ(storetest::countRows("select count(*) from read_history"), 2);
    EXPECT_TRUE(DBOperator_bigbook_readpart::deleteBigBookReadPartWithBigBookId(1));
    EXPECT_FALSE(DBOperator_bigbook_readpart::queryBigBookReadPartWithBigBookId(1));
}

}  // namespace
