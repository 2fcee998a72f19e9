#include "platform/ui/ActivityIndicatorView.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/GraphicsContext.h"

namespace platform::ui {

ActivityIndicatorView::ActivityIndicatorView(Style style)
    : View(Rect{0, 0, style == Style::WhiteLarge ? 37.0 : 20.0, style == Style::WhiteLarge ? 37.0 : 20.0}),
      style_(style),
      color_(style == Style::Gray ? Color::rgb(127, 127, 127) : Color::white()) {
    setUserInteractionEnabled(false);
    setHidden(true);
}

void ActivityIndicatorView::setHidesWhenStopped(bool h) {
    hidesWhenStopped_ = h;
    if (!animating_) setHidden(h);
}

void ActivityIndicatorView::startAnimating() {
    animating_ = true;
    setHidden(false);
}

void ActivityIndicatorView::stopAnimating() {
    animating_ = false;
    if (hidesWhenStopped_) setHidden(true);
}

// Twelve spokes in the colour, fading in towards the last.
void ActivityIndicatorView::drawRect(platform::GraphicsContext& ctx, const Rect& b) {
    double radius = std::min(b.width(), b.height()) / 2;
    if (radius <= 0) return;
    Point c = b.center();
    for (int i = 0; i < 12; ++i) {
        double angle = i * M_PI / 6;
        platform::BezierPath spoke;
        spoke.moveTo({c.x + std::cos(angle) * radius * 0.5, c.y + std::sin(angle) * radius * 0.5});
        spoke.lineTo({c.x + std::cos(angle) * radius * 0.95, c.y + std::sin(angle) * radius * 0.95});
        Color tint = color();
        ctx.strokePath(spoke, tint.withAlpha(tint.alpha * (0.25 + 0.75 * i / 11.0)), radius * 0.16);
    }
}

}  // namespace platform::ui
