#pragma once
// What each board category stands for: 0 wallpapers best, 1 wallpapers newest, 2 DIY best,
// 3 DIY newest. The tabs pair 0 with 1 and 2 with 3.
#include <string>
#include <vector>

#include "core/net/CommunityItem.h"

namespace board {

bool isCategory(int category);
// The wallpaper board (0 and 1) rather than the DIY board.
bool isWallPaper(int category);
// The pair's best and newest tab.
int goodOf(int category);
int trendOf(int category);
bool isGood(int category);
// The community a post from the board goes to: "3" wallpapers, "4" DIY.
std::string communityId(int category);
// The board's banner group: "38", "27", "40", "39".
std::string adGroupId(int category);
// The analytics label of the tab: "壁纸精品", "壁纸动态", "涂鸦精品", "涂鸦动态".
std::string tabLabel(int category);

using Records = std::vector<std::shared_ptr<CommunityItem>>;
// The category's cached first page (empty when none); a number outside 1 to 3 reads the
// wallpapers' best.
Records cachedResultFromDB(int category);
// Writes the category's cache entry; nothing outside 0 to 3.
void cacheToDBWithResult(const Records& result, int category);

}  // namespace board
