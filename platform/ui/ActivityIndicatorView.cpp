#include "platform/ui/ActivityIndicatorView.h"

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

}  // namespace platform::ui
