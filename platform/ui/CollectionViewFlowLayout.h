#pragma once
#include "platform/ui/CollectionViewLayout.h"

namespace platform::ui {

// Items in lines, as the platform's flow layout: each section has its header, its items in lines
// (several items in a line share the spare room between them; a single item sits in the middle),
// then its footer. Sizes, insets and spacings come from the collection view's delegate when it
// answers them (CollectionViewDelegateFlowLayout), else from the layout's own values.
class CollectionViewFlowLayout : public ListedLayout {
public:
    enum class ScrollDirection { Vertical, Horizontal };

    ScrollDirection scrollDirection = ScrollDirection::Vertical;
    Size itemSize{50, 50};
    double minimumLineSpacing = 10;
    double minimumInteritemSpacing = 10;
    EdgeInsets sectionInset;
    Size headerReferenceSize;
    Size footerReferenceSize;

    void prepareLayout() override;
    bool shouldInvalidateLayoutForBoundsChange(const Rect& newBounds) const override;

private:
    Size preparedFor_;
};

}  // namespace platform::ui
