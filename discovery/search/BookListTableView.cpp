/*
 * Keeps an array of comic rows and acts as the table's data source and delegate over it. The owner
 * passes rows in and reloads the table itself; cells are then built or reused, filled from their
 * row and marked hot by comparing ids with a cached list. Taps go on to a weakly held target.
 */
#include "discovery/search/BookListTableView.h"

#include <nlohmann/json.hpp>

#include "core/store/CacheManager.h"
#include "core/util/ValuePath.h"
#include "discovery/search/BooksListItemView.h"
#include "frame/AppDelegate.h"
#include "platform/device/Screen.h"
#include "platform/graphics/Color.h"
#include "platform/ui/TableViewCell.h"

namespace ui = platform::ui;
using platform::Color;
using platform::Value;

BookListTableView::BookListTableView(const platform::Rect& frame, Style style) : TableView(frame, style) {
    auto footer = ui::make<ui::View>();
    footer->setBackgroundColor(Color::clear());
    setTableFooterView(footer);
}

void BookListTableView::resetDataSource(const Value& rows) {
    // shared_from_this needs an existing shared owner, so this cannot be moved into the
    // constructor; until it has run, the table is not connected to its rows.
    auto self = std::static_pointer_cast<BookListTableView>(shared_from_this());
    setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    if (rows.is_array() && !rows.empty()) curDataArray_ = rows;
}

void BookListTableView::appendDataSource(const Value& rows) {
    if (!rows.is_array() || rows.empty()) return;
    // Works on a copy, so passing the table's own curDataArray() is fine: the loop does not walk
    // an array that is growing.
    Value joined = curDataArray_;
    for (const auto& row : rows) joined.push_back(row);
    curDataArray_ = std::move(joined);
}

const Value& BookListTableView::hotComicsList() {
    // Once a non-empty list has been read it is kept for the table's life; later cache changes are
    // not picked up.
    if (hotComicsList_.empty()) {
        auto cached = CacheManager::cachedObjectForKey(AppDelegate::kHotComicsTop20Key);
        if (cached && cached->is_array()) hotComicsList_ = *cached;
    }
    return hotComicsList_;
}

bool BookListTableView::isHot(const Value& item) {
    const Value& hot = hotComicsList();
    if (!item.is_object()) return false;
    const auto id = strValue(item, "bigbook_id");
    if (!id) return false;
    for (const auto& entry : hot) {
        // Only text entries can match; a numeric entry 12 does not mark the comic with id "12".
        if (entry.is_string() && entry.get<std::string>() == *id) return true;
    }
    return false;
}

int BookListTableView::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(curDataArray_.size());
}

double BookListTableView::tableViewHeightForRowAtIndexPath(ui::TableView&, ui::IndexPath) { return kRowHeight; }

std::shared_ptr<ui::TableViewCell> BookListTableView::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                    ui::IndexPath indexPath) {
    auto cell = table.dequeueReusableCellWithIdentifier(kReuseIdentifier);
    // The item view is added only to a new cell and tagged, so a reused cell finds its existing
    // one below instead of stacking a second.
    if (!cell) {
        cell = ui::make<ui::TableViewCell>(ui::TableViewCell::Style::Default, kReuseIdentifier);
        auto item = ui::make<BooksListItemView>(ui::Rect{0, 0, platform::Screen::bounds().width, 88});
        item->setTag(kItemViewTag);
        cell->contentView()->addSubview(item);
    }
    cell->contentView()->setBackgroundColor(Color::white());
    auto selected = ui::make<ui::View>(cell->frame());
    selected->setBackgroundColor(Color::rgb(237, 237, 237));
    cell->setSelectedBackgroundView(selected);

    auto item = std::dynamic_pointer_cast<BooksListItemView>(cell->contentView()->viewWithTag(kItemViewTag));
    if (!item || indexPath.row < 0 || indexPath.row >= static_cast<int>(curDataArray_.size())) return cell;
    const Value& row = curDataArray_[static_cast<std::size_t>(indexPath.row)];
    item->fillItem(row);
    // Must follow fillItem, because the marker's position is measured from the title just set.
    item->setHot(isHot(row));
    return cell;
}

void BookListTableView::tableViewDidSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) {
    if (auto target = target_.lock()) target->bookListTableView(*this, indexPath);
}
