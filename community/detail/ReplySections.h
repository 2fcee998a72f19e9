#pragma once
// The replies of a post page as its reply table shows them: the hot replies (`topType` 2) in a
// section of their own while there are any, then the ordinary replies, each list in arrival order.
// Gives the table its sections, rows, bounds-checked replies and section headers ("热门回复(n)" over
// the hot replies, "回复(n)" with the first ordinary reply's floor over the others). Main thread only.
#include <memory>
#include <vector>

#include "core/net/PagedAnswers.h"
#include "core/net/CircleReplyItem.h"
#include "platform/foundation/Value.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/UITypes.h"

namespace platform::ui {
class View;
}

class ReplySections {
public:
    using Replies = std::vector<std::shared_ptr<CircleReplyItem>>;
    static constexpr double kHeaderHeight = 30;

    Replies hot;
    Replies ordinary;
    // Which reply pages reach the lists (a page's answer only to the request it answers).
    PagedAnswers pages;

    // Reads a page of reply dictionaries in order: hot replies are appended to `hot`, the others
    // are returned. Entries that make no reply are skipped.
    Replies readPage(const platform::Value& page);

    int numberOfSections() const { return hot.empty() ? 1 : 2; }
    int rowsInSection(int section) const;
    // The reply at a table position; none outside the lists.
    std::shared_ptr<CircleReplyItem> replyAt(platform::ui::IndexPath indexPath) const;
    // Takes the reply out of whichever list holds it; false when neither does.
    bool remove(const std::shared_ptr<CircleReplyItem>& reply);

    // Both sections' header height: 30 while there are ordinary replies, else 0.
    double headerHeight() const { return ordinary.empty() ? 0 : kHeaderHeight; }
    // A section's header: a white band 29 points high on a screen `width` wide, its title in grey
    // and a hairline at its bottom.
    std::shared_ptr<platform::ui::View> headerView(int section, double width) const;
};

// The reply table of a post page: sections, rows, row heights (the reply cell's) and section headers
// come from `replies_`; the page makes the cells.
class ReplySectionsTable : public platform::ui::TableViewDataSource, public platform::ui::TableViewDelegate {
public:
    int numberOfSectionsInTableView(platform::ui::TableView&) override;
    int tableViewNumberOfRowsInSection(platform::ui::TableView&, int section) override;
    double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override;
    double tableViewHeightForHeaderInSection(platform::ui::TableView&, int section) override;
    std::shared_ptr<platform::ui::View> tableViewViewForHeaderInSection(platform::ui::TableView&, int section) override;

protected:
    ReplySections replies_;
};
