#pragma once
// The state of one circle topic list as the reader left it: the last page asked for, the topics
// shown, in list order, and the scroll offset.
#include <memory>
#include <vector>

#include "core/net/CommunityItem.h"
#include "platform/graphics/Geometry.h"

class CircleCommunityDataItem {
public:
    unsigned long long currentPage = 1;  // pages count from 1
    std::vector<std::shared_ptr<CommunityItem>> dataList;
    platform::Point contentOffset;
};
