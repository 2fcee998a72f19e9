/*
 * Works out the text's offset from the clock when asked, so the cycle's start, set on entering a
 * window, is the one piece of animation state kept. `drawRect` shifts a one-line rectangle left by
 * that offset and clips it; text that fits goes to `Label`.
 */
#include "platform/ui/MarqueeLabel.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/runtime/Clock.h"
#include "platform/ui/TextDrawing.h"

namespace platform::ui {

double MarqueeLabel::textWidth() const {
    return TextMeasurer::shared().measure(text(), font(), Size{0, 0}, TextMeasurer::Options{0, 1}).width;
}

bool MarqueeLabel::isScrolling() const { return !labelize_ && textWidth() > width(); }

void MarqueeLabel::didMoveToWindow() {
    if (window()) cycleStart_ = platform::Clock::monotonic();
}

double MarqueeLabel::scrollOffset() const {
    if (!isScrolling() || !window()) return 0;
    const double distance = textWidth() - width();
    // Kept above zero, as `t / travel` divides by it.
    const double travel = std::max(scrollDuration_, 1e-3);
    const double cycle = 2 * (kPauseSeconds + travel);
    // Text 300 wide in a 100-wide label with 7 seconds of travel has distance 200 and cycle 16. At
    // 4.5 seconds, 3.5 of 7 are travelled, eased(0.5) is 0.5 and the offset 100; at 12.5, on the
    // way back, it is 100 again.
    double t = std::fmod(std::max(0.0, platform::Clock::monotonic() - cycleStart_), cycle);
    // Eased in and out, as the phone's animation curve.
    auto eased = [](double s) { return s * s * (3 - 2 * s); };
    if (t < kPauseSeconds) return 0;
    t -= kPauseSeconds;
    if (t < travel) return distance * eased(t / travel);
    t -= travel;
    if (t < kPauseSeconds) return distance;
    t -= kPauseSeconds;
    return distance * (1 - eased(t / travel));
}

// A scrolling text on one line from its offset, clipped to the bounds; otherwise as a label.
void MarqueeLabel::drawRect(platform::GraphicsContext& ctx, const Rect& rect) {
    if (!isScrolling()) {
        Label::drawRect(ctx, rect);
        return;
    }
    platform::TextStyle style;
    style.numberOfLines = 1;
    style.wrap = platform::TextStyle::Wrap::None;
    ctx.saveState();
    ctx.clipToRect(bounds());
    const Rect line{bounds().x() - scrollOffset(), bounds().y(), textWidth() + 1, bounds().height()};
    TextDrawing::drawCentred(ctx, text(), font(), textColor(), line, style);
    ctx.restoreState();
}

}  // namespace platform::ui
