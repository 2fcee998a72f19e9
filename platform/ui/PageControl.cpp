/*
 * Keeps a page index within the page count, moves it by taps and draws the row of dots or
 * pictures. Both setters clamp the index silently; only a tap that really changes the page sends
 * ValueChanged.
 */
#include "platform/ui/PageControl.h"

#include <algorithm>

#include "platform/graphics/GraphicsContext.h"

namespace platform::ui {

void PageControl::setNumberOfPages(int n) {
    pages_ = std::max(0, n);
    // Clamps the current page again: with page 4 current, a change to 3 pages leaves page 2.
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
    // On page 0 a tap in the left half gives -1, clamped back to 0, so the next line returns
    // without an event.
    int next = std::clamp(current_ + (p.x < bounds().midX() ? -1 : 1), 0, pages_ - 1);
    if (next == current_) return;
    current_ = next;
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}

// Page dots centred in the bounds, 16 points apart: the current page's in its colour, the others in
// theirs (or the thumb pictures).
void PageControl::drawRect(platform::GraphicsContext& ctx, const Rect& b) {
    int n = numberOfPages();
    if (n <= 0 || !showsIndicators()) return;
    double step = usesThumbImages() && thumbSpacing() > 0 ? thumbSpacing() : 16;
    // Three pages at step 16 around midX 100 start at 76, which puts the centres at 84, 100 and
    // 116.
    double x0 = b.midX() - step * n / 2;
    for (int i = 0; i < n; ++i) {
        bool current = i == currentPage();
        Point c{x0 + step * (i + 0.5), b.midY()};
        const Image& thumb = current ? currentThumbImage() : thumbImage();
        // A picture that is null falls through to the tinted dot.
        if (usesThumbImages() && !thumb.isNull()) {
            Size s = thumb.size();
            ctx.drawImage(thumb, {c.x - s.width / 2, c.y - s.height / 2, s.width, s.height});
            continue;
        }
        Color color = current ? currentPageIndicatorTintColor() : pageIndicatorTintColor();
        ctx.fillPath(platform::BezierPath::roundedRect({c.x - 3.5, c.y - 3.5, 7, 7}, 3.5), color);
    }
}

}  // namespace platform::ui
