/*
 * Answers layout queries by scanning the prepared attribute list from the front, and passes an
 * invalidation on to the collection view, if one is attached.
 */
#include "platform/ui/CollectionViewLayout.h"

#include "platform/ui/CollectionView.h"

namespace platform::ui {

std::optional<CollectionViewLayoutAttributes> CollectionViewLayout::layoutAttributesForSupplementaryViewOfKind(
    const std::string&, IndexPath) const {
    // Layouts without supplementary views can keep this default.
    return std::nullopt;
}

void CollectionViewLayout::invalidateLayout() {
    if (collectionView_) collectionView_->layoutInvalidated();
}

std::vector<CollectionViewLayoutAttributes> ListedLayout::layoutAttributesForElementsInRect(const Rect& rect) const {
    std::vector<CollectionViewLayoutAttributes> out;
    for (auto& a : attributes_)
        if (a.frame.intersects(rect)) out.push_back(a);
    return out;
}

std::optional<CollectionViewLayoutAttributes> ListedLayout::layoutAttributesForItemAtIndexPath(IndexPath path) const {
    for (auto& a : attributes_)
        if (a.isCell() && a.indexPath == path) return a;
    return std::nullopt;
}

std::optional<CollectionViewLayoutAttributes> ListedLayout::layoutAttributesForSupplementaryViewOfKind(
    const std::string& kind, IndexPath path) const {
    // The kind tells a header from a footer, as both share one path.
    for (auto& a : attributes_)
        if (a.representedElementKind == kind && a.indexPath == path) return a;
    return std::nullopt;
}

}  // namespace platform::ui
