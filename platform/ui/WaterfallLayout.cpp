/*
 * Stacks each section's cards into columns, placing every card under the column that is shortest
 * at that moment. prepareLayout rebuilds the attribute list and content size from nothing,
 * carrying one running height, top, down through header, cards and footer of each section in turn.
 * A living delegate supplies the sizes; without one, cards are squares and the layout's own header
 * and footer heights apply.
 */
#include "platform/ui/WaterfallLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/CollectionView.h"

namespace platform::ui {

double WaterfallLayout::itemWidth() const {
    CollectionView* cv = collectionView();
    if (!cv || columnCount < 1) return 0;
    // With a width of 320, insets of 10 on both sides and 3 columns 10 apart, 280 is left, so a
    // column is 93 wide and 1 point stays free at the right.
    double w = cv->bounds().size.width - sectionInset.left - sectionInset.right - (columnCount - 1) * minimumColumnSpacing;
    return std::floor(w / columnCount);
}

void WaterfallLayout::prepareLayout() {
    attributes_.clear();
    contentSize_ = {};
    CollectionView* cv = collectionView();
    if (!cv || columnCount < 1) return;
    auto d = delegate_.lock();
    double width = cv->bounds().size.width;
    double column = itemWidth();
    double top = 0;
    for (int s = 0; s < cv->numberOfSections(); ++s) {
        double header = headerHeight;
        if (d)
            if (auto h = d->collectionViewWaterfallHeightForHeaderInSection(*cv, *this, s)) header = *h;
        if (header > 0) attributes_.push_back({{s, 0}, {0, top, width, header}, elementKindSectionHeader});
        top += header + sectionInset.top;
        std::vector<double> heights(columnCount, top);
        int n = cv->numberOfItemsInSection(s);
        for (int i = 0; i < n; ++i) {
            auto shortest = std::min_element(heights.begin(), heights.end());
            int col = static_cast<int>(shortest - heights.begin());
            Size size = d ? d->collectionViewWaterfallSizeForItemAtIndexPath(*cv, *this, {s, i}) : Size{column, column};
            // A 200 by 300 card in a 145 column gets floor(217.5) = 217. A zero width gives height
            // 0 instead of a division by zero.
            double h = size.width > 0 ? std::floor(size.height * column / size.width) : 0;
            double x = sectionInset.left + col * (column + minimumColumnSpacing);
            attributes_.push_back({{s, i}, {x, *shortest, column, h}, ""});
            *shortest += h + minimumInteritemSpacing;
        }
        double longest = *std::max_element(heights.begin(), heights.end());
        // Every placed card added a spacing below itself, so the one under the last card is taken
        // off before the bottom inset.
        if (n > 0) longest -= minimumInteritemSpacing;
        top = longest + sectionInset.bottom;
        double footer = footerHeight;
        if (d)
            if (auto f = d->collectionViewWaterfallHeightForFooterInSection(*cv, *this, s)) footer = *f;
        if (footer > 0) attributes_.push_back({{s, 0}, {0, top, width, footer}, elementKindSectionFooter});
        top += footer;
    }
    contentSize_ = {width, top};
}

}  // namespace platform::ui
