/*
 * Checks the list of searched words: adding a word, reading the list newest first, and clearing
 * it. A row is identified by the word together with its kind, so a repeated search renews the time
 * of the existing row. Where order matters, the tests move the test clock between inserts, because
 * create_time is written in whole seconds. The length of the list depends on the screen height, a
 * setting shared between tests.
 */
#include "core/store/DBOperator_search_history.h"

#include <thread>

#include <gtest/gtest.h>

#include "platform/device/Screen.h"
#include "platform/runtime/Clock.h"
#include "tests/core/store/StoreTestSupport.h"
#include "tests/support/TestEnvironment.h"

using platform::Value;

namespace {

class DBOperatorSearchHistoryTest : public testsupport::PlatformTest {
protected:
    // Bounds set by a test outlive it, so they are put back here; otherwise the next test could
    // read a list of another length.
    void TearDown() override {
        platform::Screen::reset();
        PlatformTest::TearDown();
    }
};

TEST_F(DBOperatorSearchHistoryTest, SameWordTwiceKeepsOneRowWithTheLaterTime) {
    ASSERT_TRUE(DBOperator_search_history::insertSearchHistoryWithKeyword("海贼", 2));
    ASSERT_TRUE(DBOperator_search_history::insertSearchHistoryWithKeyword("火影", 2));
    platform::Clock::advanceManual(5);
    ASSERT_TRUE(DBOperator_search_history::insertSearchHistoryWithKeyword("海贼", 2));
    auto list = DBOperator_search_history::getSearchHistoryList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], (Value{{"keyword", "海贼"}, {"key_type", "2"}, {"create_time", "2026-03-14 15:09:31"}}));
    EXPECT_EQ(list[1]["keyword"], "火影");
}

TEST_F(DBOperatorSearchHistoryTest, WordsAreStoredAsTyped) {
    const std::vector<std::string> words = {"it's", "100%", "_%'", "'; delete from search_history; --",
                                            std::string(200, 'k') + "一个很长很长的中文搜索词"};
    for (const auto& w : words) {
        ASSERT_TRUE(DBOperator_search_history::insertSearchHistoryWithKeyword(w, 2)) << w;
        // One second between words gives each its own create_time and so a definite place in the
        // list.
        platform::Clock::advanceManual(1);
    }
    ASSERT_TRUE(DBOperator_search_history::insertSearchHistoryWithKeyword("it's", 1));  // another kind: another row
    auto list = DBOperator_search_history::getSearchHistoryList(30);
    ASSERT_EQ(list.size(), words.size() + 1);
    for (std::size_t i = 0; i < words.size(); ++i) EXPECT_EQ(list[words.size() - i]["keyword"], words[i]);  // the newest, kind 1, is first
    EXPECT_EQ(list[0]["key_type"], "1");
}

TEST_F(DBOperatorSearchHistoryTest, ListLengthFollowsTheScreenHeight) {
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(DBOperator_search_history::insertSearchHistoryWithKeyword("w" + std::to_string(i), 2));
        platform::Clock::advanceManual(1);
    }
    struct Case {
        double height;
        std::size_t length;
    };
    // With 40 rows stored, the lengths come from the height and not from a lack of rows: 736 and
    // 1024 both give 30.
    for (const Case& c : {Case{480, 7}, Case{568, 15}, Case{667, 25}, Case{736, 30}, Case{1024, 30}}) {
        platform::Screen::setBounds(320, c.height);
        auto list = DBOperator_search_history::getSearchHistoryList();
        ASSERT_EQ(list.size(), c.length) << c.height;
        EXPECT_EQ(list.front()["keyword"], "w39");
    }
    // The limit applies to reading; the rows left out of the list stay stored.
    EXPECT_EQ(storetest::countRows("select count(*) from search_history"), 40);
}

TEST_F(DBOperatorSearchHistoryTest, ConcurrentSearchesOfOneWordLeaveOneRow) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            // Forty inserts compete to be the first; a look and an insert not joined as one step
            // could leave two rows.
            for (int i = 0; i < 10; ++i) EXPECT_TRUE(DBOperator_search_history::insertSearchHistoryWithKeyword("同一个词", 2));
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(storetest::countRows("select count(*) from search_history"), 1);
}

TEST_F(DBOperatorSearchHistoryTest, ClearRemovesEverything) {
    ASSERT_TRUE(DBOperator_search_history::insertSearchHistoryWithKeyword("a", 2));
    EXPECT_TRUE(DBOperator_search_history::deleteSearchHistory());
    EXPECT_TRUE(DBOperator_search_history::getSearchHistoryList().empty());
    // On a closed database the writes answer false, while the list is empty just as after a clear,
    // so the list alone does not tell a caller which it was.
    DB::instance().closeDatabase();
    EXPECT_FALSE(DBOperator_search_history::deleteSearchHistory());
    EXPECT_FALSE(DBOperator_search_history::insertSearchHistoryWithKeyword("a", 2));
    EXPECT_TRUE(DBOperator_search_history::getSearchHistoryList().empty());
}

}  // namespace
