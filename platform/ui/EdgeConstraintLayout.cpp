/*
 * Works out frames for a container's direct subviews from plain edge and size equalities. Edges
 * are read from the container's constraints and sizes from the subview's own, collected into one
 * Axis per direction. Each axis is then solved separately, starting from the view's present
 * geometry, and the result is written back as bounds size and centre. Nothing is remembered
 * between passes.
 */
#include "platform/ui/EdgeConstraintLayout.h"

#include <optional>

#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"

namespace platform::ui {
namespace {

// What the constraints fix along one axis.
struct Axis {
    // An empty value means no constraint fixes that quantity. When two constraints fix the same
    // one, the later in the list replaces the earlier.
    std::optional<double> start, end, length;  // start and end in the container's bounds
};

bool plainEquality(const LayoutConstraint& c) {
    return c.relation() == LayoutRelation::Equal && c.multiplier() == 1.0;
}

// Left counts as Leading and Right as Trailing, so a Left to Leading pair still matches as the
// same edge.
LayoutAttribute normalised(LayoutAttribute a) {
    if (a == LayoutAttribute::Left) return LayoutAttribute::Leading;
    if (a == LayoutAttribute::Right) return LayoutAttribute::Trailing;
    return a;
}

// The origin and length come in holding the view's present values, which stand wherever the axis
// fixes nothing.
void solveAxis(const Axis& axis, double& origin, double& length) {
    // Two edges outrank a length: start 10 and end 90 give 80, even with a length of 50.
    if (axis.start && axis.end) {
        origin = *axis.start;
        length = *axis.end - *axis.start;
    } else if (axis.start) {
        origin = *axis.start;
        if (axis.length) length = *axis.length;
    } else if (axis.end) {
        if (axis.length) length = *axis.length;
        // The length has to be settled first, since the origin is measured back from the end: end
        // 100 and length 30 give origin 70.
        origin = *axis.end - length;
    } else if (axis.length) {
        // Half the difference goes to each side: origin 10 and length 40 shrunk to 20 give origin
        // 20, and the centre stays at 30.
        origin += (length - *axis.length) / 2;
        length = *axis.length;
    }
    // Crossed edges, such as start 60 and end 40, would give -20; the view collapses to zero
    // length at its start instead.
    if (length < 0) length = 0;
}

void place(View& container, const std::shared_ptr<View>& view) {
    const Rect box = container.bounds();
    Axis horizontal, vertical;
    bool any = false;
    auto container_ = container.shared_from_this();
    for (const auto& c : container.constraints()) {
        if (!plainEquality(*c) || !c->hasSecondItem()) continue;
        auto first = c->firstItem(), second = c->secondItem();
        LayoutAttribute edge = normalised(c->firstAttribute());
        if (edge != normalised(c->secondAttribute())) continue;
        double sign;
        if (first == view && second == container_) sign = 1;        // view.edge = container.edge + c
        else if (first == container_ && second == view) sign = -1;  // container.edge = view.edge + c
        else continue;
        // The sign solves the equation for the view's edge. With container.trailing =
        // view.trailing + 8 and a container 320 wide from 0, the view ends at 312.
        double d = sign * c->constant();
        switch (edge) {
            case LayoutAttribute::Leading: horizontal.start = box.origin.x + d; break;
            case LayoutAttribute::Trailing: horizontal.end = box.origin.x + box.size.width + d; break;
            case LayoutAttribute::Top: vertical.start = box.origin.y + d; break;
            case LayoutAttribute::Bottom: vertical.end = box.origin.y + box.size.height + d; break;
            default: continue;
        }
        // Reached only for the four edges above, because the default case moves on to the next
        // constraint.
        any = true;
    }
    for (const auto& c : view->constraints()) {
        if (!plainEquality(*c) || c->hasSecondItem() || c->firstItem() != view) continue;
        if (c->firstAttribute() == LayoutAttribute::Width) horizontal.length = c->constant();
        else if (c->firstAttribute() == LayoutAttribute::Height) vertical.length = c->constant();
        else continue;
        any = true;
    }
    if (!any) return;
    // The untransformed frame: the bounds around the centre.
    Size size = view->bounds().size;
    Point centre = view->center();
    double x = centre.x - size.width / 2, y = centre.y - size.height / 2;
    double w = size.width, h = size.height;
    solveAxis(horizontal, x, w);
    solveAxis(vertical, y, h);
    Rect bounds = view->bounds();
    // Only the size changes; the bounds origin is kept, so the view's inner coordinates don't
    // shift.
    if (!(bounds.size == Size{w, h})) view->setBounds({bounds.origin, {w, h}});
    Point newCentre{x + w / 2, y + h / 2};
    if (!(newCentre == centre)) view->setCenter(newCentre);
}

}  // namespace

void EdgeConstraintLayout::layoutSubviews(View& container) {
    // Iterates over a copy, so a setter that leads to a change in the subview list can't
    // invalidate the loop, and each view stays alive until the pass ends.
    for (const auto& view : std::vector<std::shared_ptr<View>>(container.subviews())) {
        if (!view->translatesAutoresizingMaskIntoConstraints()) place(container, view);
    }
}

}  // namespace platform::ui
