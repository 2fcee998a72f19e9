// A comic's chapter list kept in memory follows its object-cache entry: every change of the entry,
// made through any caller, a clear and a new home folder show in the chapters read next.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/store/CacheManager.h"
#include "core/store/CachedChapterList.h"
#include "core/store/ComicCacheManager.h"
#include "tests/support/TestEnvironment.h"

namespace {

using platform::Value;

Value listOf(std::vector<long long> ids, long long sizetype = 0) {
    Value list = Value::array();
    for (long long id : ids) list.push_back(Value{{"part_id", id}, {"name", "第" + std::to_string(id) + "话"}, {"totalpage", 20}});
    return Value{{"bookPartList", list}, {"sizetype", sizetype}};
}

std::vector<std::string> idsOf(const std::shared_ptr<const CachedChapterList>& list) {
    std::vector<std::string> ids;
    if (list)
        for (const auto& part : list->parts) ids.push_back(part.part_id.value_or(""));
    return ids;
}

class CachedChapterListTest : public testsupport::PlatformTest {};

TEST_F(CachedChapterListTest, ChaptersFollowEveryChangeOfTheEntry) {
    EXPECT_EQ(CachedChapterList::forBook("7"), nullptr);  // nothing cached

    ComicCacheManager::cacheBookPartsListInfo(listOf({3, 2, 1}, 4), "7");
    auto list = CachedChapterList::forBook("7");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(idsOf(list), (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_EQ(list->sizeType, 4);
    EXPECT_EQ(list->parts[0].partName, "第3话");

    // Written past the named entry, straight into the object cache: the next read sees it.
    EXPECT_TRUE(CacheManager::cacheObject(listOf({5, 4}), ComicCacheManager::bookPartsListKey("7")));
    EXPECT_EQ(idsOf(CachedChapterList::forBook("7")), (std::vector<std::string>{"5", "4"}));
    EXPECT_EQ(CachedChapterList::forBook("7")->sizeType, 0);

    // Another comic's list is its own.
    ComicCacheManager::cacheBookPartsListInfo(listOf({9}), "8");
    EXPECT_EQ(idsOf(CachedChapterList::forBook("8")), (std::vector<std::string>{"9"}));
    EXPECT_EQ(idsOf(CachedChapterList::forBook("7")), (std::vector<std::string>{"5", "4"}));

    EXPECT_TRUE(CacheManager::deleteObjectForKey(ComicCacheManager::bookPartsListKey("7")));
    EXPECT_EQ(CachedChapterList::forBook("7"), nullptr);

    ComicCacheManager::cacheBookPartsListInfo(listOf({6}), "7");
    EXPECT_NE(CachedChapterList::forBook("7"), nullptr);
    EXPECT_TRUE(CacheManager::deleteAllCache());
    EXPECT_EQ(CachedChapterList::forBook("7"), nullptr);
    EXPECT_EQ(CachedChapterList::forBook("8"), nullptr);
}

TEST_F(CachedChapterListTest, AValueThatIsNoDictionaryGivesNoList) {
    ComicCacheManager::cacheBookPartsListInfo(listOf({1}), "7");
    ASSERT_NE(CachedChapterList::forBook("7"), nullptr);
    ComicCacheManager::cacheBookPartsListInfo(Value::array(), "7");
    EXPECT_EQ(CachedChapterList::forBook("7"), nullptr);
    // A dictionary without chapters is a list of none.
    ComicCacheManager::cacheBookPartsListInfo(Value{{"sizetype", 4}}, "7");
    auto list = CachedChapterList::forBook("7");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->parts.empty());
    EXPECT_EQ(list->sizeType, 4);
}

TEST_F(CachedChapterListTest, AnotherHomeFolderReadsItsOwnEntry) {
    ComicCacheManager::cacheBookPartsListInfo(listOf({1, 2}), "7");
    ASSERT_NE(CachedChapterList::forBook("7"), nullptr);
    // The next test's home folder holds nothing: the list kept from this one must not show there.
    PlatformTest::TearDown();
    PlatformTest::SetUp();
    EXPECT_EQ(CachedChapterList::forBook("7"), nullptr);
}

}  // namespace
