/*
 * Turns the distance between the first two touches into a scale and its rate of change.
 * touchesBegan records the spread once two fingers are down, touchesMoved derives the scale from
 * it and moves the state on, and touchesEnded closes the pinch. base_ and baseSpread_ form a pair:
 * the scale is base_ times the spread over baseSpread_, so they must change together.
 */
#include "platform/ui/PinchGestureRecognizer.h"

#include <cmath>

namespace platform::ui {

PinchGestureRecognizer::PinchGestureRecognizer(Action action) : GestureRecognizer(std::move(action)) {}

double PinchGestureRecognizer::spread() const {
    if (touches_.size() < 2) return 0;
    Point a = touches_[0]->windowLocation, b = touches_[1]->windowLocation;
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Rebases the pinch at the present spread: after setScale(1) with the fingers 150 apart, spreading
// them to 300 gives a scale of 2.
void PinchGestureRecognizer::setScale(double s) {
    scale_ = s;
    base_ = s;
    baseSpread_ = spread();
}

void PinchGestureRecognizer::touchesBegan(const TouchList& touches, const TouchEvent& event) {
    GestureRecognizer::touchesBegan(touches, event);
    if (touches_.size() == 2 && state() == State::Possible) {
        startSpread_ = spread();
        baseSpread_ = startSpread_;
        base_ = 1;
        scale_ = 1;
        lastTime_ = event.timestamp;
    }
}

void PinchGestureRecognizer::touchesMoved(const TouchList&, const TouchEvent& event) {
    if (touches_.size() < 2 || baseSpread_ <= 0) return;
    double d = spread();
    double next = base_ * d / baseSpread_;
    double dt = event.timestamp - lastTime_;
    // Events with the same timestamp keep the earlier velocity instead of dividing by zero.
    if (dt > 1e-6) velocity_ = (next - scale_) / dt;
    lastTime_ = event.timestamp;
    scale_ = next;
    if (state() == State::Possible) {
        if (std::fabs(d - startSpread_) >= 5) setState(State::Began);
    } else if (state() == State::Began || state() == State::Changed) {
        setState(State::Changed);
    }
}

void PinchGestureRecognizer::touchesEnded(const TouchList& touches, const TouchEvent& event) {
    // Taken before the base call, to compare with the count after it.
    bool wasPinching = touches_.size() >= 2;
    GestureRecognizer::touchesEnded(touches, event);
    if (wasPinching && touches_.size() < 2) {
        if (state() == State::Began || state() == State::Changed) setState(State::Ended);
        else if (state() == State::Possible && touches_.empty()) setState(State::Failed);
    } else if (touches_.empty() && state() == State::Possible) {
        setState(State::Failed);
    }
}

void PinchGestureRecognizer::reset() {
    GestureRecognizer::reset();
    startSpread_ = baseSpread_ = 0;
    base_ = scale_ = 1;
    velocity_ = 0;
}

}  // namespace platform::ui
