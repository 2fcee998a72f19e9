#pragma once
// The keeper of the circle topic lists, by list category:
//   0 the general discussion circle, and a circle without a circle id  "CircleDiscussCommunityNor"
//   1 the book review circle, boutique                                 "CircleBookCommunityGood"
//   2 the book review circle, latest                                   "CircleBookCommunityTrend"
//   3 the theme circle, boutique                                       "CircleThemeCommunityGood"
//   4 the theme circle, latest                                         "CircleThemeCommunityTrend"
//   5 any other circle with a circle id                                "CircleCollectBook_<id>"
// It keeps in memory, for the life of the process, the state of lists 0 to 4 as a reader left
// them (category 5 has none), and persists in the object cache the last non-empty page received
// for each cache key. It knows nothing of requests or screens. Main loop only.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "community/circle/CircleCommunityDataItem.h"
#include "core/net/CommunityItem.h"

class CircleCommunityManager {
public:
    using Page = std::vector<std::shared_ptr<CommunityItem>>;

    static constexpr long long kCategoryDiscuss = 0;
    static constexpr long long kCategoryBookGood = 1;
    static constexpr long long kCategoryBookTrend = 2;
    static constexpr long long kCategoryThemeGood = 3;
    static constexpr long long kCategoryThemeTrend = 4;
    static constexpr long long kCategoryCircle = 5;
    static constexpr const char* kCircleKeyPrefix = "CircleCollectBook_";

    // The one manager, made on first use.
    static CircleCommunityManager& sharedCircleCommunityManager();
    CircleCommunityManager(const CircleCommunityManager&) = delete;
    CircleCommunityManager& operator=(const CircleCommunityManager&) = delete;

    // The category's live state, or null for a category without one (5 and any number outside 0
    // to 4). A caller that keeps what it reads must copy it.
    std::shared_ptr<const CircleCommunityDataItem> itemWithCategory(long long category) const;
    // Page 1, no topics, zero offset. Nothing for a category without a state.
    void resetItemForCategory(long long category);
    // Copies the new state into the category's own (its page, its topics in order, its offset);
    // the caller's item and list are not kept. Nothing for a category without a state.
    void updateItemWithNewItem(const CircleCommunityDataItem& newItem, long long category);
    // True when the category's state holds at least one topic, so the list can be restored without
    // a request; false otherwise and for a category without a state.
    bool needReloadDataForCategory(long long category) const;

    // The cache key of a category (the circle id is used for category 5 only), or nothing for a
    // category outside 0 to 5. A circle id of category 5 that is not a decimal number other than
    // 0 names no key either.
    static std::optional<std::string> cacheKey(long long category, const std::string& communitySectionId);
    // Stores the page under the category's key; a null page deletes the entry. Nothing for a
    // category without a key.
    static void cacheToDBWithResult(const std::optional<Page>& result, long long circleType,
                                    const std::string& communitySectionId);
    // The page stored under the category's key, or nothing when none is; an empty page for a
    // category without a key.
    static std::optional<Page> cachedResultFromDBWithCiclrType(long long circleType,
                                                               const std::string& communitySectionId);

    // Tests: every state back to its start.
    void resetForTesting();

private:
    CircleCommunityManager();
    std::shared_ptr<CircleCommunityDataItem> stateOf(long long category) const;

    std::map<long long, std::shared_ptr<CircleCommunityDataItem>> dict_;
};
