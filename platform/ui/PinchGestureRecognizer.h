#pragma once
#include "platform/ui/GestureRecognizer.h"

namespace platform::ui {

// Recognises two fingers moving apart or together: `scale` is the distance between them over the
// distance when both were down. Began once the distance changes by 5 points.
class PinchGestureRecognizer : public GestureRecognizer {
public:
    explicit PinchGestureRecognizer(Action action = {});

    double scale() const { return scale_; }
    void setScale(double s);
    double velocity() const { return velocity_; }

    void touchesBegan(const TouchList& touches, const TouchEvent& event) override;
    void touchesMoved(const TouchList& touches, const TouchEvent& event) override;
    void touchesEnded(const TouchList& touches, const TouchEvent& event) override;
    void reset() override;

private:
    double spread() const;
    double startSpread_ = 0;
    double base_ = 1;      // scale set by setScale at the current spread
    double baseSpread_ = 0;
    double scale_ = 1;
    double velocity_ = 0;
    double lastTime_ = 0;
};

}  // namespace platform::ui
