/*
 * Station lists of a comic are written as Value arrays and read back, to check replacement, order,
 * deletion and refusal. A list goes in through tryUpdateBigBookSourceInfo, and the results are
 * read through the query methods or straight from bigbook_source_info. Before each test the
 * fixture stores comic 1 in bigbook_info, because the listing needs that row; comic 2, used as the
 * other owner, has none.
 */
#include "core/store/DBOperator_bigbook_source_info.h"

#include <gtest/gtest.h>

#include "core/store/DBOperator_bigbook_info.h"
#include "tests/core/store/StoreTestSupport.h"
#include "tests/support/TestEnvironment.h"

using platform::Value;

namespace {

// Here progresstype is the text "1", while the listing is expected to give the number 1. A
// totalpart of 20 also shows up in the message, as 更新至20话.
Value stationItem(long long bookId, const std::string& name, long long totalpart = 10) {
    return {{"book_id", bookId},      {"source_name", name},     {"updatemessage", "更新至" + std::to_string(totalpart) + "话"},
            {"updatedate", "2026-03-01"}, {"progresstype", "1"}, {"totalpart", totalpart}};
}

class DBOperatorBigbookSourceInfoTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        BigBook b;
        b.bigbook_id = 1;
        // A fatal failure in SetUp keeps the test body from running, so no test starts without
        // comic 1.
        ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookInfo(b));
    }
    // Reads the stored positions directly, since the listed records do not carry indexnum. A
    // failed query gives an empty vector, just as no rows would.
    static std::vector<long long> indexes(long long bigBookId) {
        auto rs = DB::instance().executeQuery(
            "select indexnum from bigbook_source_info where bigbook_id=? order by indexnum", {bigBookId});
        std::vector<long long> out;
        while (rs && rs->next()) out.push_back(rs->longForColumn("indexnum"));
        return out;
    }
};

TEST_F(DBOperatorBigbookSourceInfoTest, ReplacesStationsAndListsThemInOrder) {
    // Leaves one station for the next list to drop (12) and one for it to keep with new values
    // (11).
    ASSERT_TRUE(DBOperator_bigbook_source_info::tryUpdateBigBookSourceInfo(Value::array({stationItem(11, "甲站"), stationItem(12, "乙站")}), 1));
    ASSERT_TRUE(DBOperator_bigbook_source_info::tryUpdateBigBookSourceInfo(
        Value::array({stationItem(13, "It's 100%"), "skip", Value::object(), stationItem(11, "甲站", 20)}), 1));
    auto stations = DBOperator_bigbook_source_info::queryBigBookSourceInfoWithBigBookId(1);
    ASSERT_EQ(stations.size(), 2u);
    EXPECT_EQ(stations[0], (Value{{"book_id", 13}, {"source_name", "It's 100%"}, {"updatemessage", "更新至10话"},
                                  {"updatedate", "2026-03-01"}, {"progresstype", 1}, {"totalpart", 10}}));
    EXPECT_EQ(stations[1]["book_id"], 11);
    EXPECT_EQ(stations[1]["totalpart"], 20);
    EXPECT_EQ(indexes(1), (std::vector<long long>{0, 3}));  // skipped elements use up their position
    // Lookups by station need no comic id: the station's own row names its comic.
    EXPECT_EQ(DBOperator_bigbook_source_info::queryBigBookIdWithBookId(13), 1);
    EXPECT_EQ(DBOperator_bigbook_source_info::queryBookPartsWithBookId(11), 20);
    // Station 12 was not in the second list, so its row is gone and the lookup answers 0.
    EXPECT_EQ(DBOperator_bigbook_source_info::queryBigBookIdWithBookId(12), 0);
}

TEST_F(DBOperatorBigbookSourceInfoTest, EmptyListDeletesAll) {
    ASSERT_TRUE(DBOperator_bigbook_source_info::tryUpdateBigBookSourceInfo(Value::array({stationItem(11, "甲站")}), 1));
    // An empty array is a valid list without stations, so the call succeeds and clears the comic.
    EXPECT_TRUE(DBOperator_bigbook_source_info::tryUpdateBigBookSourceInfo(Value::array(), 1));
    EXPECT_TRUE(DBOperator_bigbook_source_info::queryBigBookSourceInfoWithBigBookId(1).empty());
    EXPECT_EQ(storetest::countRows("select count(*) from bigbook_source_info"), 0);
}

TEST_F(DBOperatorBigbookSourceInfoTest, StationOfAnotherComicFailsButOthersAreStored) {
    // The write succeeds although comic 2 has no bigbook_info row; only the listing depends on
    // that.
    ASSERT_TRUE(DBOperator_bigbook_source_info::tryUpdateBigBookSourceInfo(Value::array({stationItem(11, "甲站")}), 2));
    // Station 11 stays with comic 2 and makes the result false, yet 12 is stored. A false result
    // therefore does not mean that nothing was written.
    EXPECT_FALSE(DBOperator_bigbook_source_info::tryUpdateBigBookSourceInfo(Value::array({stationItem(11, "甲站"), stationItem(12, "乙站")}), 1));
    EXPECT_EQ(DBOperator_bigbook_source_info::queryBigBookIdWithBookId(11), 2);
    EXPECT_EQ(DBOperator_bigbook_source_info::queryBigBookIdWithBookId(12), 1);
    // Stations of a comic without a bigbook_info row are not listed.
    EXPECT_TRUE(DBOperator_bigbook_source_info::queryBigBookSourceInfoWithBigBookId(2).empty());
}

TEST_F(DBOperatorBigbookSourceInfoTest, StationOfTheReadingPosition) {
    ASSERT_TRUE(DBOperator_bigbook_source_info::tryUpdateBigBookSourceInfo(Value::array({stationItem(11, "甲"), stationItem(12, "乙")}), 1));
    struct Case {
        long long readBookId;
        long long expected;
    };
    // 12 and 11 are stations of the comic and are picked themselves. 0 and 99 are not, so the pick
    // falls back to 11, the first in the list.
    for (const Case& c : {Case{12, 12}, Case{11, 11}, Case{0, 11}, Case{99, 11}}) {
        auto pick = DBOperator_bigbook_source_info::queryBookIdsFromBigBookWithBigBookId(1, c.readBookId);
        ASSERT_EQ(pick.size(), 1u) << c.readBookId;
        EXPECT_EQ(pick[0], (Value{{"bookid", c.expected}, {"updatetime", "2026-03-01"}}));
    }
    // Comic 5 has no stations, so there is nothing to fall back to, even though 11 exists under
    // comic 1.
    EXPECT_TRUE(DBOperator_bigbook_source_info::queryBookIdsFromBigBookWithBigBookId(5, 11).empty());
}

TEST_F(DBOperatorBigbookSourceInfoTest, UpdateFromAStationBook) {
    ASSERT_TRUE(DBOperator_bigbook_source_info::tryUpdateBigBookSourceInfo(Value::array({stationItem(11, "甲")}), 1));
    Book b;
    b.book_id = "11";
    // These values differ from the stored 10, 1 and 2026-03-01, so a column left unwritten would
    // show.
    b.totalpart = 33;
    b.progresstype = 0;
    b.updatedate = "2026-03-10";
    ASSERT_TRUE(DBOperator_bigbook_source_info::updateBigSourceInfoWithBook(b));
    auto s = DBOperator_bigbook_source_info::queryBigBookSourceInfoWithBigBookId(1).at(0);
    EXPECT_EQ(s["totalpart"], 33);
    EXPECT_EQ(s["progresstype"], 0);
    EXPECT_EQ(s["updatedate"], "2026-03-10");
    // The id must be decimal as a whole; "11x" is not read as 11.
    b.book_id = "11x";
    EXPECT_FALSE(DBOperator_bigbook_source_info::updateBigSourceInfoWithBook(b));
}

}  // namespace
