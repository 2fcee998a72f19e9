/*
 * Asks the subviews for a touch target, last one first so the frontmost wins, without testing the
 * point against its own bounds.
 */
#include "core/util/LargeTouchView.h"

std::shared_ptr<platform::ui::View> LargeTouchView::hitTest(platform::ui::Point p, const platform::ui::TouchEvent* event) {
    if (clipsToBounds() || isHidden() || alpha() <= 0) return nullptr;
    auto list = subviews();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        auto& sub = *it;
        if (auto hit = sub->hitTest(sub->convertPointFromView(p, this), event)) return hit;
    }
    return nullptr;
}
