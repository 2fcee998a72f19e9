#pragma once
// What the circle topic lists (the circle screen and a comic's review tab) share in their tables:
// one section per topic in `dataInfoArray_`, its row as high as its layout in `cellHeightArray_`
// says, 2 points above the first section and 9 between the others, and the topic cell dequeued at
// the screen's width with its grey selected background. The lists make and fill the cells. Main
// thread only.
#include <memory>
#include <vector>

#include "community/circle/DiscussCellFrame.h"
#include "core/net/CommunityItem.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/UITypes.h"

class VBookDiscussCell;
namespace platform::ui {
class TableView;
class View;
}  // namespace platform::ui

class CircleTopicTable : public platform::ui::TableViewDataSource, public platform::ui::TableViewDelegate {
public:
    using Topics = std::vector<std::shared_ptr<CommunityItem>>;

    // Registers the topic cell on the table.
    static void registerCell(platform::ui::TableView& table);
    static std::shared_ptr<VBookDiscussCell> dequeueCell(platform::ui::TableView& table, platform::ui::IndexPath indexPath);

    int numberOfSectionsInTableView(platform::ui::TableView&) override;
    // One row in each section that names a topic, none past the end.
    int tableViewNumberOfRowsInSection(platform::ui::TableView&, int section) override;
    // The row's height from its topic's layout; 0 for a section without one.
    double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath indexPath) override;
    double tableViewHeightForHeaderInSection(platform::ui::TableView&, int section) override;
    std::shared_ptr<platform::ui::View> tableViewViewForHeaderInSection(platform::ui::TableView&, int section) override;

protected:
    Topics dataInfoArray_;
    std::vector<DiscussCellFrame> cellHeightArray_;
};
