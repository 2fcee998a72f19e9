/*
 * Searches the subviews from last to first, since the one added last lies in front.
 */
#include "catalogue/BookDetailHeaderView.h"

#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"

namespace ui = platform::ui;

std::shared_ptr<ui::View> BookDetailHeaderView::hitTest(platform::Point p, const ui::TouchEvent* event) {
    if (isHidden() || alpha() <= 0 || !isUserInteractionEnabled()) return nullptr;
    const auto& children = subviews();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const auto& child = *it;
        const platform::Point local = convertPointToView(p, child.get());
        auto hit = child->hitTest(local, event);
        if (!hit) continue;
        // A hit on a plain label or picture does not end the search, so a button behind it can
        // still win.
        if (std::dynamic_pointer_cast<ui::Button>(hit) || !hit->gestureRecognizers().empty()) return hit;
    }
    return nullptr;
}
