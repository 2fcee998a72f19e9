/*
 * Turns touches into a long press with a one-shot main loop timer. The first touch starts it, too
 * much movement or lifting the last finger cancels it, and its firing moves Possible to Began;
 * after that, moves give Changed and the last lift Ended.
 */
#include "platform/ui/LongPressGestureRecognizer.h"

#include <cmath>

namespace platform::ui {

LongPressGestureRecognizer::LongPressGestureRecognizer(Action action) : GestureRecognizer(std::move(action)) {}

LongPressGestureRecognizer::~LongPressGestureRecognizer() { cancelTimer(); }

void LongPressGestureRecognizer::cancelTimer() {
    if (timer_) platform::MainLoop::instance().cancel(timer_);
    timer_ = 0;
}

void LongPressGestureRecognizer::touchesBegan(const TouchList& touches, const TouchEvent& event) {
    GestureRecognizer::touchesBegan(touches, event);
    if (state() != State::Possible || timer_) return;
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    // The timer holds a weak reference, so a waiting press does not keep the recognizer alive.
    timer_ = platform::MainLoop::instance().postAfter(minimumPressDuration_, [weak] {
        auto self = std::static_pointer_cast<LongPressGestureRecognizer>(weak.lock());
        if (!self) return;
        self->timer_ = 0;
        if (self->state() == State::Possible && self->isTracking()) self->setState(State::Began);
    });
}

void LongPressGestureRecognizer::touchesMoved(const TouchList& touches, const TouchEvent&) {
    if (state() == State::Possible) {
        // Distance is straight from the touch's start, not along its path: with 10 allowed, a
        // shift of (6, 8) is exactly 10 and passes, (8, 8) is about 11.3 and fails.
        for (auto& t : touches)
            if (std::hypot(t->windowLocation.x - t->startWindowLocation.x,
                           t->windowLocation.y - t->startWindowLocation.y) > allowableMovement_) {
                cancelTimer();
                setState(State::Failed);
                return;
            }
    } else if (state() == State::Began || state() == State::Changed) {
        setState(State::Changed);
    }
}

void LongPressGestureRecognizer::touchesEnded(const TouchList& touches, const TouchEvent& event) {
    GestureRecognizer::touchesEnded(touches, event);
    if (!touches_.empty()) return;
    cancelTimer();
    // The list is empty by now; the lifted touches are put back so that they are there while the
    // state changes.
    touches_ = touches;
    if (state() == State::Began || state() == State::Changed) setState(State::Ended);
    else if (state() == State::Possible) setState(State::Failed);
}

void LongPressGestureRecognizer::reset() {
    GestureRecognizer::reset();
    cancelTimer();
}

}  // namespace platform::ui
