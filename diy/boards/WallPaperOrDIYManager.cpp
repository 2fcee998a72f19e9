/*
 * Keeps one list state per board category in a fixed array inside a function-local static, with
 * itemWithCategory as the range check the other methods go through, so an unknown category changes
 * nothing.
 */
#include "diy/boards/WallPaperOrDIYManager.h"

WallPaperOrDIYManager& WallPaperOrDIYManager::sharedWallPaperOrDIYManager() {
    static WallPaperOrDIYManager manager;
    return manager;
}

WallPaperOrDIYItem* WallPaperOrDIYManager::itemWithCategory(int category) {
    if (category < 0 || category >= kCategoryCount) return nullptr;
    return &dict_[static_cast<std::size_t>(category)];
}

void WallPaperOrDIYManager::resetItemForCategory(int category) {
    if (auto* item = itemWithCategory(category)) *item = WallPaperOrDIYItem{};
}

void WallPaperOrDIYManager::updateItemWithNewItem(const WallPaperOrDIYItem& item, int category) {
    auto* stored = itemWithCategory(category);
    // Assigning a vector from its own range is undefined, so an item handed back to its own slot
    // is left alone.
    if (!stored || stored == &item) return;
    stored->currentPage = item.currentPage;
    stored->contentOffset = item.contentOffset;
    stored->dataList.assign(item.dataList.begin(), item.dataList.end());
}

bool WallPaperOrDIYManager::needReloadDataForCategory(int category) {
    auto* item = itemWithCategory(category);
    return item && !item->dataList.empty();
}

void WallPaperOrDIYManager::resetForTesting() {
    for (int category = 0; category < kCategoryCount; ++category) resetItemForCategory(category);
}
