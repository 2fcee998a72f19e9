#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/UITypes.h"

namespace platform::ui {

class CollectionView;

// Where one cell or supplementary view goes.
struct CollectionViewLayoutAttributes {
    IndexPath indexPath;
    Rect frame;
    std::string representedElementKind;  // empty for a cell
    int zIndex = 0;
    double alpha = 1;
    bool hidden = false;
    bool isCell() const { return representedElementKind.empty(); }
};

// Places a collection view's cells and supplementary views. `prepareLayout` runs on each
// invalidation (a reload, a change of the data); the answers below read what it computed.
class CollectionViewLayout {
public:
    virtual ~CollectionViewLayout() = default;
    virtual void prepareLayout() {}
    virtual Size collectionViewContentSize() const = 0;
    virtual std::vector<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const Rect& rect) const = 0;
    virtual std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(IndexPath path) const = 0;
    virtual std::optional<CollectionViewLayoutAttributes> layoutAttributesForSupplementaryViewOfKind(const std::string& kind,
                                                                                                     IndexPath path) const;
    virtual bool shouldInvalidateLayoutForBoundsChange(const Rect& newBounds) const { (void)newBounds; return false; }
    void invalidateLayout();

    CollectionView* collectionView() const { return collectionView_; }
    void setCollectionView(CollectionView* c) { collectionView_ = c; }

private:
    CollectionView* collectionView_ = nullptr;
};

// Kinds of supplementary views.
inline const std::string elementKindSectionHeader = "UICollectionElementKindSectionHeader";
inline const std::string elementKindSectionFooter = "UICollectionElementKindSectionFooter";

// A layout that keeps every element's attributes in a list, for the layouts below.
class ListedLayout : public CollectionViewLayout {
public:
    Size collectionViewContentSize() const override { return contentSize_; }
    std::vector<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const Rect& rect) const override;
    std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(IndexPath path) const override;
    std::optional<CollectionViewLayoutAttributes> layoutAttributesForSupplementaryViewOfKind(const std::string& kind,
                                                                                             IndexPath path) const override;

protected:
    std::vector<CollectionViewLayoutAttributes> attributes_;
    Size contentSize_;
};

}  // namespace platform::ui
