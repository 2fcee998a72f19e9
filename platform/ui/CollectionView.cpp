/*
 * Shows the items of a data source at the places a layout object gives them, keeping views only
 * for what is visible. Data flows from the source into `counts_`, then through `prepare` into the
 * layout and content size, and last through `layoutVisible`, which compares the layout's answer
 * with the views on screen. The flags `loaded_` and `prepared_` record which of the first two
 * stages are current. Views that leave go into reuse queues, from which the source takes them back
 * by identifier. Changes to items or sections are checked against fresh counts before the visible
 * cells are moved to their new index paths.
 */
#include "platform/ui/CollectionView.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/runtime/MainLoop.h"
#include "platform/ui/IndexPathUpdate.h"
#include "platform/ui/Nib.h"

namespace platform::ui {

CollectionView::CollectionView(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout)
    : ScrollView(frame), layout_(std::move(layout)) {
    if (layout_) layout_->setCollectionView(this);
}

CollectionView::~CollectionView() {
    // The layout points back with a raw pointer, which must not outlive this view. The comparison
    // leaves it alone if the layout has since been given to another collection view.
    if (layout_ && layout_->collectionView() == this) layout_->setCollectionView(nullptr);
}

void CollectionView::setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout) {
    if (layout_ && layout_->collectionView() == this) layout_->setCollectionView(nullptr);
    layout_ = std::move(layout);
    if (layout_) layout_->setCollectionView(this);
    layoutInvalidated();
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> d) {
    delegate_ = d;
    // The base class gets the same object under its own type; a delegate that is already gone
    // becomes an empty pointer.
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(d.lock()));
}

std::shared_ptr<CollectionViewDelegateFlowLayout> CollectionView::flowDelegate() const {
    return std::dynamic_pointer_cast<CollectionViewDelegateFlowLayout>(delegate_.lock());
}

void CollectionView::registerNibForCell(const std::string& nibName, const std::string& identifier) {
    // A nib whose view is not a cell yields null because of the cast.
    cells_.registerMaker(identifier, [nibName] { return std::dynamic_pointer_cast<CollectionViewCell>(Nib::instantiate(nibName)); });
}

void CollectionView::registerNibForSupplementaryView(const std::string& nibName, const std::string& kind,
                                                     const std::string& identifier) {
    // Kind and identifier form one queue key, so the same identifier may be used for two kinds.
    supplementaries_.registerMaker(kind + "/" + identifier, [nibName] {
        return std::dynamic_pointer_cast<CollectionReusableView>(Nib::instantiate(nibName));
    });
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCellWithReuseIdentifier(const std::string& identifier,
                                                                                         IndexPath) {
    // Looking in the queue first separates the two cases: a recycled cell is told to prepare for
    // reuse, a newly made one is not.
    if (auto c = cells_.take(identifier)) {
        c->prepareForReuse();
        return c;
    }
    auto c = cells_.takeOrMake(identifier);
    if (!c) {
        platform::Log::line("Unable to dequeue a cell with identifier " + identifier);
        return nullptr;
    }
    c->setReuseIdentifier(identifier);
    return c;
}

std::shared_ptr<CollectionReusableView> CollectionView::dequeueReusableSupplementaryViewOfKind(const std::string& kind,
                                                                                              const std::string& identifier,
                                                                                              IndexPath) {
    std::string key = kind + "/" + identifier;
    if (auto v = supplementaries_.take(key)) {
        v->prepareForReuse();
        return v;
    }
    auto v = supplementaries_.takeOrMake(key);
    if (!v) {
        platform::Log::line("Unable to dequeue a supplementary view of kind " + kind + " with identifier " + identifier);
        return nullptr;
    }
    // The whole key is stored, not just the identifier, because recycling later files the view
    // under its `reuseIdentifier`.
    v->setReuseIdentifier(key);
    return v;
}

// --- data ---

void CollectionView::loadCounts() {
    counts_.clear();
    if (auto ds = dataSource()) {
        // A negative count from the source is treated as zero, here and for the items.
        int n = std::max(0, ds->numberOfSectionsInCollectionView(*this));
        for (int s = 0; s < n; ++s) counts_.push_back(std::max(0, ds->collectionViewNumberOfItemsInSection(*this, s)));
    }
    // Set even without a data source, which then counts as zero sections until the counts are
    // loaded again.
    loaded_ = true;
}

void CollectionView::prepare() {
    // `prepared_` stays false without a layout, so preparation is tried again on the next pass.
    if (!layout_) return;
    layout_->prepareLayout();
    prepared_ = true;
    setContentSize(layout_->collectionViewContentSize());
}

void CollectionView::ensureData() {
    if (!loaded_) loadCounts();
    if (!prepared_) prepare();
}

void CollectionView::reloadData() {
    // Walks a copy, because `enqueueCell` calls the delegate, which may call back into this view
    // and change `visible_`.
    for (auto& [path, cell] : std::map<IndexPath, std::shared_ptr<CollectionViewCell>>(visible_)) enqueueCell(path, cell);
    visible_.clear();
    for (auto& [key, v] : visibleSupplementaries_) {
        v->removeFromSuperview();
        supplementaries_.put(v->reuseIdentifier(), v);
    }
    visibleSupplementaries_.clear();
    selected_.clear();
    loadCounts();
    prepare();
    setNeedsLayout();
}

void CollectionView::layoutInvalidated() {
    // Only the geometry is out of date: counts, selection and visible cells are kept until the
    // next layout pass.
    prepared_ = false;
    setNeedsLayout();
}

// Reads the counts again and compares them with what the change should have produced. With one
// section of 3 items, inserting one expects {4}, so the source must already answer 4. On a
// mismatch everything is reloaded and false tells the caller not to remap.
bool CollectionView::checkCounts(const std::vector<int>& expected) {
    loadCounts();
    if (counts_ == expected) {
        prepare();
        return true;
    }
    platform::Log::line("Invalid collection update: the number of items does not match the changes; reloading all items");
    reloadData();
    return false;
}

// Gives the visible cells and the selection their new index paths; a path that maps to nothing is
// recycled or deselected. If items 0, 1 and 2 are visible and 1 is deleted, the cell of 0 stays,
// that of 1 is queued and that of 2 becomes 1. The layout must already be prepared for the new
// counts, since `layoutVisible` runs at the end.
void CollectionView::remapCells(const std::function<std::optional<IndexPath>(IndexPath)>& map) {
    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> moved;
    for (auto& [path, cell] : visible_) {
        if (auto to = map(path)) moved[*to] = cell;
        else enqueueCell(path, cell);
    }
    visible_ = std::move(moved);
    std::set<IndexPath> sel;
    for (auto& p : selected_)
        if (auto to = map(p)) sel.insert(*to);
    selected_ = std::move(sel);
    // Supplementary views are not remapped; they are all queued, and the layout pass below asks
    // the source for them again.
    for (auto& [key, v] : visibleSupplementaries_) {
        v->removeFromSuperview();
        supplementaries_.put(v->reuseIdentifier(), v);
    }
    visibleSupplementaries_.clear();
    layoutVisible();
}

void CollectionView::reloadItemsAtIndexPaths(const std::vector<IndexPath>& paths) {
    ensureData();
    auto update = IndexPathUpdate::reloadingItems(counts_, paths);
    if (!checkCounts(update.expectedCounts)) return;
    remapCells(update.map);
}

void CollectionView::reloadSections(const std::set<int>& sections) {
    ensureData();
    // The callback supplies a section's new item count from the source, since reloading a section
    // may change its size.
    auto update = IndexPathUpdate::reloadingSections(counts_, sections, [this](int s) {
        auto ds = dataSource();
        return ds ? std::optional<int>(ds->collectionViewNumberOfItemsInSection(*this, s)) : std::nullopt;
    });
    if (!checkCounts(update.expectedCounts)) return;
    remapCells(update.map);
}

void CollectionView::insertItemsAtIndexPaths(const std::vector<IndexPath>& paths) {
    // The expected counts are worked out from `counts_` as it was before the change, so this must
    // come before `checkCounts` reads the source again.
    ensureData();
    auto update = IndexPathUpdate::insertingItems(counts_, paths);
    if (!checkCounts(update.expectedCounts)) return;
    remapCells(update.map);
}

void CollectionView::deleteItemsAtIndexPaths(const std::vector<IndexPath>& paths) {
    ensureData();
    auto update = IndexPathUpdate::deletingItems(counts_, paths);
    if (!checkCounts(update.expectedCounts)) return;
    remapCells(update.map);
}

void CollectionView::performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion) {
    // The changes made inside are checked and applied one by one as they are called, so the data
    // source has to match after each of them, not just at the end.
    if (updates) updates();
    if (!completion) return;
    std::weak_ptr<View> weak = weak_from_this();
    platform::MainLoop::instance().postAfter(animationDuration, [weak, completion] {
        // The completion is dropped if the view is gone by then.
        if (weak.lock()) completion(true);
    });
}

int CollectionView::numberOfSections() {
    if (!loaded_) loadCounts();
    return static_cast<int>(counts_.size());
}

int CollectionView::numberOfItemsInSection(int section) {
    if (!loaded_) loadCounts();
    // A section out of range has no items, so callers need not check the index first.
    return section >= 0 && section < static_cast<int>(counts_.size()) ? counts_[section] : 0;
}

// --- on screen ---

void CollectionView::enqueueCell(IndexPath path, const std::shared_ptr<CollectionViewCell>& cell) {
    // The delegate is told first, while the cell is still in the view and still has its selected
    // look.
    if (auto d = collectionDelegate()) d->collectionViewDidEndDisplayingCell(*this, *cell, path);
    cell->removeFromSuperview();
    cell->setCollection(nullptr);
    // Clears only the look, so that the next user of the cell does not inherit it. The path stays
    // in `selected_`, and `layoutVisible` restores the look when the item returns.
    cell->setSelected(false);
    // A cell without a reuse identifier is not queued, as no dequeue could ask for it.
    if (!cell->reuseIdentifier().empty()) cells_.put(cell->reuseIdentifier(), cell);
}

void CollectionView::layoutSubviews() {
    if (!loaded_) loadCounts();
    if (!prepared_) prepare();
    layoutVisible();
}

void CollectionView::contentOffsetDidChange() {
    // Scrolling before the first layout does nothing here; `layoutSubviews` loads and prepares
    // first.
    if (loaded_ && prepared_) layoutVisible();
}

void CollectionView::boundsSizeChanged(Size) {
    if (layout_ && layout_->shouldInvalidateLayoutForBoundsChange(bounds())) layoutInvalidated();
}

void CollectionView::layoutVisible() {
    // Delegate and data source calls below may lead back here; the flag turns such a nested call
    // into a no-op, so the maps are not changed halfway through a pass.
    if (layingOut_ || !layout_) return;
    layingOut_ = true;
    // Keeps the view alive if a callback releases its last other owner.
    auto keep = shared_from_this();
    auto elements = layout_->layoutAttributesForElementsInRect(bounds());
    std::map<IndexPath, CollectionViewLayoutAttributes> cells;
    std::map<SupplementaryKey, CollectionViewLayoutAttributes> supplementaries;
    for (auto& a : elements) {
        if (a.isCell()) cells[a.indexPath] = a;
        else supplementaries[{a.representedElementKind, a.indexPath}] = a;
    }
    // The loop runs over a copy because entries are erased on the way. Erasing before
    // `enqueueCell` means the delegate no longer finds the cell among the visible ones.
    for (auto& [path, cell] : std::map<IndexPath, std::shared_ptr<CollectionViewCell>>(visible_))
        if (!cells.count(path)) {
            visible_.erase(path);
            enqueueCell(path, cell);
        }
    for (auto& [key, v] : std::map<SupplementaryKey, std::shared_ptr<CollectionReusableView>>(visibleSupplementaries_))
        if (!supplementaries.count(key)) {
            visibleSupplementaries_.erase(key);
            v->removeFromSuperview();
            supplementaries_.put(v->reuseIdentifier(), v);
        }
    auto ds = dataSource();
    auto d = collectionDelegate();
    for (auto& [path, a] : cells) {
        auto it = visible_.find(path);
        if (it != visible_.end()) {
            it->second->setFrame(a.frame);
            continue;
        }
        // Without a source no new views can be made, but this comes after the check for existing
        // ones, so those before the first missing path still get their frames.
        if (!ds) break;
        auto cell = ds->collectionViewCellForItemAtIndexPath(*this, path);
        // The path is not recorded, so the source is asked again on the next pass.
        if (!cell) {
            platform::Log::line("The collection view's data source gave no cell");
            continue;
        }
        cell->setCollection(this);
        cell->setFrame(a.frame);
        cell->setHidden(a.hidden);
        cell->setSelected(selected_.count(path) > 0);
        // Recorded before the delegate is told, so a lookup by cell from inside that call already
        // finds it.
        visible_[path] = cell;
        if (d) d->collectionViewWillDisplayCell(*this, *cell, path);
        // Cells go to the back and supplementary views are added in front, so a header covers the
        // cells it overlaps.
        insertSubview(cell, 0);
        cell->layoutIfNeeded();
    }
    for (auto& [key, a] : supplementaries) {
        auto it = visibleSupplementaries_.find(key);
        if (it != visibleSupplementaries_.end()) {
            it->second->setFrame(a.frame);
            continue;
        }
        if (!ds) break;
        auto v = ds->collectionViewViewForSupplementaryElementOfKind(*this, key.first, key.second);
        if (!v) continue;
        v->setFrame(a.frame);
        visibleSupplementaries_[key] = v;
        addSubview(v);
    }
    layingOut_ = false;
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() {
    ensureData();
    layoutVisible();
    std::vector<std::shared_ptr<CollectionViewCell>> out;
    // The map is sorted by index path, so the result is in item order, not in the order the cells
    // appeared.
    for (auto& [p, c] : visible_) out.push_back(c);
    return out;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() {
    ensureData();
    layoutVisible();
    std::vector<IndexPath> out;
    for (auto& [p, c] : visible_) out.push_back(p);
    return out;
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(IndexPath path) {
    ensureData();
    layoutVisible();
    auto it = visible_.find(path);
    return it == visible_.end() ? nullptr : it->second;
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell* cell) {
    for (auto& [p, c] : visible_)
        if (c.get() == cell) return p;
    return std::nullopt;
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point p) {
    ensureData();
    if (!layout_) return std::nullopt;
    // The layout is asked about a square of one point, which may also touch a neighbour, so the
    // exact point is tested against each frame.
    for (auto& a : layout_->layoutAttributesForElementsInRect({p.x, p.y, 1, 1}))
        if (a.isCell() && a.frame.contains(p)) return a.indexPath;
    return std::nullopt;
}

std::shared_ptr<CollectionReusableView> CollectionView::supplementaryViewForElementKind(const std::string& kind, IndexPath path) {
    auto it = visibleSupplementaries_.find({kind, path});
    return it == visibleSupplementaries_.end() ? nullptr : it->second;
}

std::optional<CollectionViewLayoutAttributes> CollectionView::layoutAttributesForItemAtIndexPath(IndexPath path) {
    ensureData();
    return layout_ ? layout_->layoutAttributesForItemAtIndexPath(path) : std::nullopt;
}

// Works out an offset per position, then limits it to the scrollable range. For an item from y 500
// to 600 in a view 400 high without insets, Top gives 500, CenteredVertically 350 and Bottom 200;
// with a maximum offset of 400, Top ends at 400. The other axis keeps its present offset.
void CollectionView::scrollToItemAtIndexPath(IndexPath path, ScrollPosition position, bool animated) {
    auto a = layoutAttributesForItemAtIndexPath(path);
    if (!a) return;
    Rect r = a->frame;
    Point o = contentOffset();
    Size s = bounds().size;
    switch (position) {
        case ScrollPosition::Top: o.y = r.minY() - contentInset().top; break;
        case ScrollPosition::CenteredVertically: o.y = r.midY() - s.height / 2; break;
        case ScrollPosition::Bottom: o.y = r.maxY() - s.height + contentInset().bottom; break;
        case ScrollPosition::Left: o.x = r.minX() - contentInset().left; break;
        case ScrollPosition::CenteredHorizontally: o.x = r.midX() - s.width / 2; break;
        case ScrollPosition::Right: o.x = r.maxX() - s.width + contentInset().right; break;
        case ScrollPosition::None:
            // Scrolls no further than needed: an item already in full view leaves the offset
            // alone, and one below the lower edge is brought just up to it.
            if (r.minY() < o.y) o.y = r.minY();
            else if (r.maxY() > o.y + s.height) o.y = r.maxY() - s.height;
            if (r.minX() < o.x) o.x = r.minX();
            else if (r.maxX() > o.x + s.width) o.x = r.maxX() - s.width;
            break;
    }
    Point lo = minimumContentOffset(), hi = maximumContentOffset();
    setContentOffset({std::clamp(o.x, lo.x, hi.x), std::clamp(o.y, lo.y, hi.y)}, animated);
}

// --- selection ---

void CollectionView::selectItemAtIndexPath(IndexPath path, bool animated, ScrollPosition position) {
    if (!allowsMultiple_)
        for (auto& p : std::set<IndexPath>(selected_)) deselectItemAtIndexPath(p, false);
    selected_.insert(path);
    if (auto it = visible_.find(path); it != visible_.end()) it->second->setSelected(true);
    // None means no scrolling at all here, unlike in `scrollToItemAtIndexPath`, where it scrolls
    // just enough.
    if (position != ScrollPosition::None) scrollToItemAtIndexPath(path, position, animated);
}

void CollectionView::deselectItemAtIndexPath(IndexPath path, bool) {
    selected_.erase(path);
    if (auto it = visible_.find(path); it != visible_.end()) it->second->setSelected(false);
}

void CollectionView::cellTapped(CollectionViewCell* cell) {
    auto path = indexPathForCell(cell);
    if (!path || !allowsSelection_) return;
    auto keep = shared_from_this();
    auto d = collectionDelegate();
    // With multiple selection a second tap deselects. With single selection it falls through, and
    // the delegate hears of the selection again.
    if (allowsMultiple_ && selected_.count(*path)) {
        deselectItemAtIndexPath(*path, false);
        if (d) d->collectionViewDidDeselectItemAtIndexPath(*this, *path);
        return;
    }
    // The delegate is asked before the old selection is cleared, so a refusal leaves everything as
    // it was.
    if (d && !d->collectionViewShouldSelectItemAtIndexPath(*this, *path)) return;
    if (!allowsMultiple_)
        for (auto& p : std::set<IndexPath>(selected_))
            if (!(p == *path)) deselectItemAtIndexPath(p, false);
    selected_.insert(*path);
    cell->setSelected(true);
    if (d) d->collectionViewDidSelectItemAtIndexPath(*this, *path);
}

}  // namespace platform::ui
