#pragma once
// A label that scrolls its text back and forth when the text is wider than the label, fading at
// the edges. The headless label keeps the scrolling parameters and tells whether it scrolls.
#include "platform/ui/Label.h"

namespace platform::ui {

class MarqueeLabel : public Label {
public:
    MarqueeLabel() = default;
    MarqueeLabel(const Rect& frame, double scrollDuration, double fadeLength)
        : Label(frame), scrollDuration_(scrollDuration), fadeLength_(fadeLength) {}

    double scrollDuration() const { return scrollDuration_; }
    void setScrollDuration(double d) { scrollDuration_ = d; }
    double fadeLength() const { return fadeLength_; }
    void setFadeLength(double f) { fadeLength_ = f; }
    // A labelized label shows its text still, like a plain label.
    bool labelize() const { return labelize_; }
    void setLabelize(bool l) { labelize_ = l; }
    // The width the text needs on one line.
    double textWidth() const;
    // True when the text is wider than the label and the label is not labelized.
    bool isScrolling() const;
    std::string className() const override { return "MarqueeLabel"; }

private:
    double scrollDuration_ = 7.0;
    double fadeLength_ = 0.0;
    bool labelize_ = false;
};

}  // namespace platform::ui
