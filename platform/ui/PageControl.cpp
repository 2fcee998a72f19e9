#include "platform/ui/PageControl.h"

#include <algorithm>

namespace platform::ui {

void PageControl::setNumberOfPages(int n) {
    pages_ = std::max(0, n);
    setCurrentPage(current_);
}

void PageControl::setCurrentPage(int p) { current_ = pages_ > 0 ? std::clamp(p, 0, pages_ - 1) : 0; }

void PageControl::setThumbImages(const std::string& currentName, const std::string& otherName, double spacing) {
    currentThumbName_ = currentName;
    thumbName_ = otherName;
    currentThumb_ = Image::named(currentName);
    thumb_ = Image::named(otherName);
    thumbSpacing_ = spacing;
}

void PageControl::endTracking(const Touch& touch) {
    Point p = touch.locationInView(this);
    if (!bounds().contains(p) || pages_ < 2) return;
    int next = std::clamp(current_ + (p.x < bounds().midX() ? -1 : 1), 0, pages_ - 1);
    if (next == current_) return;
    current_ = next;
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}

}  // namespace platform::ui
