#pragma once
// The row arithmetic shared by table and collection views when rows or items are reloaded, inserted
// or deleted: the counts each section must have afterwards, and where each old index path goes
// (nothing when its cell leaves).
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "platform/ui/UITypes.h"

namespace platform::ui {

struct IndexPathUpdate {
    std::vector<int> expectedCounts;
    std::function<std::optional<IndexPath>(IndexPath)> map;

    static IndexPathUpdate reloadingItems(const std::vector<int>& counts, const std::vector<IndexPath>& paths);
    // `newCount` answers the data source's count of a reloaded section; nothing keeps the old count.
    static IndexPathUpdate reloadingSections(const std::vector<int>& counts, const std::set<int>& sections,
                                             const std::function<std::optional<int>(int)>& newCount);
    static IndexPathUpdate insertingItems(const std::vector<int>& counts, const std::vector<IndexPath>& paths);
    static IndexPathUpdate deletingItems(const std::vector<int>& counts, const std::vector<IndexPath>& paths);
};

}  // namespace platform::ui
