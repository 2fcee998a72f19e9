#pragma once
// The kept state of one board category: the last page loaded, the records shown and the grid's
// scroll offset. Plain record, owned by WallPaperOrDIYManager.
#include <memory>
#include <vector>

#include "core/net/CommunityItem.h"
#include "platform/graphics/Geometry.h"

class WallPaperOrDIYItem {
public:
    unsigned long long currentPage = 1;
    std::vector<std::shared_ptr<CommunityItem>> dataList;
    platform::Point contentOffset;
};
