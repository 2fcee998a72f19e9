// The download screens' data provider: removals one by one off the main thread with one completion
// on the main loop, whatever the input; the chapter rows of a comic by kind.
#include <gtest/gtest.h>

#include "core/store/DBOperator_book_download_table.h"
#include "core/store/DBOperator_page_download_table.h"
#include "library/download/DownloadDataProvider.h"
#include "tests/library/ManagerFixture.h"

namespace {
using namespace downloadtest;

class DownloadDataProviderTest : public ManagerFixture {
protected:
    // Removes through the provider and waits for the completion; the number of completions and
    // whether each ran on the main thread.
    std::vector<bool> remove(const Value& books, const Value& parts) {
        // Shared with the completion, which may come after the wait ran out and this frame ended.
        auto completions = std::make_shared<std::vector<bool>>();
        DownloadDataProvider::instance().removeDownloadByBookidNumbers(
            books, parts, [completions](bool) { completions->push_back(platform::MainLoop::instance().isMainThread()); });
        runUntil([&] { return !completions->empty(); }, 20);
        DownloadDataProvider::instance().drain();
        platform::MainLoop::instance().runPending();
        return *completions;
    }
    static long long rows(const char* table) {
        return queryInt(std::string("select count(*) from ") + table, {});
    }
    static std::vector<long long> partIds(const std::vector<DPartModel>& parts) {
        std::vector<long long> ids;
        for (const auto& part : parts) ids.push_back(part.partID);
        return ids;
    }
};

TEST_F(DownloadDataProviderTest, RemovesEveryPairThenCompletesOnceOnTheMainLoop) {
    auto& manager = DEradazManager::getInstance();
    EXPECT_TRUE(manager.downloadPartsByBookID(7, {chapter(7, 1), chapter(7, 2)}));
    EXPECT_TRUE(manager.downloadPartsByBookID(8, {chapter(8, 3)}));
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_EQ(rows("part_download_table"), 3);

    bool rowsGoneAtCompletion = false;
    int completions = 0;
    DownloadDataProvider::instance().removeDownloadByBookidNumbers(Value{7, "7", 8}, Value{1, 2, "3"}, [&](bool removed) {
        ++completions;
        rowsGoneAtCompletion = removed && platform::MainLoop::instance().isMainThread() && rows("part_download_table") == 0;
    });
    ASSERT_TRUE(runUntil([&] { return completions > 0; }, 20));
    settle();
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(rowsGoneAtCompletion) << "after every removal, on the main thread";
    EXPECT_EQ(rows("page_download_table"), 0);
    EXPECT_EQ(rows("book_download_table"), 0);
    EXPECT_FALSE(std::filesystem::exists(DEradazFileHelper::getInstance().vComicsRootDirPath() / "7"));
}

// A removal whose rows the database can't delete (it takes no write, as on a full disk) changes
// nothing: every chapter keeps its rows and its page files, none is fetched again, and the
// completion is told; with room again the same removal goes through.
TEST_F(DownloadDataProviderTest, ARemovalThatCannotBeStoredKeepsEveryChapterWithItsPages) {
    auto& manager = DEradazManager::getInstance();
    EXPECT_TRUE(manager.downloadPartsByBookID(7, {chapter(7, 1), chapter(7, 2)}));
    EXPECT_TRUE(manager.downloadPartsByBookID(8, {chapter(8, 3)}));
    ASSERT_TRUE(waitUntilIdle());

    std::vector<bool> told;
    const auto removeAll = [&] {
        told.clear();
        DownloadDataProvider::instance().removeDownloadByBookidNumbers(Value{7, 7, 8}, Value{1, 2, 3},
                                                                       [&](bool removed) { told.push_back(removed); });
        return runUntil([&] { return !told.empty(); }, 20);
    };
    ASSERT_TRUE(DB::instance().executeUpdate("pragma query_only=1"));
    ASSERT_TRUE(removeAll());
    ASSERT_TRUE(DB::instance().executeUpdate("pragma query_only=0"));
    EXPECT_EQ(told, std::vector<bool>{false});
    EXPECT_EQ(rows("part_download_table"), 3);
    EXPECT_EQ(rows("book_download_table"), 2);
    for (const auto& [book, part] : std::vector<std::pair<long long, long long>>{{7, 1}, {7, 2}, {8, 3}}) {
        EXPECT_EQ(partStatus(book, part), 6) << book << "_" << part;
        EXPECT_TRUE(std::filesystem::exists(pageFile(book, part, "0"))) << book << "_" << part;
    }
    settle();
    EXPECT_TRUE(DBOperator_page_download_table::queryAllDownloadingPages().empty());

    ASSERT_TRUE(removeAll());
    EXPECT_EQ(told, std::vector<bool>{true});
    EXPECT_EQ(rows("part_download_table"), 0);
    EXPECT_EQ(rows("page_download_table"), 0);
    EXPECT_EQ(rows("book_download_table"), 0);
    EXPECT_FALSE(std::filesystem::exists(DEradazFileHelper::getInstance().vComicsRootDirPath() / "7"));
    EXPECT_FALSE(std::filesystem::exists(DEradazFileHelper::getInstance().vComicsRootDirPath() / "8"));
}

// Input that names no chapter removes nothing, and the completion still comes, once.
TEST_F(DownloadDataProviderTest, BadInputRemovesNothingAndStillCompletes) {
    auto& manager = DEradazManager::getInstance();
    EXPECT_TRUE(manager.downloadPartsByBookID(7, {chapter(7, 1)}));
    ASSERT_TRUE(waitUntilIdle());
    struct Case {
        const char* name;
        Value books;
        Value parts;
    };
    const std::vector<Case> cases = {
        {"not lists", Value("7"), Value(1)},
        {"an object", Value{{"7", 1}}, Value::array({1})},
        {"null", Value(), Value()},
        {"empty", Value::array(), Value::array()},
        {"different lengths", Value{7, 7}, Value{1}},
        {"ids not decimal", Value{"7a", 7, 7, 7, -7, 7.0}, Value{1, "1 ", "", nullptr, 1, 1}},
        {"a path for an id", Value{"../7"}, Value{"1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(remove(c.books, c.parts), (std::vector<bool>{true}));
        EXPECT_EQ(partStatus(7, 1), 6);
        EXPECT_TRUE(std::filesystem::exists(pageFile(7, 1, "0")));
    }
    // Without a completion nothing is called.
    DownloadDataProvider::instance().removeDownloadByBookidNumbers(Value::array(), Value::array(), nullptr);
    DownloadDataProvider::instance().drain();
    platform::MainLoop::instance().runPending();
}

// Removals racing the downloads of the same book leave no row, no file and nothing in its folder.
TEST_F(DownloadDataProviderTest, ARemovalRacingDownloadsOfTheBookLeavesNothingBehind) {
    listReply = [&](long long book, long long part) { return sealedReply(listOf(book, part, 6)); };
    auto& manager = DEradazManager::getInstance();
    EXPECT_TRUE(manager.downloadPartsByBookID(7, {chapter(7, 1), chapter(7, 2)}));
    ASSERT_TRUE(runUntil([&] { return !eventsNamed(DEradazCommon::kNotifyPageSuccess).empty(); }, 20));
    EXPECT_EQ(remove(Value{7, 7}, Value{1, 2}), (std::vector<bool>{true}));
    ASSERT_TRUE(waitUntilIdle());
    settle();
    EXPECT_EQ(rows("part_download_table"), 0);
    EXPECT_EQ(rows("page_download_table"), 0);
    EXPECT_EQ(rows("book_download_table"), 0);
    EXPECT_FALSE(std::filesystem::exists(DEradazFileHelper::getInstance().vComicsRootDirPath() / "7"));
}

TEST_F(DownloadDataProviderTest, ChapterRowsByKind) {
    auto& manager = DEradazManager::getInstance();
    EXPECT_TRUE(manager.downloadPartsByBookID(7, {chapter(7, 1), chapter(7, 2)}));
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_TRUE(DBOperator_part_download_table::tryUpdatePartUrlDownloadByBookID(8, chapter(8, 3)));
    ASSERT_TRUE(DBOperator_part_download_table::updatePartStatusByBookID(8, 3, 4));
    struct Case {
        const char* key;
        int book;
        std::vector<long long> parts;
    };
    const std::vector<Case> cases = {
        {"Downloading", 7, {}},  {"CompliteDownload", 7, {2, 1}}, {"anything", 7, {1, 2}},
        {"Downloading", 8, {3}}, {"CompliteDownload", 8, {}},     {"", 9, {}},
    };
    auto& provider = DownloadDataProvider::instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.book));
        EXPECT_EQ(partIds(provider.getDownloadDataByKey(c.key, c.book)), c.parts);
        // Shared with the callback, which may come after the wait ran out and this case ended.
        struct Answer {
            std::optional<std::vector<long long>> delivered;
            bool onMain = false;
        };
        auto answer = std::make_shared<Answer>();
        provider.getDownloadPartsWithType(c.key, c.book, [answer](std::vector<DPartModel> parts) {
            answer->onMain = platform::MainLoop::instance().isMainThread();
            answer->delivered = partIds(parts);
        });
        EXPECT_FALSE(answer->delivered) << "delivered later, from the main loop";
        ASSERT_TRUE(runUntil([&] { return answer->delivered.has_value(); }, 5));
        EXPECT_EQ(*answer->delivered, c.parts);
        EXPECT_TRUE(answer->onMain);
    }
}

}  // namespace
