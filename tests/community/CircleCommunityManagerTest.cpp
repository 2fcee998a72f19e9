// The circle lists' kept state and their cached pages.
#include "community/circle/CircleCommunityManager.h"

#include "core/store/CacheManager.h"
#include "tests/support/TestEnvironment.h"

namespace {

using platform::Value;
using Page = CircleCommunityManager::Page;

// Checks two separate stores behind the circle lists: pages kept in the cache under a key made
// from category and circle id, and list states held in memory by the shared manager. The cache
// tests write pages through the static calls and read them back by the same category and id, or
// look for the raw key in CacheManager. The state tests save an item for a category and fetch it
// again. The manager is one object for the whole process, so the fixture resets it on both sides
// of a test; otherwise one test's states would show up in the next.
std::shared_ptr<CommunityItem> topic(long long id, const std::string& title) {
    return CommunityItem::initWithJsonExcludeKeyWord(
        Value{{"id", id}, {"title", title}, {"picurls", Value::array({Value{{"width", 4}, {"height", 3}}})}});
}

// A missing page and an empty page both come out as an empty list here. Tests that must tell the
// two apart check the optional itself.
std::vector<long long> idsOf(const std::optional<Page>& page) {
    std::vector<long long> ids;
    if (page)
        for (const auto& item : *page) ids.push_back(item->identifer);
    return ids;
}

class CircleCommunityManagerTest : public testsupport::PlatformTest {
protected:
    // The base class sets up first and tears down last, so both manager resets run while the base
    // environment is in place.
    void SetUp() override {
        PlatformTest::SetUp();
        manager().resetForTesting();
    }
    void TearDown() override {
        manager().resetForTesting();
        PlatformTest::TearDown();
    }
    static CircleCommunityManager& manager() { return CircleCommunityManager::sharedCircleCommunityManager(); }
};

TEST_F(CircleCommunityManagerTest, EachCategoryHasItsCacheKey) {
    struct Case {
        long long category;
        std::string circleId;
        std::optional<std::string> key;
    };
    // For categories 0 to 4 the circle id plays no part: category 0 with "99" still gives the
    // plain key. Category 5 appends the id, and gives no key when the id is empty, "0" or contains
    // a quote. Categories outside 0 to 5 have no key whatever the id.
    const std::vector<Case> cases = {
        {0, "99", "CircleDiscussCommunityNor"},  {1, "2", "CircleBookCommunityGood"},
        {2, "2", "CircleBookCommunityTrend"},    {3, "6", "CircleThemeCommunityGood"},
        {4, "6", "CircleThemeCommunityTrend"},   {5, "12", "CircleCollectBook_12"},
        {5, "120", "CircleCollectBook_120"},     {5, "0", std::nullopt},
        {5, "12'3", std::nullopt},               {5, "", std::nullopt},
        {7, "12", std::nullopt},                 {-1, "12", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.category) + " " + c.circleId);
        EXPECT_EQ(CircleCommunityManager::cacheKey(c.category, c.circleId), c.key);
    }
}

TEST_F(CircleCommunityManagerTest, PagesAreStoredUnderTheirKeysAndReadBackWhole) {
    CircleCommunityManager::cacheToDBWithResult(Page{topic(1, "a"), topic(2, "b")}, 5, "12");
    // "120" begins with "12", so these two entries show that the whole id is part of the key.
    CircleCommunityManager::cacheToDBWithResult(Page{topic(3, "c")}, 5, "120");
    CircleCommunityManager::cacheToDBWithResult(Page{topic(4, "d")}, 4, "6");
    EXPECT_EQ(idsOf(CircleCommunityManager::cachedResultFromDBWithCiclrType(5, "12")), (std::vector<long long>{1, 2}));
    EXPECT_EQ(idsOf(CircleCommunityManager::cachedResultFromDBWithCiclrType(5, "120")), (std::vector<long long>{3}));
    // Reads with circle 999 what was written for circle 6, since category 4 has one entry for all
    // its circles.
    EXPECT_EQ(idsOf(CircleCommunityManager::cachedResultFromDBWithCiclrType(4, "999")), (std::vector<long long>{4}));
    // Category 4 wrote its own key only: circle 6 of category 5 holds nothing.
    EXPECT_FALSE(CircleCommunityManager::cachedResultFromDBWithCiclrType(5, "6"));
    EXPECT_TRUE(CacheManager::cachedObjectForKey("CircleThemeCommunityTrend"));
    auto restored = CircleCommunityManager::cachedResultFromDBWithCiclrType(5, "12");
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->front()->title, "a");
    // The width comes from the first entry of picurls in the JSON, so it shows that picture data
    // survives the round trip along with id and title.
    EXPECT_EQ(restored->front()->contentImageWidth, 4);

    // Two circles of category 0 share one entry: the later page replaces the earlier.
    CircleCommunityManager::cacheToDBWithResult(Page{topic(5, "e")}, 0, "");
    CircleCommunityManager::cacheToDBWithResult(Page{topic(6, "f")}, 0, "1");
    EXPECT_EQ(idsOf(CircleCommunityManager::cachedResultFromDBWithCiclrType(0, "")), (std::vector<long long>{6}));

    // A null page deletes the entry.
    CircleCommunityManager::cacheToDBWithResult(std::nullopt, 5, "12");
    EXPECT_FALSE(CircleCommunityManager::cachedResultFromDBWithCiclrType(5, "12"));
}

TEST_F(CircleCommunityManagerTest, CategoriesWithoutAKeyStoreNothingAndReadEmpty) {
    // Without an empty cache at the start, the check after the two writes would prove nothing.
    ASSERT_FALSE(CacheManager::hasAnyCache());
    CircleCommunityManager::cacheToDBWithResult(Page{topic(1, "a")}, 7, "12");
    CircleCommunityManager::cacheToDBWithResult(Page{topic(1, "a")}, 5, "0");
    EXPECT_FALSE(CacheManager::hasAnyCache());
    auto read = CircleCommunityManager::cachedResultFromDBWithCiclrType(7, "12");
    // A category without a key reads as a present but empty page, while a keyed entry with nothing
    // stored reads as no page at all. Callers can tell the two results apart.
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->empty());
}

TEST_F(CircleCommunityManagerTest, AFreshManagerHoldsEmptyStatesForCategoriesZeroToFour) {
    for (long long category = 0; category <= 4; ++category) {
        SCOPED_TRACE(category);
        auto item = manager().itemWithCategory(category);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->currentPage, 1u);
        EXPECT_TRUE(item->dataList.empty());
        EXPECT_EQ(item->contentOffset, (platform::Point{0, 0}));
        EXPECT_FALSE(manager().needReloadDataForCategory(category));
    }
    // Categories without a state give no item, so the result has to be tested before use; asking
    // whether they need a reload is still allowed and answers false.
    for (long long category : {5LL, 7LL, -1LL}) {
        EXPECT_FALSE(manager().itemWithCategory(category));
        EXPECT_FALSE(manager().needReloadDataForCategory(category));
    }
}

TEST_F(CircleCommunityManagerTest, SavedStateIsACopyTheCallerCannotChange) {
    CircleCommunityDataItem state;
    state.currentPage = 3;
    state.dataList = {topic(1, "a"), topic(2, "b")};
    state.contentOffset = {0, 640};
    manager().updateItemWithNewItem(state, 2);
    // Changes the caller's list and page number after saving. The kept item must still have two
    // topics and page 3.
    state.dataList.clear();
    state.currentPage = 9;

    auto kept = manager().itemWithCategory(2);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->currentPage, 3u);
    EXPECT_EQ(kept->dataList.size(), 2u);
    EXPECT_EQ(kept->contentOffset, (platform::Point{0, 640}));
    EXPECT_TRUE(manager().needReloadDataForCategory(2));
    EXPECT_FALSE(manager().needReloadDataForCategory(1));

    // Category 5 keeps no state.
    manager().updateItemWithNewItem(*kept, 5);
    EXPECT_FALSE(manager().needReloadDataForCategory(5));

    // Filling with an empty list empties it as far as a restore goes, keeping page and offset.
    CircleCommunityDataItem empty;
    empty.currentPage = 4;
    empty.contentOffset = {0, 10};
    manager().updateItemWithNewItem(empty, 2);
    // The answer follows the list alone: page 4 and a moved offset do not count as something to
    // restore.
    EXPECT_FALSE(manager().needReloadDataForCategory(2));
    EXPECT_EQ(manager().itemWithCategory(2)->currentPage, 4u);

    // By now this state holds page 9, offset 640 and an already emptied list, so the page and the
    // offset are the values that show the reset.
    manager().updateItemWithNewItem(state, 3);
    manager().resetItemForCategory(3);
    auto reset = manager().itemWithCategory(3);
    EXPECT_EQ(reset->currentPage, 1u);
    EXPECT_TRUE(reset->dataList.empty());
    EXPECT_EQ(reset->contentOffset, (platform::Point{0, 0}));
}

}  // namespace
