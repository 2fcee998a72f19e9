#pragma once
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/ReusePool.h"
#include "platform/ui/ScrollView.h"

namespace platform::ui {

// A scrolling collection of items placed by a layout, as the platform's collection view: on a reload
// it asks its data source for the sections and items and lets the layout prepare; cells and
// supplementary views are asked for only as they come into view, and those that leave are kept for
// reuse under their identifier. Taps select items.
class CollectionView : public ScrollView {
public:
    enum class ScrollPosition { None, Top, CenteredVertically, Bottom, Left, CenteredHorizontally, Right };

    CollectionView(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout);
    ~CollectionView() override;

    std::shared_ptr<CollectionViewLayout> collectionViewLayout() const { return layout_; }
    void setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout);
    void setDataSource(std::weak_ptr<CollectionViewDataSource> d) { dataSource_ = std::move(d); }
    std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
    // The delegate is also the scroll view's delegate (and the flow layout's, when it answers that).
    void setDelegate(std::weak_ptr<CollectionViewDelegate> d);
    std::shared_ptr<CollectionViewDelegate> collectionDelegate() const { return delegate_.lock(); }
    std::shared_ptr<CollectionViewDelegateFlowLayout> flowDelegate() const;
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool a) { allowsSelection_ = a; }
    bool allowsMultipleSelection() const { return allowsMultiple_; }
    void setAllowsMultipleSelection(bool a) { allowsMultiple_ = a; }
    std::shared_ptr<View> backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> v) { backgroundView_ = std::move(v); }

    // --- registration and reuse ---
    template <class T>
    void registerClassForCell(const std::string& identifier) {
        cells_.registerMaker(identifier, [] { return std::static_pointer_cast<CollectionViewCell>(std::make_shared<T>()); });
    }
    void registerNibForCell(const std::string& nibName, const std::string& identifier);
    template <class T>
    void registerClassForSupplementaryView(const std::string& kind, const std::string& identifier) {
        supplementaries_.registerMaker(kind + "/" + identifier,
                                       [] { return std::static_pointer_cast<CollectionReusableView>(std::make_shared<T>()); });
    }
    void registerNibForSupplementaryView(const std::string& nibName, const std::string& kind, const std::string& identifier);
    // A waiting cell of the identifier or a new one of its registered class; none when nothing is registered.
    std::shared_ptr<CollectionViewCell> dequeueReusableCellWithReuseIdentifier(const std::string& identifier, IndexPath path);
    std::shared_ptr<CollectionReusableView> dequeueReusableSupplementaryViewOfKind(const std::string& kind,
                                                                                   const std::string& identifier, IndexPath path);

    // --- data ---
    void reloadData();
    void reloadItemsAtIndexPaths(const std::vector<IndexPath>& paths);
    void reloadSections(const std::set<int>& sections);
    void insertItemsAtIndexPaths(const std::vector<IndexPath>& paths);
    void deleteItemsAtIndexPaths(const std::vector<IndexPath>& paths);
    // Runs the changes, then the completion (told true) after the update animation on the main loop.
    void performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion);
    int numberOfSections();
    int numberOfItemsInSection(int section);

    // --- visibility ---
    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleItems();
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(IndexPath path);
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell* cell);
    std::optional<IndexPath> indexPathForItemAtPoint(Point p);
    std::shared_ptr<CollectionReusableView> supplementaryViewForElementKind(const std::string& kind, IndexPath path);
    std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(IndexPath path);
    void scrollToItemAtIndexPath(IndexPath path, ScrollPosition position, bool animated);

    // --- selection ---
    std::vector<IndexPath> indexPathsForSelectedItems() const { return {selected_.begin(), selected_.end()}; }
    void selectItemAtIndexPath(IndexPath path, bool animated, ScrollPosition position);
    void deselectItemAtIndexPath(IndexPath path, bool animated);

    void layoutSubviews() override;
    void cellTapped(CollectionViewCell* cell);
    void layoutInvalidated();
    std::string className() const override { return "CollectionView"; }

protected:
    void contentOffsetDidChange() override;
    void boundsSizeChanged(Size oldSize) override;

private:
    using SupplementaryKey = std::pair<std::string, IndexPath>;
    void ensureData();
    void loadCounts();
    void prepare();
    void layoutVisible();
    void enqueueCell(IndexPath path, const std::shared_ptr<CollectionViewCell>& cell);
    void remapCells(const std::function<std::optional<IndexPath>(IndexPath)>& map);
    bool checkCounts(const std::vector<int>& expected);

    std::shared_ptr<CollectionViewLayout> layout_;
    std::weak_ptr<CollectionViewDataSource> dataSource_;
    std::weak_ptr<CollectionViewDelegate> delegate_;
    bool allowsSelection_ = true, allowsMultiple_ = false;
    std::shared_ptr<View> backgroundView_;
    bool loaded_ = false;
    bool prepared_ = false;
    std::vector<int> counts_;
    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> visible_;
    std::map<SupplementaryKey, std::shared_ptr<CollectionReusableView>> visibleSupplementaries_;
    std::set<IndexPath> selected_;
    ReusePool<CollectionViewCell> cells_;
    ReusePool<CollectionReusableView> supplementaries_;
    bool layingOut_ = false;
};

}  // namespace platform::ui
