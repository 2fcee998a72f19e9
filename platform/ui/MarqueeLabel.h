#pragma once
// A label that scrolls its text back and forth when the text is wider than the label: from the time
// it comes into a window, on the main loop's clock, it rests `kPauseSeconds` at the text's start,
// scrolls to its end in the scroll duration, rests there and scrolls back, and again. A text that
// fits, or a labelized label, shows still as a plain label does. The fade length is kept, not
// drawn.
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
    // How far the text is scrolled to the left now (0 while it does not scroll).
    double scrollOffset() const;
    static constexpr double kPauseSeconds = 1.0;

    void drawRect(platform::GraphicsContext& context, const Rect& rect) override;
    std::string className() const override { return "MarqueeLabel"; }

protected:
    void didMoveToWindow() override;

private:
    double cycleStart_ = 0;  // monotonic seconds
    double scrollDuration_ = 7.0;
    double fadeLength_ = 0.0;
    bool labelize_ = false;
};

}  // namespace platform::ui
