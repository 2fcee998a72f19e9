#include "platform/ui/ProgressView.h"

#include <algorithm>

namespace platform::ui {

ProgressView::ProgressView(Style style) : View(Rect{0, 0, 150, 2}), style_(style) { setUserInteractionEnabled(false); }

ProgressView::ProgressView(const Rect& frame) : View(Rect{frame.origin, {frame.size.width, 2}}) {
    setUserInteractionEnabled(false);
}

void ProgressView::setProgress(double p, bool) { progress_ = std::clamp(p, 0.0, 1.0); }

}  // namespace platform::ui
