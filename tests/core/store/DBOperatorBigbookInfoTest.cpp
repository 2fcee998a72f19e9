/*
 * Writes rows of bigbook_info and reads them back, because the writes themselves answer only true
 * or false. The tests build a comic with comic(), store it as a whole row, then change single
 * columns or its membership in the collected and history lists, and check both what changed and
 * what stayed. Times stored by collecting or visiting come from a manual clock, so they can be
 * compared exactly. The last read chapter lives in a second table and supplies a name when the row
 * has none. The last tests cover missing rows and a closed database.
 */
#include "core/store/DBOperator_bigbook_info.h"

#include <functional>

#include <gtest/gtest.h>

#include "core/store/DBOperator_bigbook_readpart.h"
#include "core/store/DBOperator_read_history.h"
#include "platform/foundation/Log.h"
#include "platform/runtime/Clock.h"
#include "tests/core/store/StoreTestSupport.h"
#include "tests/support/TestEnvironment.h"

using platform::Value;

namespace {

// Some values are chosen to show conversion: ranking and readernum are texts here but come back as
// the numbers 12 and 0. Fields left out, such as iscollected and read_bookid, keep the defaults of
// BigBook, so a test that needs them sets them itself.
BigBook comic(long long id, const std::string& name = "漫画") {
    BigBook b;
    b.bigbook_id = id;
    b.bigbook_name = name;
    b.bigbook_author = "作者";
    b.bigbook_brief = "简介";
    b.coverurl = "http://img/c.jpg";
    b.gradescore = 8.5;
    b.discusscount = 3;
    b.updatedate = "2026-01-01 00:00:00";
    b.ranking = "12th";
    b.readernum = "";
    b.adgroupid = "40";
    b.needpagediscuss = 1;
    b.progresstype = 1;
    return b;
}

class DBOperatorBigbookInfoTest : public testsupport::PlatformTest {
protected:
    void advance(double seconds) { platform::Clock::advanceManual(seconds); }
};

TEST_F(DBOperatorBigbookInfoTest, WholeRowWriteInsertsThenUpdatesAndReadsBack) {
    ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookInfo(comic(1)));
    auto row = DBOperator_bigbook_info::queryBigbookInfoWithId(1);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->size(), 24u);
    EXPECT_EQ((*row)["bigbook_id"], "1");
    EXPECT_EQ((*row)["bigbook_name"], "漫画");
    EXPECT_EQ((*row)["gradescore"], 8.5);
    EXPECT_EQ((*row)["iscollected"], false);
    EXPECT_EQ((*row)["ranking"], 12);     // leading digits of "12th"
    EXPECT_EQ((*row)["readernum"], 0);    // empty text
    EXPECT_EQ((*row)["adgroupid"], 40);
    EXPECT_EQ((*row)["readpart_name"], "");
    EXPECT_EQ((*row)["update_part_name"], "");
    EXPECT_EQ((*row)["extensionimage"], "");  // an absent text is stored as none
    EXPECT_EQ((*row)["updatetime"], "2026-01-01 00:00:00");
    EXPECT_TRUE(DBOperator_bigbook_info::queryNeedShowDanmuWithBigBookId(1));

    // The latest chapter's name goes in through its own statement first, so that the whole-row
    // write below has something it could wrongly overwrite.
    ASSERT_TRUE(DBOperator_bigbook_info::updateBigBookLastName("最近更新：第9话", 1));
    BigBook changed = comic(1, "新名字");
    changed.iscollected = true;
    ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookInfo(changed));
    row = DBOperator_bigbook_info::queryBigbookInfoWithId(1);
    EXPECT_EQ((*row)["bigbook_name"], "新名字");
    EXPECT_EQ((*row)["iscollected"], true);
    EXPECT_EQ((*row)["update_part_name"], "最近更新：第9话");  // the whole-row write leaves it
    EXPECT_EQ(storetest::countRows("select count(*) from bigbook_info"), 1);
}

TEST_F(DBOperatorBigbookInfoTest, OutsideTextsRoundTripUnchanged) {
    // Texts that would break a statement joined from strings: both kinds of quote, a percent sign,
    // a text that would close the statement and start a delete, and one of more than 800 bytes
    // with multi-byte characters inside.
    const std::vector<std::string> names = {"It's a \"quote\"", "100% 热血", "'); delete from bigbook_info; --",
                                            std::string(300, 'a') + std::string("很长的中文名字") + std::string(500, 'z')};
    long long id = 10;
    for (const auto& name : names) {
        BigBook b = comic(++id, name);
        b.bigbook_brief = name;
        ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookInfo(b)) << name;
        ASSERT_TRUE(DBOperator_bigbook_info::updateHistoryLastReadPartNameWithBigBookId(id, name));
        ASSERT_TRUE(DBOperator_bigbook_info::updateBigBookLastName(name, id));
        auto row = DBOperator_bigbook_info::queryBigbookInfoWithId(id);
        ASSERT_TRUE(row);
        EXPECT_EQ((*row)["bigbook_name"], name);
        EXPECT_EQ((*row)["bigbook_brief"], name);
        EXPECT_EQ((*row)["readpart_name"], name);
        EXPECT_EQ(DBOperator_bigbook_info::queryUpdatePartNameWithBigBookId(id), name);
    }
    // Four rows are still there: the delete inside the third text was stored as characters and not
    // run.
    EXPECT_EQ(storetest::countRows("select count(*) from bigbook_info"), static_cast<long long>(names.size()));
}

TEST_F(DBOperatorBigbookInfoTest, ComicWithoutIdIsNotStored) {
    BigBook b = comic(1);
    b.bigbook_id.reset();
    EXPECT_FALSE(DBOperator_bigbook_info::tryUpdateBigBookInfo(b));
    EXPECT_FALSE(DBOperator_bigbook_info::updateHistoryBigBookInfo(b, "x", 3, false));
    EXPECT_EQ(storetest::countRows("select count(*) from bigbook_info"), 0);
}

TEST_F(DBOperatorBigbookInfoTest, HistoryRowWriteMarksUnreadAndChoosesTheStation) {
    // For a new row isHistory chooses where read_bookid comes from: true takes the station held by
    // the comic (55), false takes the station passed as an argument (66).
    struct Case {
        bool isHistory;
        long long expectedReadBook;
    };
    for (const Case& c : {Case{true, 55}, Case{false, 66}}) {
        // Separate ids give each case the insert branch; with one id the second case would find
        // the row of the first.
        BigBook b = comic(c.isHistory ? 1 : 2);
        b.read_bookid = 55;
        b.ishistory = true;
        ASSERT_TRUE(DBOperator_bigbook_info::updateHistoryBigBookInfo(b, "最近更新：第3话", 66, c.isHistory));
        auto row = DBOperator_bigbook_info::queryBigbookInfoWithId(*b.bigbook_id);
        ASSERT_TRUE(row);
        EXPECT_EQ((*row)["read_bookid"], c.expectedReadBook);
        EXPECT_EQ((*row)["readpart_name"], "未看");
        EXPECT_EQ((*row)["update_part_name"], "最近更新：第3话");
        EXPECT_EQ((*row)["ishistory"], true);
        EXPECT_EQ((*row)["ranking"], 0);  // not written by the history write
        // The comic has needpagediscuss 1, yet the answer is false, because a row inserted by the
        // history write does not take that column from it.
        EXPECT_FALSE(DBOperator_bigbook_info::queryNeedShowDanmuWithBigBookId(*b.bigbook_id));
    }
    // The update branch writes the history columns and keeps the others.
    ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookInfo(comic(1)));
    // Row 1 exists since the loop, so both writes are updates: the first brings ranking to 12, the
    // second sets the history columns and must leave the 12.
    ASSERT_TRUE(DBOperator_bigbook_info::updateHistoryBigBookInfo(comic(1), "x", 9, false));
    auto row = DBOperator_bigbook_info::queryBigbookInfoWithId(1);
    EXPECT_EQ((*row)["update_part_name"], "x");
    EXPECT_EQ((*row)["ranking"], 12);
}

// "未看" means that nothing was read: the history write (a chapter tapped whether or not it ever
// shows, a comic collected) names a comic so only when no chapter read is stored for it.
TEST_F(DBOperatorBigbookInfoTest, HistoryRowWriteKeepsTheChapterReadBefore) {
    // stored and shelf differ when the row has no name but a last read chapter exists: the write
    // leaves the name empty, and the list then names that chapter. Writing 未看 there would hide it,
    // because the list falls back only when the name is NULL or empty.
    struct Case {
        const char* what;
        bool rowBefore;                         // a row exists before the write
        std::optional<std::string> nameBefore;  // its readpart_name (nothing: NULL)
        std::optional<std::string> lastRead;    // the comic's last read chapter
        std::string stored;                     // readpart_name after the write ("" for NULL or empty)
        std::string shelf;                      // what the history list names
    };
    const std::vector<Case> cases = {
        {"a new row of a comic never read", false, std::nullopt, std::nullopt, "未看", "未看"},
        {"a new row of a comic with a last read chapter", false, std::nullopt, "第5话", "", "第5话"},
        {"a row read to 第2话", true, "第2话", std::nullopt, "第2话", "第2话"},
        {"a row read to 第2话 with its last read chapter", true, "第2话", "第2话", "第2话", "第2话"},
        {"a row marked not read", true, "未看", std::nullopt, "未看", "未看"},
        {"a row without a name, nothing read", true, std::nullopt, std::nullopt, "未看", "未看"},
        {"a row with an empty name, nothing read", true, std::string(), std::nullopt, "未看", "未看"},
        {"a row without a name and a last read chapter", true, std::nullopt, "第7话", "", "第7话"},
        {"a row with an empty name and a last read chapter", true, std::string(), "第6话", "", "第6话"},
    };
    long long id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++id;
        if (c.rowBefore) {
            ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookInfo(comic(id)));
            // An empty string is still a value and is written; only std::nullopt skips this write
            // and leaves the column NULL.
            if (c.nameBefore)
                ASSERT_TRUE(DBOperator_bigbook_info::updateHistoryLastReadPartNameWithBigBookId(id, *c.nameBefore));
        }
        // The last read chapter has its own table, so it can exist for a comic that has no row
        // here yet, as in the second case.
        if (c.lastRead) {
            BookPart part;
            part.part_id = "3";
            part.partName = c.lastRead;
            ASSERT_TRUE(DBOperator_bigbook_readpart::tryUpdateBigBookReadPartInfo(part, id, 900));
        }
        BigBook b = comic(id);
        b.ishistory = true;
        ASSERT_TRUE(DBOperator_bigbook_info::updateHistoryBigBookInfo(b, "最近更新：第24话", 900, false));
        const auto row = DBOperator_bigbook_info::queryBigbookInfoWithId(id);
        ASSERT_TRUE(row);
        EXPECT_EQ((*row)["readpart_name"], c.stored);
        EXPECT_EQ((*row)["update_part_name"], "最近更新：第24话");
        EXPECT_EQ((*row)["read_bookid"], 900);
        // The history list also holds comics of the earlier cases, so the row is looked up by id.
        // Without the flag the loop would pass even if the comic were not listed at all.
        bool listed = false;
        for (const auto& shelfRow : DBOperator_bigbook_info::getCollectedBigBooks(true)) {
            if (shelfRow["bigbook_id"] != std::to_string(id)) continue;
            listed = true;
            EXPECT_EQ(shelfRow["readpart_name"], c.shelf);
        }
        EXPECT_TRUE(listed);
    }
}

// The history write (a chapter opened from the comic's page, a comic collected) is given a copy of
// the row made earlier, when the page loaded. Whatever another writer stored since (another page's
// station change, the update check's count, a collect, the visit's time, a newer detail answer)
// stays; only the columns the write is for change.
TEST_F(DBOperatorBigbookInfoTest, TheHistoryWriteChangesOnlyItsOwnColumnsOfAStoredRow) {
    // stays is the value expected in column after the history write; a null Value means that the
    // value read just before that write is expected.
    struct Case {
        const char* what;
        const char* column;
        std::function<void(long long id)> since;  // what another writer stores after the copy was made
        Value stays;
    };
    const std::vector<Case> cases = {
        {"the station chosen on another page", "read_bookid",
         [](long long id) { ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookReadBookId(22, id)); }, 22},
        {"the update check's count", "updatecount",
         [](long long id) { ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookUpdateCount(3, id)); }, 3},
        {"a collect", "iscollected",
         [](long long id) { ASSERT_TRUE(DBOperator_bigbook_info::addCollectBigBookInfo2BookShelf(id)); }, true},
        {"a newer detail answer's name", "bigbook_name",
         [](long long id) { ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookInfo(comic(id, "新名字"))); }, "新名字"},
        {"the visit's time", "updatetime",
         [this](long long id) {
             // Each run moves the clock another minute, so the stored time has no fixed value to
             // name; the null Value after this lambda makes the test compare with the row read
             // before the history write.
             advance(60);
             ASSERT_TRUE(DBOperator_bigbook_info::addBigBookInfo2BookShelfHistory(id));
         },
         Value()},
    };
    long long id = 300;
    for (const auto& c : cases) {
        for (const bool isHistory : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.what << (isHistory ? ", a chapter opened" : ", a collect"));
            ++id;
            // page plays the copy made when the page loaded: it is stored once, then c.since
            // changes the row, and page goes into the history write with its old values. In the
            // station case the copy holds 11 and the row 22, and opening a chapter must leave the
            // 22.
            BigBook page = comic(id);
            page.read_bookid = 11;
            ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookInfo(page));
            c.since(id);
            const Value before = *DBOperator_bigbook_info::queryBigbookInfoWithId(id);
            page.ishistory = true;
            ASSERT_TRUE(DBOperator_bigbook_info::updateHistoryBigBookInfo(page, "最近更新：第3话", 11, isHistory));
            // For a collect the station argument 11 replaces the 22, which is why that pair is
            // left out of the column check.
            const Value after = *DBOperator_bigbook_info::queryBigbookInfoWithId(id);
            // A collect names the station to read (its own column): the station case is the
            // chapter's only.
            if (!(isHistory == false && std::string(c.column) == "read_bookid"))
                EXPECT_EQ(after[c.column], c.stays.is_null() ? before[c.column] : c.stays);
            EXPECT_EQ(after["update_part_name"], "最近更新：第3话");
            EXPECT_EQ(after["ishistory"], true);
            EXPECT_EQ(after["readpart_name"], "未看");
        }
    }
    // No text given leaves the stored latest chapter's name.
    ASSERT_TRUE(DBOperator_bigbook_info::updateBigBookLastName("最近更新：第9话", id));
    ASSERT_TRUE(DBOperator_bigbook_info::updateHistoryBigBookInfo(comic(id), std::nullopt, 11, true));
    EXPECT_EQ((*DBOperator_bigbook_info::queryBigbookInfoWithId(id))["update_part_name"], "最近更新：第9话");
}

TEST_F(DBOperatorBigbookInfoTest, CollectAnswers) {
    ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookInfo(comic(1)));
    ASSERT_TRUE(DBOperator_bigbook_info::addCollectBigBookInfo2BookShelf(1));
    auto first = (*DBOperator_bigbook_info::queryBigbookInfoWithId(1))["updatetime"];
    EXPECT_EQ(first, "2026-03-14 15:09:26");
    EXPECT_TRUE(DBOperator_bigbook_info::queryBigBookIsCollectedWithId(1));
    // If the second collect wrote the time again, it would read 15:10:26 and the comparison below
    // would fail.
    advance(60);
    EXPECT_TRUE(DBOperator_bigbook_info::addCollectBigBookInfo2BookShelf(1));  // already collected: time unchanged
    EXPECT_EQ((*DBOperator_bigbook_info::queryBigbookInfoWithId(1))["updatetime"], first);
    // A comic without a row cannot be collected.
    EXPECT_FALSE(DBOperator_bigbook_info::addCollectBigBookInfo2BookShelf(404));
    EXPECT_FALSE(DBOperator_bigbook_info::queryBigBookIsCollectedWithId(404));
    EXPECT_EQ(storetest::countRows("select count(*) from bigbook_info"), 1);
}

TEST_F(DBOperatorBigbookInfoTest, ShelfListsByMembershipNewestFirst) {
    for (long long id : {1, 2, 3}) ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookInfo(comic(id, "c" + std::to_string(id))));
    // One second between the steps gives the comics different times; with equal times newest first
    // would not settle the order. Comic 3 is in both lists and was touched last, so it leads both,
    // while 1 is only collected and 2 only visited.
    ASSERT_TRUE(DBOperator_bigbook_info::addCollectBigBookInfo2BookShelf(1));
    advance(1);
    ASSERT_TRUE(DBOperator_bigbook_info::addBigBookInfo2BookShelfHistory(2));
    advance(1);
    ASSERT_TRUE(DBOperator_bigbook_info::addCollectBigBookInfo2BookShelf(3));
    advance(1);
    ASSERT_TRUE(DBOperator_bigbook_info::addBigBookInfo2BookShelfHistory(3));

    auto ids = [](const std::vector<Value>& rows) {
        std::vector<std::string> out;
        for (const auto& r : rows) out.push_back(r["bigbook_id"]);
        return out;
    };
    EXPECT_EQ(ids(DBOperator_bigbook_info::getCollectedBigBooks(false)), (std::vector<std::string>{"3", "1"}));
    EXPECT_EQ(ids(DBOperator_bigbook_info::getCollectedBigBooks(true)), (std::vector<std::string>{"3", "2"}));
    auto row = DBOperator_bigbook_info::getCollectedBigBooks(true).front();
    // A list row is narrower than the 24 columns of the single-row query and has book_id but no
    // read_bookid, so code written for one kind of row cannot simply be handed the other.
    EXPECT_EQ(row.size(), 16u);
    EXPECT_TRUE(row.contains("book_id"));
    EXPECT_FALSE(row.contains("read_bookid"));
    EXPECT_TRUE(DBOperator_bigbook_info::deleteAllHistory());
    EXPECT_TRUE(DBOperator_bigbook_info::deleteAllCollect());
    EXPECT_TRUE(DBOperator_bigbook_info::getCollectedBigBooks(true).empty());
    EXPECT_TRUE(DBOperator_bigbook_info::getCollectedBigBooks(false).empty());
    EXPECT_EQ(storetest::countRows("select count(*) from bigbook_info"), 3);
}

TEST_F(DBOperatorBigbookInfoTest, ShelfChapterNameFallsBackToTheLastReadChapter) {
    // NULL and an empty name both fall back to the last read chapter, while 未看 counts as a name
    // and stays even though 第7话 is stored as read. With neither, the shown text is empty.
    struct Case {
        std::optional<std::string> readpartName;  // nothing: leave the column NULL
        std::optional<std::string> lastRead;      // nothing: no last read chapter
        std::string shown;
    };
    const std::vector<Case> cases = {
        {std::nullopt, "第5话", "第5话"},
        {std::string(""), "第6话", "第6话"},
        {std::string("未看"), "第7话", "未看"},
        {std::nullopt, std::nullopt, ""},
    };
    long long id = 0;
    for (const auto& c : cases) {
        // Ids start at 1 and follow the order of cases, which the lookup cases[rowId - 1] below
        // relies on.
        ++id;
        ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookInfo(comic(id)));
        ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateHistoryWithBigBookId(id));
        if (c.readpartName) {
            ASSERT_TRUE(DBOperator_bigbook_info::updateHistoryLastReadPartNameWithBigBookId(id, *c.readpartName));
        }
        if (c.lastRead) {
            BookPart part;
            part.part_id = "1";
            part.partName = c.lastRead;
            ASSERT_TRUE(DBOperator_bigbook_readpart::tryUpdateBigBookReadPartInfo(part, id, 100 + id));
        }
    }
    auto rows = DBOperator_bigbook_info::getCollectedBigBooks(true);
    ASSERT_EQ(rows.size(), cases.size());
    for (const auto& row : rows) {
        // The query gives the id as text, so it is parsed before it serves as an index; matching
        // by id keeps the check free of the list's order.
        long long rowId = std::stoll(row["bigbook_id"].get<std::string>());
        EXPECT_EQ(row["readpart_name"], cases[rowId - 1].shown) << rowId;
    }
}

TEST_F(DBOperatorBigbookInfoTest, LeavingBothListsRemovesTheComic) {
    ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookInfo(comic(1)));
    ASSERT_TRUE(DBOperator_bigbook_info::addCollectBigBookInfo2BookShelf(1));
    ASSERT_TRUE(DBOperator_bigbook_info::addBigBookInfo2BookShelfHistory(1));

    ASSERT_TRUE(DBOperator_bigbook_info::deleteBigBookInfoFromBookShelf(1));
    EXPECT_TRUE(DBOperator_bigbook_info::queryBigBookIsCollectedWithId(1));
    EXPECT_FALSE(DBOperator_bigbook_info::queryBigBookIdInHistoryIsExistWithBigBookID(1));
    // This query answers true when the comic is in neither list, so false here means that one
    // membership, the collect, is left. The answer turns true after the next delete, when that is
    // gone too.
    EXPECT_FALSE(DBOperator_bigbook_info::queryHistoryAndCollectIsExistBookWithBigBookId(1));

    ASSERT_TRUE(DBOperator_bigbook_info::deleteCollectWithBigBookId(1));
    EXPECT_TRUE(DBOperator_bigbook_info::queryHistoryAndCollectIsExistBookWithBigBookId(1));
    EXPECT_TRUE(DBOperator_bigbook_info::deleteHitoryAndCollectTableWithBigBookID(1));
    EXPECT_FALSE(DBOperator_bigbook_info::queryBigbookInfoWithId(1));
    EXPECT_TRUE(DBOperator_bigbook_info::queryHistoryAndCollectIsExistBookWithBigBookId(1));  // no row: in neither list
}

TEST_F(DBOperatorBigbookInfoTest, SingleColumnQueriesAndTheirNoRowAnswers) {
    ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookInfo(comic(1)));
    // This station id is above the 32-bit range; it must come back whole and also find the row in
    // the queries by station below.
    ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookReadBookId(8000000000LL, 1));
    ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookUpdateCount(4, 1));
    EXPECT_EQ(DBOperator_bigbook_info::queryReadBookIdWithBigBookId(1), 8000000000LL);
    EXPECT_EQ((*DBOperator_bigbook_info::queryBigbookInfoWithId(1))["updatecount"], 4);
    // The row exists but has no latest chapter's name, so a fixed text is given. A missing row
    // gives std::nullopt instead, as comic 2 shows below, which lets a caller tell the two apart.
    EXPECT_EQ(DBOperator_bigbook_info::queryUpdatePartNameWithBigBookId(1), "未获取到最近更新");
    EXPECT_EQ(DBOperator_bigbook_info::getLastUpdataTimeWithBookId(8000000000LL), "2026-01-01 00:00:00");
    EXPECT_EQ(DBOperator_bigbook_info::getLastUpdataPartNameWithBookId(8000000000LL), std::nullopt);  // NULL column

    EXPECT_EQ(DBOperator_bigbook_info::queryReadBookIdWithBigBookId(2), 0);
    EXPECT_EQ(DBOperator_bigbook_info::queryUpdatePartNameWithBigBookId(2), std::nullopt);
    EXPECT_FALSE(DBOperator_bigbook_info::queryNeedShowDanmuWithBigBookId(2));
    EXPECT_FALSE(DBOperator_bigbook_info::queryBigbookInfoWithId(2));
    EXPECT_EQ(DBOperator_bigbook_info::getLastUpdataTimeWithBookId(12345), "");
    // Updates of a missing row change nothing and answer as before.
    EXPECT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookUpdateCount(1, 2));
    EXPECT_TRUE(DBOperator_bigbook_info::addBigBookInfo2BookShelfHistory(2));
    // Neither update created a row for comic 2; their true says only that the statement ran.
    EXPECT_EQ(storetest::countRows("select count(*) from bigbook_info"), 1);
}

TEST_F(DBOperatorBigbookInfoTest, FailingDatabaseGivesTheNoRowAnswers) {
    ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookInfo(comic(1)));
    // With the connection closed no statement can run, so the row of comic 1 cannot be read and
    // the writes answer false. The query answers alone do not tell a failure from an absent row;
    // the log checked at the end does.
    DB::instance().closeDatabase();
    EXPECT_FALSE(DBOperator_bigbook_info::tryUpdateBigBookInfo(comic(2)));
    EXPECT_FALSE(DBOperator_bigbook_info::queryBigbookInfoWithId(1));
    EXPECT_TRUE(DBOperator_bigbook_info::getCollectedBigBooks(true).empty());
    EXPECT_FALSE(DBOperator_bigbook_info::addCollectBigBookInfo2BookShelf(1));
    EXPECT_FALSE(DBOperator_bigbook_info::deleteAllHistory());
    EXPECT_EQ(DBOperator_bigbook_info::queryReadBookIdWithBigBookId(1), 0);
    EXPECT_TRUE(DBOperator_bigbook_info::queryHistoryAndCollectIsExistBookWithBigBookId(1));
    EXPECT_FALSE(platform::Log::captured().empty());
}

}  // namespace
