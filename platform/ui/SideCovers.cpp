/*
 * Measures how much of an input's left and right ends is covered by sibling views. Each later
 * sibling is converted to the input's coordinates and cut to its bounds and the given band. What
 * remains counts towards the side its centre lies on, and the furthest reach on each side wins.
 */
#include "platform/ui/SideCovers.h"

#include <algorithm>

#include "platform/ui/View.h"

namespace platform::ui {

EdgeInsets SideCovers::of(const View& input, double top, double bottom) {
    EdgeInsets reach;
    const View* parent = input.superviewPtr();
    if (!parent) return reach;
    const Rect b = input.bounds();
    bool after = false;
    for (const auto& sibling : parent->subviews()) {
        if (sibling.get() == &input) {
            after = true;
            continue;
        }
        if (!after || sibling->isHidden() || sibling->alpha() < 0.01) continue;
        const Rect r = sibling->convertRectToView(sibling->bounds(), &input);
        const double x0 = std::max(r.minX(), b.minX()), x1 = std::min(r.maxX(), b.maxX());
        const double y0 = std::max(r.minY(), b.minY() + top), y1 = std::min(r.maxY(), b.minY() + bottom);
        if (x1 <= x0 || y1 <= y0 || x1 - x0 > b.width() / 2) continue;
        // In an input 200 wide, a view over 170 to 200 has its centre at 185, past 100, so the
        // right reach is 30.
        if ((x0 + x1) / 2 > b.midX()) reach.right = std::max(reach.right, b.maxX() - x0);
        else reach.left = std::max(reach.left, x1 - b.minX());
    }
    return reach;
}

}  // namespace platform::ui
