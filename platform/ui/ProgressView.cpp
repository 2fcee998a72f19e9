#include "platform/ui/ProgressView.h"

#include <algorithm>

#include "platform/graphics/GraphicsContext.h"

namespace platform::ui {

ProgressView::ProgressView(Style style) : View(Rect{0, 0, 150, 2}), style_(style) { setUserInteractionEnabled(false); }

ProgressView::ProgressView(const Rect& frame) : View(Rect{frame.origin, {frame.size.width, 2}}) {
    setUserInteractionEnabled(false);
}

void ProgressView::setProgress(double p, bool) { progress_ = std::clamp(p, 0.0, 1.0); }

// The track across the bounds and the progress over it from the left, each in its picture when it
// has one, else in its tint.
void ProgressView::drawRect(platform::GraphicsContext& ctx, const Rect& b) {
    if (!trackImage_.isNull()) ctx.drawImage(trackImage_, b);
    else if (!trackTint_.isClear()) ctx.fillRect(b, trackTint_);
    const Rect done{b.x(), b.y(), b.width() * progress_, b.height()};
    if (done.width() <= 0) return;
    if (!progressImage_.isNull()) ctx.drawImage(progressImage_, done);
    else ctx.fillRect(done, progressTint_);
}

}  // namespace platform::ui
