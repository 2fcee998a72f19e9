#include "platform/ui/MarqueeLabel.h"

#include "platform/graphics/TextMeasurer.h"

namespace platform::ui {

double MarqueeLabel::textWidth() const {
    return TextMeasurer::shared().measure(text(), font(), Size{0, 0}, TextMeasurer::Options{0, 1}).width;
}

bool MarqueeLabel::isScrolling() const { return !labelize_ && textWidth() > width(); }

}  // namespace platform::ui
