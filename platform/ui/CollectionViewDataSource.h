/*
 * Declares the questions and notices that pass between a collection view, its flow layout and the
 * code using them. The data source supplies counts and views, the delegate rules on selection and
 * hears of events, and the flow delegate adds measures per section or item. Every method receives
 * the collection view concerned, so one object can serve several.
 */
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/UITypes.h"

namespace platform::ui {

// Forward declarations are enough, as these types appear below only as references and shared
// pointers; CollectionView.h includes this header, so including it here would be circular.
class CollectionReusableView;
class CollectionView;
class CollectionViewCell;
class CollectionViewLayout;

// What a collection view asks for its items. Only the item count and the cell are required.
class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual int numberOfSectionsInCollectionView(CollectionView&) { return 1; }
    virtual int collectionViewNumberOfItemsInSection(CollectionView&, int section) = 0;
    virtual std::shared_ptr<CollectionViewCell> collectionViewCellForItemAtIndexPath(CollectionView&, IndexPath) = 0;
    virtual std::shared_ptr<CollectionReusableView> collectionViewViewForSupplementaryElementOfKind(
        CollectionView&, const std::string& kind, IndexPath) {
        (void)kind;
        return nullptr;
    }
};

// Each method declared here has a body, so a delegate overrides just what it needs; by default
// selection is allowed and the notices do nothing.
class CollectionViewDelegate : public ScrollViewDelegate {
public:
    virtual bool collectionViewShouldSelectItemAtIndexPath(CollectionView&, IndexPath) { return true; }
    virtual void collectionViewDidSelectItemAtIndexPath(CollectionView&, IndexPath) {}
    virtual void collectionViewDidDeselectItemAtIndexPath(CollectionView&, IndexPath) {}
    virtual void collectionViewWillDisplayCell(CollectionView&, CollectionViewCell&, IndexPath) {}
    virtual void collectionViewDidEndDisplayingCell(CollectionView&, CollectionViewCell&, IndexPath) {}
};

// The flow layout's questions; an empty answer leaves the layout's own value.
class CollectionViewDelegateFlowLayout : public CollectionViewDelegate {
public:
    virtual std::optional<Size> collectionViewLayoutSizeForItemAtIndexPath(CollectionView&, CollectionViewLayout&, IndexPath) {
        return std::nullopt;
    }
    virtual std::optional<EdgeInsets> collectionViewLayoutInsetForSectionAtIndex(CollectionView&, CollectionViewLayout&, int) {
        return std::nullopt;
    }
    virtual std::optional<double> collectionViewLayoutMinimumLineSpacingForSectionAtIndex(CollectionView&, CollectionViewLayout&, int) {
        return std::nullopt;
    }
    // This is the least gap used to decide whether another item fits; the flow layout then widens
    // the gaps to fill the line.
    virtual std::optional<double> collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(CollectionView&,
                                                                                              CollectionViewLayout&, int) {
        return std::nullopt;
    }
    // A zero length along the scrolling direction leaves the header out, whereas no answer falls
    // back to headerReferenceSize.
    virtual std::optional<Size> collectionViewLayoutReferenceSizeForHeaderInSection(CollectionView&, CollectionViewLayout&, int) {
        return std::nullopt;
    }
    virtual std::optional<Size> collectionViewLayoutReferenceSizeForFooterInSection(CollectionView&, CollectionViewLayout&, int) {
        return std::nullopt;
    }
};

}  // namespace platform::ui
