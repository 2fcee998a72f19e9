#pragma once
// What the circle topic lists (the circle screen and a comic's review tab) share in their tables:
// one section per topic, 2 points above the first and 9 between the others, and the topic cell
// dequeued at the screen's width with its grey selected background. Main thread only.
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/ui/UITypes.h"

class DiscussCellFrame;
class VBookDiscussCell;
namespace platform::ui {
class TableView;
class View;
}  // namespace platform::ui

class CircleTopicTable {
public:
    CircleTopicTable() = delete;
    // Registers the topic cell on the table.
    static void registerCell(platform::ui::TableView& table);
    // One row in each section that names a topic, none past the end.
    static int rowsInSection(int section, std::size_t topicCount) {
        return section >= 0 && static_cast<std::size_t>(section) < topicCount ? 1 : 0;
    }
    // The row's height from its topic's layout; 0 for a section without one.
    static double rowHeight(platform::ui::IndexPath indexPath, const std::vector<DiscussCellFrame>& frames);
    static double headerHeight(int section) { return section == 0 ? 2 : 9; }
    static std::shared_ptr<platform::ui::View> headerView();
    static std::shared_ptr<VBookDiscussCell> dequeueCell(platform::ui::TableView& table, platform::ui::IndexPath indexPath);
};
