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

double CircleTopicTable::rowHeight(ui::IndexPath indexPath, const std::vector<DiscussCellFrame>& frames) {
    if (indexPath.section < 0 || static_cast<std::size_t>(indexPath.section) >= frames.size()) return 0;
    return frames[static_cast<std::size_t>(indexPath.section)].cellHeight();
}

std::shared_ptr<ui::View> CircleTopicTable::headerView() {
    auto header = ui::make<ui::View>(ui::Rect{0, 0, platform::Screen::bounds().width, 9});
    header->setBackgroundColor(platform::Color::clear());
    return header;
}

std::shared_ptr<VBookDiscussCell> CircleTopicTable::dequeueCell(ui::TableView& table, ui::IndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<VBookDiscussCell>(table.dequeueReusableCellWithIdentifier(VBookDiscussCell::kNibName, indexPath));
    if (!cell) cell = VBookDiscussCell::createWithXib();
    const double width = platform::Screen::bounds().width;
    ui::Rect frame = cell->frame();
    frame.size.width = width;
    cell->setFrame(frame);
    auto selected = ui::make<ui::View>(ui::Rect{0, 0, width, frame.size.height});
    selected->setBackgroundColor(platform::Color::rgb(237, 237, 237));
    cell->setSelectedBackgroundView(selected);
    return cell;
}
