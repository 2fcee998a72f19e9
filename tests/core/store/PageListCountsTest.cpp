// The page-list counts kept for the comic last opened follow the object cache: a page list stored,
// replaced or deleted after the counts were read, by any caller, a clear, another comic read in
// between and a new home folder all show in the counts read next.
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/store/CacheManager.h"
#include "core/store/ComicCacheManager.h"
#include "core/store/PageListCounts.h"
#include "tests/support/TestEnvironment.h"

namespace {

using platform::Value;

Value pages(int n) {
    Value list = Value::array();
    for (int i = 0; i < n; ++i) list.push_back(Value{{"pageid", std::to_string(i)}});
    return list;
}

// Chapters "1" to "5", then chapters without lists, as a long comic asks.
const std::vector<std::string>& ids() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> v;
        for (int i = 1; i <= 200; ++i) v.push_back(std::to_string(i));
        return v;
    }();
    return list;
}

std::vector<long long> firstFive(const std::string& book) {
    const auto counts = ComicCacheManager::cachedBookPartImageUrlCountsWithBookId(book, ids());
    for (std::size_t i = 5; i < counts.size(); ++i) EXPECT_EQ(counts[i], 0) << "chapter " << ids()[i];
    return {counts.begin(), counts.begin() + 5};
}

class PageListCountsTest : public testsupport::PlatformTest {};

TEST_F(PageListCountsTest, CountsFollowEveryChangeAfterTheFirstRead) {
    ComicCacheManager::cacheBookPartImageUrls(pages(3), "7", "1");
    ComicCacheManager::cacheBookPartImageUrls(pages(4), "7", "2");
    ComicCacheManager::cacheBookPartImageUrls(pages(5), "7", "3");
    EXPECT_EQ(firstFive("7"), (std::vector<long long>{3, 4, 5, 0, 0}));

    ComicCacheManager::cacheBookPartImageUrls(pages(9), "7", "2");                        // replaced
    EXPECT_TRUE(CacheManager::deleteObjectForKey(ComicCacheManager::bookPartImageUrlsKey("7", "3")));  // deleted
    EXPECT_TRUE(CacheManager::cacheObject(pages(6), ComicCacheManager::bookPartImageUrlsKey("7", "4")));  // stored directly
    EXPECT_TRUE(CacheManager::cacheObject(Value{{"pageid", "1"}}, ComicCacheManager::bookPartImageUrlsKey("7", "1")));  // no array
    ComicCacheManager::cacheBookPartImageUrls(pages(8), "70", "5");  // another comic whose id begins the same
    EXPECT_EQ(firstFive("7"), (std::vector<long long>{0, 9, 0, 6, 0}));
    EXPECT_EQ(firstFive("7"), (std::vector<long long>{0, 9, 0, 6, 0}));  // read again: unchanged

    // Another comic read in between takes the table; changes to the first meanwhile still show.
    EXPECT_EQ(firstFive("70"), (std::vector<long long>{0, 0, 0, 0, 8}));
    ComicCacheManager::cacheBookPartImageUrls(pages(2), "7", "5");
    EXPECT_EQ(firstFive("7"), (std::vector<long long>{0, 9, 0, 6, 2}));

    EXPECT_TRUE(CacheManager::deleteAllCache());
    EXPECT_EQ(firstFive("7"), (std::vector<long long>{0, 0, 0, 0, 0}));
    ComicCacheManager::cacheBookPartImageUrls(pages(1), "7", "1");
    EXPECT_EQ(firstFive("7"), (std::vector<long long>{1, 0, 0, 0, 0}));
}

// Lists written on another thread while the counts are read, the table dropped in between: once
// the writes are done, the counts read are the stored ones.
TEST_F(PageListCountsTest, WritesDuringReadsAreNotLost) {
    std::thread writer([] {
        for (int round = 1; round <= 4; ++round) {
            for (int chapter = 1; chapter <= 5; ++chapter)
                ComicCacheManager::cacheBookPartImageUrls(pages(round + chapter), "7", std::to_string(chapter));
            if (round == 2) EXPECT_TRUE(CacheManager::deleteAllCache());
        }
    });
    for (int i = 0; i < 40; ++i) firstFive(i % 7 == 6 ? "70" : "7");
    writer.join();
    EXPECT_EQ(firstFive("7"), (std::vector<long long>{5, 6, 7, 8, 9}));
}

TEST_F(PageListCountsTest, AnotherHomeFolderReadsItsOwnLists) {
    ComicCacheManager::cacheBookPartImageUrls(pages(3), "7", "1");
    EXPECT_EQ(firstFive("7"), (std::vector<long long>{3, 0, 0, 0, 0}));
    PlatformTest::TearDown();
    PlatformTest::SetUp();
    EXPECT_EQ(firstFive("7"), (std::vector<long long>{0, 0, 0, 0, 0}));
}

TEST_F(PageListCountsTest, EmptyIdsAndAnEmptyComicCountNothing) {
    ComicCacheManager::cacheBookPartImageUrls(pages(3), "7", "1");
    EXPECT_EQ(PageListCounts::countsFor("7", {"", "1", ""}), (std::vector<long long>{0, 3, 0}));
    EXPECT_EQ(PageListCounts::countsFor("", {"1"}), (std::vector<long long>{0}));
}

}  // namespace
