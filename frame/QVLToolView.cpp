/*
 * Searches the subviews front to back, last added first, and answers the first hit or none; the
 * point isn't checked against the container's own bounds, so a child reaching outside them can
 * still be hit.
 */
#include "frame/QVLToolView.h"

namespace ui = platform::ui;

std::shared_ptr<ui::View> QVLToolView::hitTest(ui::Point p, const ui::TouchEvent* event) {
    if (clipsToBounds() || isHidden() || alpha() <= 0) return nullptr;
    const auto children = subviews();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const auto& child = *it;
        const ui::Point local = convertPointToView(p, child.get());
        if (auto found = child->hitTest(local, event)) return found;
    }
    return nullptr;
}
