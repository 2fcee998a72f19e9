/*
 * Checks that the store keeps one reading position per book, and what inserting, updating, reading
 * back and deleting do to it. The tests build a BookPart with chapter(), hand it to the static
 * calls of DBOperator_read_history with a book id and a page, then read the position back or count
 * rows. The book id alone picks the row, so a test that needs an untouched state takes a new id or
 * deletes first.
 */
#include "core/store/DBOperator_read_history.h"

#include <thread>

#include <gtest/gtest.h>

#include "platform/runtime/Clock.h"
#include "tests/core/store/StoreTestSupport.h"
#include "tests/support/TestEnvironment.h"

using platform::Value;

namespace {

// The 24 pages matter: a write limits the page to the chapter's count, so tests that save page 5
// or 9 get the same number back. An id of nullopt leaves the part without one.
BookPart chapter(std::optional<std::string> id, long long number = 3) {
    BookPart p;
    p.part_id = std::move(id);
    p.partnumber = number;
    p.partsize = 1.5f;
    p.totalpage = 24;
    p.partName = "第" + std::to_string(number) + "话";
    return p;
}

using DBOperatorReadHistoryTest = testsupport::PlatformTest;

TEST_F(DBOperatorReadHistoryTest, FirstSaveInsertsLaterSavesUpdate) {
    EXPECT_FALSE(DBOperator_read_history::isReadHistoryExistWithBookId(7));
    EXPECT_FALSE(DBOperator_read_history::getRecentReadHistoryWithBookID(7));
    // 3000000000 does not fit a signed 32-bit integer, so this id comes back unchanged only if it
    // is stored and read with a wider type.
    ASSERT_TRUE(DBOperator_read_history::insertReadHistoryWithBookID(7, chapter("3000000000"), 5));
    EXPECT_TRUE(DBOperator_read_history::isReadHistoryExistWithBookId(7));
    auto pos = DBOperator_read_history::getRecentReadHistoryWithBookID(7);
    ASSERT_TRUE(pos);
    EXPECT_EQ(*pos, (Value{{"histroy_id", "1"},
                           {"book_id", "7"},
                           {"part_id", "3000000000"},
                           {"part_number", "3"},
                           {"create_time", "2026-03-14 15:09:26"},
                           {"page_number", "5"}}));

    // 61 seconds carry 15:09:26 over the minute to 15:10:27, which shows that an update writes a
    // new create_time.
    platform::Clock::advanceManual(61);
    ASSERT_TRUE(DBOperator_read_history::updateReadHistoryWithBookID(7, chapter("42", 4), 9));
    pos = DBOperator_read_history::getRecentReadHistoryWithBookID(7);
    EXPECT_EQ((*pos)["part_id"], "42");
    EXPECT_EQ((*pos)["page_number"], "9");
    EXPECT_EQ((*pos)["create_time"], "2026-03-14 15:10:27");
    // A second insert of the same book updates its row rather than adding one.
    ASSERT_TRUE(DBOperator_read_history::insertReadHistoryWithBookID(7, chapter("43", 5), 1));
    EXPECT_EQ(storetest::countRows("select count(*) from read_history"), 1);
    EXPECT_EQ((*DBOperator_read_history::getRecentReadHistoryWithBookID(7))["part_id"], "43");
}

TEST_F(DBOperatorReadHistoryTest, ChapterIdForms) {
    struct Case {
        std::optional<std::string> id;
        bool stored;
        std::string readBack;
    };
    // "12; drop" begins with digits, so a parser that stops at the first other character would
    // take it as 12; the whole text has to be a number. An empty id is refused, unlike an absent
    // one.
    const std::vector<Case> cases = {
        {std::string("12"), true, "12"},
        {std::nullopt, true, ""},          // stored as NULL
        {std::string("12; drop"), false, ""},
        {std::string(""), false, ""},
    };
    long long book = 100;
    for (const auto& c : cases) {
        // A new book for each case, 101 to 104, keeps a row saved by an earlier case from
        // answering for a refused insert.
        ++book;
        EXPECT_EQ(DBOperator_read_history::insertReadHistoryWithBookID(book, chapter(c.id), 1), c.stored) << book;
        auto pos = DBOperator_read_history::getRecentReadHistoryWithBookID(book);
        EXPECT_EQ(pos.has_value(), c.stored) << book;
        if (pos) {
            EXPECT_EQ((*pos)["part_id"], c.readBack);
        }
    }
}

TEST_F(DBOperatorReadHistoryTest, UpdateWithoutRowAndDelete) {
    // True means the statement ran, not that a row changed: without a row for the book, an update
    // adds none.
    EXPECT_TRUE(DBOperator_read_history::updateReadHistoryWithBookID(1, chapter("1"), 1));
    EXPECT_EQ(storetest::countRows("select count(*) from read_history"), 0);
    ASSERT_TRUE(DBOperator_read_history::insertReadHistoryWithBookID(1, chapter("1"), 1));
    ASSERT_TRUE(DBOperator_read_history::insertReadHistoryWithBookID(2, chapter("1"), 1));
    EXPECT_TRUE(DBOperator_read_history::deleteReadHistoryByBookID(1));
    EXPECT_FALSE(DBOperator_read_history::isReadHistoryExistWithBookId(1));
    EXPECT_TRUE(DBOperator_read_history::isReadHistoryExistWithBookId(2));
}

TEST_F(DBOperatorReadHistoryTest, TwoThreadsSavingTheSameBookLeaveOneRow) {
    // Both threads can find no row and both insert, but only while the book is new, so each round
    // takes another id, 500 to 519.
    for (int round = 0; round < 20; ++round) {
        const long long book = 500 + round;
        std::vector<std::thread> threads;
        for (int t = 0; t < 2; ++t) {
            threads.emplace_back([book, t] {
                for (int i = 0; i < 5; ++i) {
                    // The reader's sequence: look, then insert or update.
                    if (DBOperator_read_history::isReadHistoryExistWithBookId(book)) {
                        EXPECT_TRUE(DBOperator_read_history::updateReadHistoryWithBookID(book, chapter("9", t), i + 1));
                    } else {
                        EXPECT_TRUE(DBOperator_read_history::insertReadHistoryWithBookID(book, chapter("9", t), i + 1));
                    }
                }
            });
        }
        for (auto& th : threads) th.join();
        EXPECT_EQ(storetest::countRows("select count(*) from read_history where book_id=" + std::to_string(book)), 1);
    }
}

}  // namespace

namespace {

// Every write stores a page the chapter has: past its count the last page, below 1 the first; a
// chapter whose count stands in for one not known keeps the page above 1.
TEST_F(DBOperatorReadHistoryTest, EveryWriteStoresAPageWithinTheChapter) {
    struct Case {
        const char* what;
        long long totalpage;
        bool standsIn;
        long long page, stored;
    };
    // A count of 1 that stands in for an unknown one must not pull page 18 down to 1, and a count
    // of 0 sets no upper limit, so page 7 stays.
    const Case cases[] = {
        {"page 18 of 16", 16, false, 18, 16}, {"page 16 of 16", 16, false, 16, 16}, {"page 0", 16, false, 0, 1},
        {"page -3", 16, false, -3, 1},        {"count unknown", 1, true, 18, 18},   {"no count", 0, false, 7, 7},
    };
    for (const bool insert : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (insert ? ", inserted" : ", updated"));
            // An insert over an existing row would act as an update, so the row of the previous
            // case goes first.
            ASSERT_TRUE(DBOperator_read_history::deleteReadHistoryByBookID(7));
            // Page 2 is not among the expected pages, so an update that wrote nothing would be
            // noticed.
            if (!insert) ASSERT_TRUE(DBOperator_read_history::insertReadHistoryWithBookID(7, chapter("42"), 2));
            BookPart part = chapter("42");
            part.totalpage = c.totalpage;
            part.totalpageStandsIn = c.standsIn;
            ASSERT_TRUE(insert ? DBOperator_read_history::insertReadHistoryWithBookID(7, part, c.page)
                               : DBOperator_read_history::updateReadHistoryWithBookID(7, part, c.page));
            EXPECT_EQ((*DBOperator_read_history::getRecentReadHistoryWithBookID(7))["page_number"],
                      std::to_string(c.stored));
        }
    }
}

}  // namespace
