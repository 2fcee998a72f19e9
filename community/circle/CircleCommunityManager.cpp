/*
 * Serves two separate stores. The in-memory states are reached through `stateOf`, which answers
 * null for a category without one, so the methods built on it do nothing or report false there.
 * The persisted pages are reached through `cacheKey` by static functions that never touch the
 * in-memory states, so resetting a list leaves its cached page in place.
 */
#include "community/circle/CircleCommunityManager.h"

#include "core/store/CacheManager.h"
#include "platform/foundation/DecimalText.h"

namespace {

// The fixed keys of categories 0 to 4.
constexpr const char* kFixedKeys[] = {"CircleDiscussCommunityNor", "CircleBookCommunityGood", "CircleBookCommunityTrend",
                                      "CircleThemeCommunityGood", "CircleThemeCommunityTrend"};

// Guards both the index into `kFixedKeys` and the lookup in `dict_`. The keys are listed in
// category order, so the range, the array and the constructor's loop must change together.
bool hasState(long long category) {
    return category >= CircleCommunityManager::kCategoryDiscuss && category <= CircleCommunityManager::kCategoryThemeTrend;
}

}  // namespace

CircleCommunityManager& CircleCommunityManager::sharedCircleCommunityManager() {
    static CircleCommunityManager manager;
    return manager;
}

CircleCommunityManager::CircleCommunityManager() {
    for (long long category = kCategoryDiscuss; category <= kCategoryThemeTrend; ++category)
        dict_[category] = std::make_shared<CircleCommunityDataItem>();
}

std::shared_ptr<CircleCommunityDataItem> CircleCommunityManager::stateOf(long long category) const {
    if (!hasState(category)) return nullptr;
    // `at` finds an entry for each category that passes the check, since the constructor fills
    // them all and none is removed.
    return dict_.at(category);
}

std::shared_ptr<const CircleCommunityDataItem> CircleCommunityManager::itemWithCategory(long long category) const {
    return stateOf(category);
}

void CircleCommunityManager::resetItemForCategory(long long category) {
    // Overwrites the state in place, so a pointer obtained earlier from `itemWithCategory` sees
    // the reset too.
    if (auto item = stateOf(category)) *item = CircleCommunityDataItem{};
}

void CircleCommunityManager::updateItemWithNewItem(const CircleCommunityDataItem& newItem, long long category) {
    auto item = stateOf(category);
    if (!item) return;
    item->currentPage = newItem.currentPage;
    // Copies the list but not the topics: both lists point to the same `CommunityItem` objects,
    // and a change to a topic shows in both.
    item->dataList.assign(newItem.dataList.begin(), newItem.dataList.end());
    item->contentOffset = newItem.contentOffset;
}

bool CircleCommunityManager::needReloadDataForCategory(long long category) const {
    auto item = stateOf(category);
    return item && !item->dataList.empty();
}

void CircleCommunityManager::resetForTesting() {
    for (auto& [category, item] : dict_) *item = CircleCommunityDataItem{};
}

// Example: category 5 with "12" gives "CircleCollectBook_12", while "0" gives no key. The id's
// text goes into the key as passed, not as the parsed number.
std::optional<std::string> CircleCommunityManager::cacheKey(long long category, const std::string& communitySectionId) {
    if (hasState(category)) return std::string(kFixedKeys[category]);
    if (category != kCategoryCircle) return std::nullopt;
    auto id = platform::decimalValue(communitySectionId);
    if (!id || *id == 0) return std::nullopt;
    return kCircleKeyPrefix + communitySectionId;
}

// Only a null page deletes the entry; an empty page is stored as a page.
void CircleCommunityManager::cacheToDBWithResult(const std::optional<Page>& result, long long circleType,
                                                 const std::string& communitySectionId) {
    auto key = cacheKey(circleType, communitySectionId);
    if (!key) return;
    // A copy of the server's answer, which the screen shows itself; one that can't be kept leaves
    // the earlier copy for a start before the next answer.
    if (!result) (void)CacheManager::deleteObjectForKey(*key);
    else (void)CacheManager::cacheObject(archiveModels(*result), *key);
}

std::optional<CircleCommunityManager::Page> CircleCommunityManager::cachedResultFromDBWithCiclrType(
    long long circleType, const std::string& communitySectionId) {
    auto key = cacheKey(circleType, communitySectionId);
    if (!key) return Page{};
    auto stored = CacheManager::cachedObjectForKey(*key);
    if (!stored) return std::nullopt;
    return unarchiveModels<CommunityItem>(*stored);
}
