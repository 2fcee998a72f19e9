#pragma once
#include <optional>

#include "platform/ui/CollectionViewLayout.h"

namespace platform::ui {

class WaterfallLayout;

// What a waterfall layout asks the collection view's delegate (only the item size is required).
class WaterfallLayoutDelegate {
public:
    virtual ~WaterfallLayoutDelegate() = default;
    virtual Size collectionViewWaterfallSizeForItemAtIndexPath(CollectionView&, WaterfallLayout&, IndexPath) = 0;
    virtual std::optional<double> collectionViewWaterfallHeightForHeaderInSection(CollectionView&, WaterfallLayout&, int) {
        return std::nullopt;
    }
    virtual std::optional<double> collectionViewWaterfallHeightForFooterInSection(CollectionView&, WaterfallLayout&, int) {
        return std::nullopt;
    }
};

// Cards in columns: the section's header first, then each card under the currently shortest column
// (the first of equal ones), as wide as a column ((width − insets − spacings) / columns, floored) and
// as high as its size scaled to that width (floored); then the footer under the longest column.
class WaterfallLayout : public ListedLayout {
public:
    int columnCount = 2;
    double minimumColumnSpacing = 10;
    double minimumInteritemSpacing = 10;
    EdgeInsets sectionInset;
    double headerHeight = 0;
    double footerHeight = 0;

    void setDelegate(std::weak_ptr<WaterfallLayoutDelegate> d) { delegate_ = std::move(d); }
    // The column width for the collection view's current width.
    double itemWidth() const;
    void prepareLayout() override;

private:
    std::weak_ptr<WaterfallLayoutDelegate> delegate_;
};

}  // namespace platform::ui
