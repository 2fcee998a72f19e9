/*
 * Lays out rows in sections from counts given by a data source and heights given by a delegate,
 * and keeps cells for the rows in view. Loading fills the counts, computeGeometry turns them into
 * stacked tops and heights, and layoutVisible compares these with the bounds to recycle, request
 * and place cells. Public queries load the data on first use. Row and section updates predict the
 * new counts, check them against the data source, then move the existing cells and selection to
 * their new paths. Cells, selection and counts all use the same index paths, so they must be
 * renumbered together.
 */
#include "platform/ui/TableView.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/IndexPathUpdate.h"
#include "platform/ui/Nib.h"

namespace platform::ui {

// Takes the end of the last row, or of the header when the section has no rows, and adds the
// footer. With top 0, header 22 and two rows of 44, the last row starts at 66 and ends at 110, so
// a footer of 10 gives 120.
double TableView::SectionGeometry::bottom() const {
    double rows = rowTops.empty() ? top + headerHeight : rowTops.back() + rowHeights.back();
    return rows + footerHeight;
}

TableView::TableView(const Rect& frame, Style style) : ScrollView(frame), style_(style) {
    setAlwaysBounceVertical(true);
    setBackgroundColor(style == Style::Plain ? Color::white() : Color::rgb(239, 239, 244));
    if (style == Style::Grouped) headerHeight_ = footerHeight_ = 10;
}

// The same object is stored twice, under its table interface and its scroll interface. Both
// pointers are weak, so the caller must keep the delegate alive; an expired one leaves both empty.
void TableView::setDelegate(std::weak_ptr<TableViewDelegate> d) {
    tableDelegate_ = d;
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(d.lock()));
}

// Wraps the maker to stamp the identifier on each cell it makes. Without the stamp enqueue could
// not file the cell for reuse and would let it go. A missing maker, or one that makes nothing,
// yields null.
void TableView::registerMaker(const std::string& identifier, std::function<std::shared_ptr<TableViewCell>()> maker) {
    pool_.registerMaker(identifier, [identifier, maker] {
        auto c = maker ? maker() : nullptr;
        if (c) c->setReuseIdentifier(identifier);
        return c;
    });
}

void TableView::registerNib(const std::string& nibName, const std::string& identifier) {
    // The cast gives null when the root object of the description is not a table cell, and the
    // wrapper passes that null on.
    registerMaker(identifier, [nibName] { return std::dynamic_pointer_cast<TableViewCell>(Nib::instantiate(nibName)); });
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    auto cell = pool_.take(identifier);
    // A recycled cell still carries the content of its former row, so it is told to reset before
    // the caller fills it.
    if (cell) cell->prepareForReuse();
    return cell;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier, IndexPath) {
    // Tries the waiting cells first, through the overload that resets them; a cell newly made
    // below does not get the reset call. The index path has no part in the choice.
    if (auto cell = dequeueReusableCellWithIdentifier(identifier)) return cell;
    auto cell = pool_.takeOrMake(identifier);
    if (!cell) platform::Log::line("Unable to dequeue a cell with identifier " + identifier);
    return cell;
}

void TableView::setTableHeaderView(std::shared_ptr<View> v) {
    if (tableHeader_) tableHeader_->removeFromSuperview();
    tableHeader_ = std::move(v);
    if (tableHeader_) {
        // The width is forced to the table's while the view keeps its own height. That height
        // shifts all the rows below, hence the new geometry once data is loaded; before that, the
        // first load takes it into account.
        tableHeader_->setFrame({0, 0, bounds().size.width, tableHeader_->height()});
        addSubview(tableHeader_);
    }
    if (loaded_) {
        computeGeometry();
        layoutVisible();
    }
}

void TableView::setTableFooterView(std::shared_ptr<View> v) {
    if (tableFooter_) tableFooter_->removeFromSuperview();
    tableFooter_ = std::move(v);
    if (tableFooter_) addSubview(tableFooter_);
    if (loaded_) computeGeometry();
}

void TableView::setEditing(bool editing, bool animated) {
    editing_ = editing;
    // A delete button offered before the mode changed no longer applies. Cells off screen need no
    // call here, since layoutVisible passes them the current mode when they come in.
    deleteConfirmation_.reset();
    for (auto& [path, cell] : visible_) cell->setEditing(editing, animated);
}

// --- data ---

void TableView::ensureData() {
    if (!loaded_) loadData();
}

// Reads the counts afresh; without a data source the table has no sections, and negative counts
// are taken as 0.
void TableView::loadData() {
    counts_.clear();
    auto ds = dataSource();
    if (ds) {
        int n = std::max(0, ds->numberOfSectionsInTableView(*this));
        for (int s = 0; s < n; ++s) counts_.push_back(std::max(0, ds->tableViewNumberOfRowsInSection(*this, s)));
    }
    // Set before the geometry is computed, because the delegate may query the table from its
    // height callbacks. With the flag still off, such a query would start loading again and
    // recurse.
    loaded_ = true;
    computeGeometry();
}

// Stacks everything from top to bottom with a running y: table header, then each section's header,
// rows and footer, then the table footer. With a table header of 50, a section header of 22 and
// rows of 44, the row tops are 72 and 116, and a section without footer ends at 160. It uses the
// stored counts, so these must be current.
void TableView::computeGeometry() {
    auto ds = dataSource();
    auto d = tableDelegate();
    // Remembered so that layoutSubviews can tell when the heights were computed for another width.
    geometryWidth_ = bounds().size.width;
    double y = tableHeader_ ? tableHeader_->height() : 0;
    if (tableHeader_) tableHeader_->setFrame({0, 0, bounds().size.width, tableHeader_->height()});
    sections_.assign(counts_.size(), {});
    for (std::size_t s = 0; s < counts_.size(); ++s) {
        auto& g = sections_[s];
        int section = static_cast<int>(s);
        g.top = y;
        double h = d ? d->tableViewHeightForHeaderInSection(*this, section) : -1;
        // A negative height, or no delegate, means the default. A plain section without a title
        // then gets no header space at all, while a grouped one gets the default height even
        // without a title.
        if (h < 0) h = (style_ == Style::Grouped || (ds && !ds->tableViewTitleForHeaderInSection(*this, section).empty())) ? headerHeight_ : 0;
        g.headerHeight = h;
        y += h;
        for (int r = 0; r < counts_[s]; ++r) {
            double rh = d ? d->tableViewHeightForRowAtIndexPath(*this, {section, r}) : -1;
            if (rh < 0) rh = rowHeight_;
            g.rowTops.push_back(y);
            g.rowHeights.push_back(rh);
            y += rh;
        }
        double f = d ? d->tableViewHeightForFooterInSection(*this, section) : -1;
        if (f < 0) f = style_ == Style::Grouped ? footerHeight_ : 0;
        g.footerHeight = f;
        y += f;
    }
    if (tableFooter_) {
        tableFooter_->setFrame({0, y, bounds().size.width, tableFooter_->height()});
        y += tableFooter_->height();
    }
    setContentSize({bounds().size.width, y});
}

void TableView::reloadData() {
    // Walks a copy, because enqueue calls the delegate, which may come back into the table and
    // change the map. The cells go back before the new data is read, so the delegate hears of them
    // under their old paths.
    for (auto& [path, cell] : std::map<IndexPath, std::shared_ptr<TableViewCell>>(visible_)) enqueue(path, cell);
    visible_.clear();
    for (auto& [s, v] : headers_) v->removeFromSuperview();
    for (auto& [s, v] : footers_) v->removeFromSuperview();
    headers_.clear();
    footers_.clear();
    // Old paths may name other rows after the reload, so the selection is dropped instead of
    // carried over.
    selected_.clear();
    deleteConfirmation_.reset();
    loadData();
    setNeedsLayout();
}

// Loads the new counts and compares them with the predicted ones. If one row is inserted into a
// section of 3, the data source must now answer 4; if it still answers 3, everything is reloaded
// and the caller must not remap, as the cells and selection are already gone. The data source must
// therefore be changed before an update method is called.
bool TableView::checkCounts(const std::vector<int>& expected) {
    std::vector<int> before = counts_;
    loadData();
    if (counts_ == expected) return true;
    // The platform refuses an update whose counts do not add up; the table reloads everything instead.
    platform::Log::line("Invalid table update: the number of rows does not match the changes; reloading all rows");
    // Until reloadData reads the data again, cells leaving the screen are reported under their old
    // paths, so the old counts are put back for that time.
    counts_ = before;
    reloadData();
    return false;
}

// Gives the cells on screen and the selected rows their new paths; where the map answers nothing,
// the cell is recycled and the selection dropped. The counts and geometry must already be the new
// ones. Two old paths must not lead to the same new one, or one cell would replace the other in
// the table's map.
void TableView::remapCells(const std::function<std::optional<IndexPath>(IndexPath)>& map) {
    std::map<IndexPath, std::shared_ptr<TableViewCell>> moved;
    for (auto& [path, cell] : visible_) {
        if (auto to = map(path)) moved[*to] = cell;
        else enqueue(path, cell);
    }
    visible_ = std::move(moved);
    std::set<IndexPath> sel;
    for (auto& p : selected_)
        if (auto to = map(p)) sel.insert(*to);
    selected_ = std::move(sel);
    // Headers and footers are stored by section number, which an update may shift, so they are all
    // dropped and layoutVisible asks for them anew.
    for (auto& [s, v] : headers_) v->removeFromSuperview();
    for (auto& [s, v] : footers_) v->removeFromSuperview();
    headers_.clear();
    footers_.clear();
    layoutVisible();
}

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, RowAnimation) {
    ensureData();
    auto update = IndexPathUpdate::reloadingItems(counts_, paths);
    if (!checkCounts(update.expectedCounts)) return;
    remapCells(update.map);
}

void TableView::reloadSections(const std::set<int>& sections, RowAnimation) {
    ensureData();
    // The section may have gained or lost rows, so its expected count comes from the data source
    // rather than from the old counts.
    auto update = IndexPathUpdate::reloadingSections(counts_, sections, [this](int s) {
        auto ds = dataSource();
        return ds ? std::optional<int>(ds->tableViewNumberOfRowsInSection(*this, s)) : std::nullopt;
    });
    if (!checkCounts(update.expectedCounts)) return;
    remapCells(update.map);
}

void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, RowAnimation) {
    ensureData();
    auto update = IndexPathUpdate::insertingItems(counts_, paths);
    if (!checkCounts(update.expectedCounts)) return;
    remapCells(update.map);
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, RowAnimation) {
    ensureData();
    auto update = IndexPathUpdate::deletingItems(counts_, paths);
    if (!checkCounts(update.expectedCounts)) return;
    remapCells(update.map);
}

void TableView::insertSections(const std::set<int>& sections, RowAnimation) {
    ensureData();
    auto ds = dataSource();
    std::vector<int> expected = counts_;
    // The indices are positions in the finished table, and the set gives them in rising order, so
    // each insertion finds the earlier ones in place. Adding 0 and 2 to the counts {2, 5} gives
    // {a, 2, b, 5}, with a and b the new counts. An index past the end is appended.
    for (int s : sections) {
        int at = std::clamp(s, 0, static_cast<int>(expected.size()));
        expected.insert(expected.begin() + at, ds ? std::max(0, ds->tableViewNumberOfRowsInSection(*this, s)) : 0);
    }
    if (!checkCounts(expected)) return;
    remapCells([&](IndexPath p) -> std::optional<IndexPath> {
        int section = p.section;
        // Compares with the number as already shifted. With 0 and 2 inserted, old section 1
        // becomes 2 because of the first, then 3 because 2 <= 2.
        for (int s : sections)
            if (s <= section) ++section;
        return IndexPath{section, p.row};
    });
}

void TableView::deleteSections(const std::set<int>& sections, RowAnimation) {
    ensureData();
    std::vector<int> expected;
    for (int s = 0; s < static_cast<int>(counts_.size()); ++s)
        if (!sections.count(s)) expected.push_back(counts_[s]);
    if (!checkCounts(expected)) return;
    // Here the indices refer to the table before the change, so the comparison uses the old
    // section number throughout. When 0 and 1 are deleted, old section 2 has two before it and
    // becomes section 0.
    remapCells([&](IndexPath p) -> std::optional<IndexPath> {
        if (sections.count(p.section)) return std::nullopt;
        int before = 0;
        for (int s : sections)
            if (s < p.section) ++before;
        return IndexPath{p.section - before, p.row};
    });
}

int TableView::numberOfSections() {
    ensureData();
    return static_cast<int>(counts_.size());
}

int TableView::numberOfRowsInSection(int section) {
    ensureData();
    return section >= 0 && section < static_cast<int>(counts_.size()) ? counts_[section] : 0;
}

// --- geometry ---

Rect TableView::rectForSection(int section) {
    ensureData();
    if (section < 0 || section >= static_cast<int>(sections_.size())) return {};
    auto& g = sections_[section];
    return {0, g.top, bounds().size.width, g.bottom() - g.top};
}

Rect TableView::rectForHeaderInSection(int section) {
    ensureData();
    if (section < 0 || section >= static_cast<int>(sections_.size())) return {};
    return {0, sections_[section].top, bounds().size.width, sections_[section].headerHeight};
}

Rect TableView::rectForFooterInSection(int section) {
    ensureData();
    if (section < 0 || section >= static_cast<int>(sections_.size())) return {};
    auto& g = sections_[section];
    // Measured back from the bottom of the section, so it holds for sections with and without
    // rows.
    return {0, g.bottom() - g.footerHeight, bounds().size.width, g.footerHeight};
}

Rect TableView::rectForRowAtIndexPath(IndexPath p) {
    ensureData();
    if (p.section < 0 || p.section >= static_cast<int>(sections_.size())) return {};
    auto& g = sections_[p.section];
    if (p.row < 0 || p.row >= static_cast<int>(g.rowTops.size())) return {};
    return {0, g.rowTops[p.row], bounds().size.width, g.rowHeights[p.row]};
}

// Looks at y alone. A row includes its top edge but not its bottom edge, so with rows of 44
// starting at 0 a point at 44 belongs to row 1. A point on a header or footer, or outside all
// rows, gives nothing.
std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point p) {
    ensureData();
    for (std::size_t s = 0; s < sections_.size(); ++s)
        for (std::size_t r = 0; r < sections_[s].rowTops.size(); ++r) {
            double top = sections_[s].rowTops[r];
            if (p.y >= top && p.y < top + sections_[s].rowHeights[r]) return IndexPath{static_cast<int>(s), static_cast<int>(r)};
        }
    return std::nullopt;
}

// --- cells on screen ---

void TableView::enqueue(IndexPath path, const std::shared_ptr<TableViewCell>& cell) {
    if (auto d = tableDelegate()) d->tableViewDidEndDisplayingCell(*this, *cell, path);
    cell->removeFromSuperview();
    cell->setTable(nullptr);
    cell->setSelected(false);
    if (!cell->reuseIdentifier().empty()) pool_.put(cell->reuseIdentifier(), cell);
}

void TableView::layoutSubviews() {
    ensureData();
    // Heights may depend on the width, for example with wrapped text, so a new width asks the
    // delegate for them again. A change of height alone just alters which rows are in view.
    if (geometryWidth_ != bounds().size.width) computeGeometry();
    layoutVisible();
}

void TableView::drawRect(platform::GraphicsContext& context, const Rect& rect) {
    // A row height of zero or less has to stop here, since the loop below would never advance.
    if (style_ != Style::Plain || tableFooter_ || rowHeight_ <= 0) return;
    // With content 132 high, rows of 44 and an area ending at 300, lines fall at 176, 220, 264 and
    // 308; the last belongs to an empty row that begins at 264, still inside the area.
    for (double bottom = contentSize().height + rowHeight_; bottom - rowHeight_ < rect.maxY(); bottom += rowHeight_)
        drawSeparatorLine(context, rect.x(), bottom, rect.width(), separatorInset_);
}

void TableView::drawSeparatorLine(platform::GraphicsContext& context, double left, double bottom, double width,
                                  const EdgeInsets& inset) const {
    if (separatorStyle_ == SeparatorStyle::None) return;
    // One device pixel in points: 0.5 at scale 2. Scales below 1 count as 1, which also avoids a
    // division by zero.
    const double pixel = 1 / std::max(1.0, context.scale());
    const double from = left + inset.left, to = left + width - inset.right;
    if (to > from) context.fillRect({from, bottom - pixel, to - from, pixel}, separatorColor_);
}

void TableView::contentOffsetDidChange() {
    // Scrolling before the first load does nothing here, so moving the offset does not by itself
    // query the data source.
    if (loaded_) layoutVisible();
}

void TableView::boundsSizeChanged(Size) { setNeedsLayout(); }

// Brings the cells, headers and footers on screen in line with the geometry and the current
// bounds. Row positions are compared directly with the bounds, so the origin of the bounds has to
// be the scroll position. It first works out the needed rows, then releases the others, and at
// last fills the gaps.
void TableView::layoutVisible() {
    // Callbacks made below may ask for visible cells or move the offset, which leads back here.
    // The inner call returns at once, and its caller sees the cells placed so far.
    if (layingOut_) return;
    layingOut_ = true;
    // A callback might drop the last outside reference to the table in the middle of the loop.
    // This requires that the table is owned by a shared pointer.
    auto keep = shared_from_this();
    Rect visible = bounds();
    std::set<IndexPath> needed;
    for (std::size_t s = 0; s < sections_.size(); ++s)
        for (std::size_t r = 0; r < sections_[s].rowTops.size(); ++r) {
            Rect row{0, sections_[s].rowTops[r], visible.size.width, sections_[s].rowHeights[r]};
            if (row.intersects(visible)) needed.insert({static_cast<int>(s), static_cast<int>(r)});
        }
    // Cells that scrolled out are released before new ones are requested, so the data source can
    // dequeue them again for the rows coming in. The loop runs over a copy because it erases from
    // the map.
    for (auto& [path, cell] : std::map<IndexPath, std::shared_ptr<TableViewCell>>(visible_))
        if (!needed.count(path)) {
            visible_.erase(path);
            enqueue(path, cell);
        }
    auto ds = dataSource();
    auto d = tableDelegate();
    for (auto& path : needed) {
        Rect row = rectForRowAtIndexPath(path);
        auto it = visible_.find(path);
        if (it != visible_.end()) {
            it->second->setFrame(row);
            continue;
        }
        if (!ds) break;
        auto cell = ds->tableViewCellForRowAtIndexPath(*this, path);
        if (!cell) {
            platform::Log::line("The table's data source gave no cell");
            continue;
        }
        cell->setTable(this);
        cell->setFrame(row);
        cell->setEditing(editing_);
        cell->setSelected(selected_.count(path) > 0);
        // Recorded before the delegate is told, so that looking up the cell's path from that
        // callback works.
        visible_[path] = cell;
        if (d) d->tableViewWillDisplayCell(*this, *cell, path);
        // Inserted at the back, which keeps cells beneath the section headers and footers, as
        // those are added in front.
        insertSubview(cell, 0);
        cell->layoutIfNeeded();
    }
    // Section headers and footers that come into view.
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        int section = static_cast<int>(s);
        for (bool header : {true, false}) {
            auto& shown = header ? headers_ : footers_;
            Rect r = header ? rectForHeaderInSection(section) : rectForFooterInSection(section);
            // A height of zero means that the section has no such part, so no view is requested
            // for it.
            bool inView = r.size.height > 0 && r.intersects(visible);
            auto it = shown.find(section);
            if (!inView) {
                if (it != shown.end()) {
                    it->second->removeFromSuperview();
                    shown.erase(it);
                }
                continue;
            }
            if (it == shown.end()) {
                auto v = d ? (header ? d->tableViewViewForHeaderInSection(*this, section)
                                     : d->tableViewViewForFooterInSection(*this, section))
                           : nullptr;
                // A refusal is not remembered: the delegate is asked again at each layout while
                // the section part is in view.
                if (!v) continue;
                shown[section] = v;
                addSubview(v);
                it = shown.find(section);
            }
            it->second->setFrame(r);
        }
    }
    layingOut_ = false;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() {
    ensureData();
    // Lays out at once rather than waiting for the next pass, so that the answer fits the present
    // offset and data.
    layoutVisible();
    std::vector<std::shared_ptr<TableViewCell>> out;
    for (auto& [path, cell] : visible_) out.push_back(cell);
    return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
    ensureData();
    layoutVisible();
    std::vector<IndexPath> out;
    for (auto& [path, cell] : visible_) out.push_back(path);
    return out;
}

// Gives null for a row out of view; it does not create a cell for it.
std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(IndexPath path) {
    ensureData();
    layoutVisible();
    auto it = visible_.find(path);
    return it == visible_.end() ? nullptr : it->second;
}

// Searches the cells now on screen without laying out first, so a recycled cell has no path.
std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) {
    for (auto& [path, c] : visible_)
        if (c.get() == cell) return path;
    return std::nullopt;
}

std::shared_ptr<View> TableView::headerViewForSection(int section) {
    auto it = headers_.find(section);
    return it == headers_.end() ? nullptr : it->second;
}

// Finds the offset that puts the row at the wanted place, then limits it to the scrollable range.
// For a row from 440 to 484 in a view 300 high without insets, Top gives 440, Middle 462 - 150 =
// 312 and Bottom 484 - 300 = 184.
void TableView::scrollToRowAtIndexPath(IndexPath path, ScrollPosition position, bool animated) {
    Rect r = rectForRowAtIndexPath(path);
    Point o = contentOffset();
    double h = bounds().size.height;
    switch (position) {
        case ScrollPosition::Top: o.y = r.minY() - contentInset().top; break;
        case ScrollPosition::Middle: o.y = r.midY() - h / 2; break;
        case ScrollPosition::Bottom: o.y = r.maxY() - h + contentInset().bottom; break;
        case ScrollPosition::None:
            // Moves as little as possible: a row above the view is brought to the top edge, one
            // below it to the bottom edge, and one fully in view stays where it is.
            if (r.minY() < o.y) o.y = r.minY();
            else if (r.maxY() > o.y + h) o.y = r.maxY() - h;
            break;
    }
    Point lo = minimumContentOffset(), hi = maximumContentOffset();
    o.y = std::clamp(o.y, lo.y, hi.y);
    setContentOffset(o, animated);
}

// --- selection ---

std::optional<IndexPath> TableView::indexPathForSelectedRow() const {
    if (selected_.empty()) return std::nullopt;
    // With several rows selected this is the first in index path order, not the one selected last.
    return *selected_.begin();
}

// Selects without telling the delegate, unlike a tap. The row may be off screen: its path is kept
// and the cell is marked when it appears. A position of None means no scrolling here, whereas
// scrollToRowAtIndexPath with None still brings the row into view.
void TableView::selectRowAtIndexPath(IndexPath path, bool animated, ScrollPosition position) {
    if (!allowsMultiple_)
        for (auto& p : std::set<IndexPath>(selected_)) deselectRowAtIndexPath(p, animated);
    selected_.insert(path);
    if (auto it = visible_.find(path); it != visible_.end()) it->second->setSelected(true, animated);
    if (position != ScrollPosition::None) scrollToRowAtIndexPath(path, position, animated);
}

void TableView::deselectRowAtIndexPath(IndexPath path, bool animated) {
    selected_.erase(path);
    if (auto it = visible_.find(path); it != visible_.end()) it->second->setSelected(false, animated);
}

void TableView::cellTapped(TableViewCell* cell) {
    auto path = indexPathForCell(cell);
    if (!path || !allowsSelection_ || (editing_ && !allowsSelectionDuringEditing_)) return;
    // The delegate may close the screen that holds this table in one of the calls below, so the
    // table keeps itself alive until they are done.
    auto keep = shared_from_this();
    auto d = tableDelegate();
    if (d && !d->tableViewShouldHighlightRowAtIndexPath(*this, *path)) return;
    // With multiple selection a second tap switches the row off and ends here. With single
    // selection, a tap on the selected row goes on and reports the selection again.
    if (allowsMultiple_ && selected_.count(*path)) {
        deselectRowAtIndexPath(*path, false);
        if (d) d->tableViewDidDeselectRowAtIndexPath(*this, *path);
        return;
    }
    if (!allowsMultiple_)
        for (auto& p : std::set<IndexPath>(selected_))
            if (!(p == *path)) deselectRowAtIndexPath(p, false);
    selected_.insert(*path);
    cell->setSelected(true);
    if (d) d->tableViewDidSelectRowAtIndexPath(*this, *path);
}

// Checks the mode, the range, the data source's permission and the editing style in that order.
// Without a delegate the style is delete and the title is "Delete". The path is remembered for
// tapDeleteConfirmationButton, and a later accepted swipe replaces it.
std::optional<std::string> TableView::swipeToDeleteRowAtIndexPath(IndexPath path) {
    ensureData();
    auto ds = dataSource();
    if (editing_ || !ds || path.section < 0 || path.section >= static_cast<int>(counts_.size()) || path.row < 0 ||
        path.row >= counts_[path.section])
        return std::nullopt;
    if (!ds->tableViewCanEditRowAtIndexPath(*this, path)) return std::nullopt;
    auto d = tableDelegate();
    auto style = d ? d->tableViewEditingStyleForRowAtIndexPath(*this, path) : TableViewCellEditingStyle::Delete;
    if (style != TableViewCellEditingStyle::Delete) return std::nullopt;
    deleteConfirmation_ = path;
    return d ? d->tableViewTitleForDeleteConfirmationButton(*this, path) : std::string("Delete");
}

void TableView::tapDeleteConfirmationButton() {
    if (!deleteConfirmation_) return;
    // Copied and cleared before the commit, because the data source is likely to delete the row
    // and renumber paths during that call. A second tap then finds nothing pending and does
    // nothing.
    IndexPath path = *deleteConfirmation_;
    deleteConfirmation_.reset();
    auto keep = shared_from_this();
    if (auto ds = dataSource()) ds->tableViewCommitEditingStyle(*this, TableViewCellEditingStyle::Delete, path);
}

}  // namespace platform::ui
