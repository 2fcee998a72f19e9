/*
 * Turns a category number into its tab pair, ids, label and cache entry, with no state of its own.
 * Numbers outside 0 to 3 are not treated alike: label, banner group and cached read fall back to
 * category 0, while goodOf(7) is 2 and communityId(7) is "4". isCategory tells the two cases
 * apart.
 */
#include "diy/boards/BoardCategory.h"

#include "core/store/ComicCacheManager.h"

namespace board {

bool isCategory(int category) { return category >= 0 && category <= 3; }
bool isWallPaper(int category) { return category == 0 || category == 1; }
// Either tab of a pair may be passed: 2 and 3 both give 2 here and 3 from trendOf, 0 and 1 give 0
// and 1.
int goodOf(int category) { return category >= 2 ? 2 : 0; }
int trendOf(int category) { return category >= 2 ? 3 : 1; }
bool isGood(int category) { return category == 0 || category == 2; }

std::string communityId(int category) { return isWallPaper(category) ? "3" : "4"; }

std::string adGroupId(int category) {
    switch (category) {
        case 1: return "27";
        case 2: return "40";
        case 3: return "39";
        default: return "38";
    }
}

std::string tabLabel(int category) {
    switch (category) {
        case 1: return "壁纸动态";
        case 2: return "涂鸦精品";
        case 3: return "涂鸦动态";
        default: return "壁纸精品";
    }
}

Records cachedResultFromDB(int category) {
    std::optional<platform::Value> stored;
    switch (category) {
        case 1: stored = ComicCacheManager::cachedCircleWallPaperTrend(); break;
        case 2: stored = ComicCacheManager::cachedCircleComicDIYGood(); break;
        case 3: stored = ComicCacheManager::cachedCircleComicDIYTrend(); break;
        default: stored = ComicCacheManager::cachedCircleWallPaperGood(); break;
    }
    if (!stored) return {};
    return unarchiveModels<CommunityItem>(*stored);
}

void cacheToDBWithResult(const Records& result, int category) {
    const platform::Value archived = archiveModels(result);
    switch (category) {
        case 0: ComicCacheManager::cacheCircleWallPaperGood(archived); break;
        case 1: ComicCacheManager::cacheCircleWallPaperTrend(archived); break;
        case 2: ComicCacheManager::cacheCircleComicDIYGood(archived); break;
        case 3: ComicCacheManager::cacheCircleComicDIYTrend(archived); break;
        // Unlike the read, the write has no fallback, so an unknown number cannot overwrite the
        // entry of category 0.
        default: break;
    }
}

}  // namespace board
