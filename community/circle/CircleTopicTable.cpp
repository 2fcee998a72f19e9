/*
 * Lays out topics as a table with one section per topic and a single row in each, so that section
 * headers form the gaps between them. `dataInfoArray_` decides how many sections there are and
 * `cellHeightArray_` how tall each row is; both are indexed by section and must be kept in the
 * same order.
 */
#include "community/circle/CircleTopicTable.h"

#include "community/circle/DiscussCellFrame.h"
#include "community/circle/VBookDiscussCell.h"
#include "platform/device/Screen.h"
#include "platform/graphics/Color.h"
#include "platform/ui/TableView.h"

namespace ui = platform::ui;

void CircleTopicTable::registerCell(ui::TableView& table) {
    table.registerMaker(VBookDiscussCell::kNibName, [] { return VBookDiscussCell::createWithXib(); });
}

int CircleTopicTable::numberOfSectionsInTableView(ui::TableView&) { return static_cast<int>(dataInfoArray_.size()); }

int CircleTopicTable::tableViewNumberOfRowsInSection(ui::TableView&, int section) {
    return section >= 0 && static_cast<std::size_t>(section) < dataInfoArray_.size() ? 1 : 0;
}

double CircleTopicTable::tableViewHeightForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) {
    // A section without a computed height gets 0 instead of reading past the end of the array.
    if (indexPath.section < 0 || static_cast<std::size_t>(indexPath.section) >= cellHeightArray_.size()) return 0;
    return cellHeightArray_[static_cast<std::size_t>(indexPath.section)].cellHeight();
}

// The first topic sits 2 below the top, and later ones have a gap of 9.
double CircleTopicTable::tableViewHeightForHeaderInSection(ui::TableView&, int section) { return section == 0 ? 2 : 9; }

std::shared_ptr<ui::View> CircleTopicTable::tableViewViewForHeaderInSection(ui::TableView&, int) {
    auto header = ui::make<ui::View>(ui::Rect{0, 0, platform::Screen::bounds().width, 9});
    header->setBackgroundColor(platform::Color::clear());
    return header;
}

std::shared_ptr<VBookDiscussCell> CircleTopicTable::dequeueCell(ui::TableView& table, ui::IndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<VBookDiscussCell>(table.dequeueReusableCellWithIdentifier(VBookDiscussCell::kNibName, indexPath));
    // Covers a dequeue that gives nothing or a cell of another type, so the caller always gets a
    // `VBookDiscussCell`.
    if (!cell) cell = VBookDiscussCell::createWithXib();
    const double width = platform::Screen::bounds().width;
    ui::Rect frame = cell->frame();
    // The width is set on each dequeue, before the selection view is made to match it.
    frame.size.width = width;
    cell->setFrame(frame);
    auto selected = ui::make<ui::View>(ui::Rect{0, 0, width, frame.size.height});
    selected->setBackgroundColor(platform::Color::rgb(237, 237, 237));
    cell->setSelectedBackgroundView(selected);
    return cell;
}
