#pragma once
#include "platform/runtime/MainLoop.h"
#include "platform/ui/GestureRecognizer.h"

namespace platform::ui {

// Recognises a finger held still for `minimumPressDuration` seconds (default 0.5): Began when the time
// is up, Changed as the finger moves, Ended when it lifts. Moving more than `allowableMovement`
// points before that fails it.
class LongPressGestureRecognizer : public GestureRecognizer {
public:
    explicit LongPressGestureRecognizer(Action action = {});
    ~LongPressGestureRecognizer() override;

    double minimumPressDuration() const { return minimumPressDuration_; }
    void setMinimumPressDuration(double d) { minimumPressDuration_ = d; }
    double allowableMovement() const { return allowableMovement_; }
    void setAllowableMovement(double m) { allowableMovement_ = m; }

    void touchesBegan(const TouchList& touches, const TouchEvent& event) override;
    void touchesMoved(const TouchList& touches, const TouchEvent& event) override;
    void touchesEnded(const TouchList& touches, const TouchEvent& event) override;
    void reset() override;

private:
    void cancelTimer();
    double minimumPressDuration_ = 0.5;
    double allowableMovement_ = 10;
    platform::MainLoop::TimerId timer_ = 0;
};

}  // namespace platform::ui
