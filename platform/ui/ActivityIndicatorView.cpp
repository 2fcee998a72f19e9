#include "platform/ui/ActivityIndicatorView.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/GraphicsContext.h"
#include "platform/runtime/Clock.h"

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
    if (!animating_) animationStart_ = platform::Clock::monotonic();
    animating_ = true;
    setHidden(false);
}

void ActivityIndicatorView::stopAnimating() {
    animating_ = false;
    if (hidesWhenStopped_) setHidden(true);
}

int ActivityIndicatorView::step() const {
    if (!animating_) return 0;
    const double elapsed = std::max(0.0, platform::Clock::monotonic() - animationStart_);
    // A hair over the step's time keeps a clock that lands exactly on a step from rounding back.
    return static_cast<int>(std::floor(elapsed / kStepInterval + 1e-6)) % kSpokes;
}

// Twelve spokes in the colour, fading in towards the brightest; the brightest leads clockwise, one
// spoke further at each step.
void ActivityIndicatorView::drawRect(platform::GraphicsContext& ctx, const Rect& b) {
    double radius = std::min(b.width(), b.height()) / 2;
    if (radius <= 0) return;
    Point c = b.center();
    const int turned = step();
    for (int i = 0; i < kSpokes; ++i) {
        double angle = (i + turned) * 2 * M_PI / kSpokes;
        platform::BezierPath spoke;
        spoke.moveTo({c.x + std::cos(angle) * radius * 0.5, c.y + std::sin(angle) * radius * 0.5});
        spoke.lineTo({c.x + std::cos(angle) * radius * 0.95, c.y + std::sin(angle) * radius * 0.95});
        Color tint = color();
        ctx.strokePath(spoke, tint.withAlpha(tint.alpha * (0.25 + 0.75 * i / (kSpokes - 1.0))), radius * 0.16);
    }
}

}  // namespace platform::ui
