// A chapter's page list whose write fails is read back, and counted, from memory for the run; it
// gives way to whatever is written or deleted under its key afterwards and to a clear of the cache,
// so that it never hides a list stored later.
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include "core/store/CacheManager.h"
#include "core/store/ComicCacheManager.h"
#include "platform/foundation/HomeFolder.h"
#include "tests/support/RefusingPort.h"
#include "tests/support/TestEnvironment.h"

namespace unstored_page_lists_test {

using platform::Value;

Value pages(int n) {
    Value list = Value::array();
    for (int i = 0; i < n; ++i) list.push_back(Value{{"imgurl", testsupport::unreachableAddress(std::to_string(i) + ".jpg")}});
    return list;
}

// The chapter's list written while another connection holds the cache file locked: the write fails,
// as on a disk with no room. The download engine's write is not waited for: the lock is held until
// the cache's queue has run it.
void writeFailing(const Value& list, bool waiting) {
    SQLite::Database other((platform::HomeFolder::documents() / "cache.db").string(), SQLite::OPEN_READWRITE);
    other.exec("BEGIN EXCLUSIVE");
    if (waiting) {
        ComicCacheManager::cacheBookPartImageUrls(list, "7", "1");
    } else {
        ComicCacheManager::cacheBookPartImageUrlsWithoutWaiting(list, "7", "1");
        CacheManager::searalQueue().sync([] {});
    }
    other.exec("ROLLBACK");
}

long long countOf(const std::vector<std::string>& ids) {
    return ComicCacheManager::cachedBookPartImageUrlCountsWithBookId("7", ids).front();
}

class UnstoredPageListsTest : public testsupport::PlatformTest {};

TEST_F(UnstoredPageListsTest, AListThatCantBeStoredIsReadBackUntilItsKeyChanges) {
    // Many chapters are counted from the comic's table of counts, a few one by one.
    std::vector<std::string> many;
    for (int i = 1; i <= 100; ++i) many.push_back(std::to_string(i));

    struct Then {
        const char* what;
        std::function<void()> change;
        std::optional<Value> read;
    };
    const std::vector<Then> rows = {
        {"the list written again", [] { ComicCacheManager::cacheBookPartImageUrls(pages(6), "7", "1"); }, pages(6)},
        {"the list deleted", [] { ComicCacheManager::cacheBookPartImageUrls(Value(), "7", "1"); }, std::nullopt},
        {"the cache cleared", [] { EXPECT_TRUE(CacheManager::deleteAllCache()); }, std::nullopt},
    };
    for (const bool waiting : {true, false}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(row.what + std::string(waiting ? ", the write waited for" : ", the write not waited for"));
            ComicCacheManager::cacheBookPartImageUrls(pages(2), "7", "1");
            writeFailing(pages(5), waiting);
            EXPECT_EQ(ComicCacheManager::cachedBookPartImageUrlsWithBookId("7", "1"), pages(5));
            EXPECT_EQ(countOf({"1"}), 5);
            EXPECT_EQ(countOf(many), 5);
            // Another chapter and another comic are not touched.
            EXPECT_FALSE(ComicCacheManager::cachedBookPartImageUrlsWithBookId("7", "2"));
            EXPECT_FALSE(ComicCacheManager::cachedBookPartImageUrlsWithBookId("70", "1"));

            row.change();
            EXPECT_EQ(ComicCacheManager::cachedBookPartImageUrlsWithBookId("7", "1"), row.read);
            const long long count = row.read ? static_cast<long long>(row.read->size()) : 0;
            EXPECT_EQ(countOf({"1"}), count);
            EXPECT_EQ(countOf(many), count);
        }
    }
}

}  // namespace unstored_page_lists_test

namespace unstored_page_lists_test {

// Two writes of one chapter's list, neither waited for, the first of which fails: the newest write
// wins, whether it is stored or held. The first failure is known only after the second write was
// queued and announced, so it must not replace what the second one keeps.
TEST_F(UnstoredPageListsTest, AnOlderWritesFailureNeverReplacesWhatANewerWriteKeeps) {
    struct Row {
        const char* what;
        bool secondStored;
    };
    for (const Row& row : {Row{"the newer write stored", true}, Row{"the newer write failing too", false}}) {
        SCOPED_TRACE(row.what);
        ComicCacheManager::cacheBookPartImageUrls(pages(2), "7", "1");
        SQLite::Database other((platform::HomeFolder::documents() / "cache.db").string(), SQLite::OPEN_READWRITE);
        auto& queue = CacheManager::searalQueue();
        // The cache's queue waits until both writes are queued; the first runs while another
        // connection holds the file locked, the second after the lock was let go, or not.
        std::promise<void> bothQueued;
        queue.async([queued = bothQueued.get_future().share()] { queued.wait(); });
        other.exec("BEGIN EXCLUSIVE");
        ComicCacheManager::cacheBookPartImageUrlsWithoutWaiting(pages(5), "7", "1");
        if (row.secondStored) queue.async([&other] { other.exec("ROLLBACK"); });
        ComicCacheManager::cacheBookPartImageUrlsWithoutWaiting(pages(6), "7", "1");
        bothQueued.set_value();
        queue.sync([] {});
        if (!row.secondStored) other.exec("ROLLBACK");

        EXPECT_EQ(ComicCacheManager::cachedBookPartImageUrlsWithBookId("7", "1"), pages(6));
        EXPECT_EQ(countOf({"1"}), 6);
        EXPECT_EQ(CacheManager::cachedObjectForKey(ComicCacheManager::bookPartImageUrlsKey("7", "1")),
                  row.secondStored ? std::optional<Value>(pages(6)) : std::optional<Value>(pages(2)));
    }
}

}  // namespace unstored_page_lists_test
