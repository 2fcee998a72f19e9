#pragma once
#include <map>

#include "platform/ui/Control.h"

namespace platform::ui {

// A value between a minimum and a maximum, chosen by dragging the thumb along the track. A continuous
// slider sends ValueChanged with every move, another once when the finger lifts. Setting the value by
// program sends nothing.
class Slider : public Control {
public:
    using Control::Control;

    double value() const { return value_; }
    void setValue(double v, bool animated = false);
    double minimumValue() const { return min_; }
    void setMinimumValue(double v);
    double maximumValue() const { return max_; }
    void setMaximumValue(double v);
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool c) { continuous_ = c; }
    Color minimumTrackTintColor() const { return minTint_; }
    void setMinimumTrackTintColor(const Color& c) { minTint_ = c; }
    Color maximumTrackTintColor() const { return maxTint_; }
    void setMaximumTrackTintColor(const Color& c) { maxTint_ = c; }
    void setThumbImage(const Image& image, ControlState state) { thumbs_[state] = image; }
    Image thumbImageForState(ControlState state) const;
    void setMinimumTrackImage(const Image& image, ControlState state) { minTrack_[state] = image; }
    void setMaximumTrackImage(const Image& image, ControlState state) { maxTrack_[state] = image; }

    // The thumb's rectangle in the bounds for the current value.
    Rect thumbRect() const;
    static constexpr double thumbSize = 31;
    // Scripted use: drags the thumb to the value as a finger would (events as for a real drag).
    void slideTo(double v);
    void drawRect(platform::GraphicsContext& context, const Rect& rect) override;
    std::string className() const override { return "Slider"; }

protected:
    bool beginTracking(const Touch& touch) override;
    bool continueTracking(const Touch& touch) override;
    void endTracking(const Touch& touch) override;

private:
    double valueAtX(double x) const;
    double value_ = 0, min_ = 0, max_ = 1;
    bool continuous_ = true;
    bool changed_ = false;
    double grabOffset_ = 0;
    Color minTint_ = Color::rgb(0, 122, 255), maxTint_ = Color::rgb(183, 183, 183);
    std::map<ControlState, Image> thumbs_, minTrack_, maxTrack_;
};

}  // namespace platform::ui
