#pragma once
// The process-wide store of the boards' list state: one WallPaperOrDIYItem for each of the four
// categories (0 wallpapers best, 1 wallpapers newest, 2 DIY best, 3 DIY newest), so that a tab
// switched back to shows its list where it was left. Memory only; main thread only.
#include <array>

#include "diy/boards/WallPaperOrDIYItem.h"

class WallPaperOrDIYManager {
public:
    static constexpr int kCategoryCount = 4;

    static WallPaperOrDIYManager& sharedWallPaperOrDIYManager();
    WallPaperOrDIYManager(const WallPaperOrDIYManager&) = delete;
    WallPaperOrDIYManager& operator=(const WallPaperOrDIYManager&) = delete;

    // The category's item, or none for a number outside 0 to 3.
    WallPaperOrDIYItem* itemWithCategory(int category);
    // Page 1, no records, offset zero.
    void resetItemForCategory(int category);
    // Takes the page and offset of `item` and a copy of its list of records.
    void updateItemWithNewItem(const WallPaperOrDIYItem& item, int category);
    // YES when the category's item holds at least one record: the screen restores it instead of
    // asking the server.
    bool needReloadDataForCategory(int category);

    // Every category back to its start.
    void resetForTesting();

private:
    WallPaperOrDIYManager() = default;
    std::array<WallPaperOrDIYItem, kCategoryCount> dict_;
};
