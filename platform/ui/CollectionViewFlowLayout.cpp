/*
 * Computes the frames of headers, items and footers for a whole collection in one pass. A running
 * position moves along the scrolling direction through each section, while items gather in a
 * pending line that is placed once the next item doesn't fit or the section ends. Both directions
 * share the same arithmetic, with coordinates swapped when a frame is built. The results go into
 * the list and content size that the base class answers from, so preparation must come before
 * those queries.
 */
#include "platform/ui/CollectionViewFlowLayout.h"

#include <algorithm>

#include "platform/ui/CollectionView.h"

namespace platform::ui {

bool CollectionViewFlowLayout::shouldInvalidateLayoutForBoundsChange(const Rect& b) const {
    // Only the size matters: a change of origin alone keeps the prepared frames.
    return !(b.size == preparedFor_);
}

void CollectionViewFlowLayout::prepareLayout() {
    attributes_.clear();
    contentSize_ = {};
    CollectionView* cv = collectionView();
    if (!cv) return;
    preparedFor_ = cv->bounds().size;
    auto d = cv->flowDelegate();
    bool vertical = scrollDirection == ScrollDirection::Vertical;
    // Work in (along, across) coordinates: "across" is the line's direction.
    // Lines fill the room inside the content insets, as the content scrolls within them.
    const EdgeInsets content = cv->contentInset();
    double acrossLimit = vertical ? cv->bounds().size.width - content.left - content.right
                                  : cv->bounds().size.height - content.top - content.bottom;
    // Insets larger than the bounds would otherwise give headers and footers a negative length.
    acrossLimit = std::max(0.0, acrossLimit);
    auto make = [&](double along, double across, double alongLen, double acrossLen) {
        return vertical ? Rect{across, along, acrossLen, alongLen} : Rect{along, across, alongLen, acrossLen};
    };
    double pos = 0;
    int sections = cv->numberOfSections();
    for (int s = 0; s < sections; ++s) {
        EdgeInsets in = sectionInset;
        double lineSpacing = minimumLineSpacing, itemSpacing = minimumInteritemSpacing;
        Size header = headerReferenceSize, footer = footerReferenceSize;
        if (d) {
            if (auto v = d->collectionViewLayoutInsetForSectionAtIndex(*cv, *this, s)) in = *v;
            if (auto v = d->collectionViewLayoutMinimumLineSpacingForSectionAtIndex(*cv, *this, s)) lineSpacing = *v;
            if (auto v = d->collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(*cv, *this, s)) itemSpacing = *v;
            if (auto v = d->collectionViewLayoutReferenceSizeForHeaderInSection(*cv, *this, s)) header = *v;
            if (auto v = d->collectionViewLayoutReferenceSizeForFooterInSection(*cv, *this, s)) footer = *v;
        }
        double before = vertical ? in.top : in.left, after = vertical ? in.bottom : in.right;
        double acrossStart = vertical ? in.left : in.top, acrossEnd = vertical ? in.right : in.bottom;
        double headerLen = vertical ? header.height : header.width;
        if (headerLen > 0) attributes_.push_back({{s, 0}, make(pos, 0, headerLen, acrossLimit), elementKindSectionHeader});
        pos += headerLen + before;
        int n = cv->numberOfItemsInSection(s);
        std::vector<std::pair<int, Size>> line;
        double room = acrossLimit - acrossStart - acrossEnd;
        // Places the pending line at pos, moves pos past it and empties it. The caller adds the
        // line spacing, so none follows a section's last line.
        auto flush = [&](bool lastLine) {
            if (line.empty()) return;
            (void)lastLine;
            double used = 0, thick = 0;
            for (auto& [i, sz] : line) {
                used += vertical ? sz.width : sz.height;
                thick = std::max(thick, vertical ? sz.height : sz.width);
            }
            // The spare room is shared out, on the last line too: with room 300 and three items of
            // 80, used is 240 and the gap 30, so items start at 0, 110 and 220 from acrossStart.
            double gap = line.size() > 1 ? (room - used) / (line.size() - 1) : 0;
            // A lone item has no gap to widen, so it is centred; one larger than the room sticks
            // out equally on both sides.
            double x = acrossStart + (line.size() == 1 ? (room - used) / 2 : 0);
            for (auto& [i, sz] : line) {
                double a = vertical ? sz.width : sz.height, l = vertical ? sz.height : sz.width;
                // Items thinner than the line are centred in it: a 40 high item in a 60 high line
                // starts 10 further down.
                attributes_.push_back({{s, i}, make(pos + (thick - l) / 2, x, l, a), ""});
                x += a + gap;
            }
            pos += thick;
            line.clear();
        };
        double used = 0;
        bool firstLine = true;
        for (int i = 0; i < n; ++i) {
            Size sz = itemSize;
            if (d)
                if (auto v = d->collectionViewLayoutSizeForItemAtIndexPath(*cv, *this, {s, i})) sz = *v;
            double a = vertical ? sz.width : sz.height;
            // With room 300, spacing 10 and items of 95, two take 200 and a third would need 305,
            // so it wraps. The tolerance keeps rounding from breaking an exact fit, and the empty
            // check lets an oversized item have a line to itself.
            if (!line.empty() && used + itemSpacing + a > room + 1e-9) {
                flush(false);
                pos += lineSpacing;
                used = 0;
                firstLine = false;
            }
            used += (line.empty() ? 0 : itemSpacing) + a;
            line.push_back({i, sz});
        }
        (void)firstLine;
        // The loop places a line only when another item overflows it, so the last one is still
        // pending here.
        flush(true);
        pos += after;
        double footerLen = vertical ? footer.height : footer.width;
        if (footerLen > 0) attributes_.push_back({{s, 0}, make(pos, 0, footerLen, acrossLimit), elementKindSectionFooter});
        pos += footerLen;
    }
    contentSize_ = vertical ? Size{acrossLimit, pos} : Size{pos, acrossLimit};
}

}  // namespace platform::ui
