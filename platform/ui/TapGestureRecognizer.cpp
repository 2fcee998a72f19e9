/*
 * Counts taps from press to lift and stays in the Possible state until enough taps end it or a
 * broken rule fails it. Between the taps of a multiple tap, waiting_ is set and a main loop timer
 * runs: the next press cancels the timer, and its expiry fails the recognizer. reset clears the
 * counters and the timer for a new attempt.
 */
#include "platform/ui/TapGestureRecognizer.h"

#include <cmath>

namespace platform::ui {

namespace {
double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }
}  // namespace

TapGestureRecognizer::TapGestureRecognizer(Action action) : GestureRecognizer(std::move(action)) { discrete_ = true; }

TapGestureRecognizer::~TapGestureRecognizer() { cancelTimer(); }

void TapGestureRecognizer::cancelTimer() {
    if (timer_) platform::MainLoop::instance().cancel(timer_);
    timer_ = 0;
}

void TapGestureRecognizer::touchesBegan(const TouchList& touches, const TouchEvent& event) {
    if (waiting_) touches_.clear();  // the previous tap's finger is up
    GestureRecognizer::touchesBegan(touches, event);
    if (state() != State::Possible) return;
    cancelTimer();
    waiting_ = false;
    // Remembers the most fingers down during this tap, since fingers may land one after another.
    maxTouches_ = std::max(maxTouches_, touches_.size());
    if (touches_.size() > static_cast<std::size_t>(touchesRequired_)) {
        setState(State::Failed);
        return;
    }
    // Later presses are measured from the first one, not from the one before, so small drifts
    // cannot add up beyond 45 points.
    Point here = touches.front()->windowLocation;
    if (!haveFirst_) {
        haveFirst_ = true;
        firstLocation_ = here;
    } else if (distance(here, firstLocation_) > 45) {
        setState(State::Failed);
    }
}

void TapGestureRecognizer::touchesMoved(const TouchList& touches, const TouchEvent&) {
    if (state() != State::Possible) return;
    for (auto& t : touches)
        if (distance(t->windowLocation, t->startWindowLocation) > allowableMovement) {
            setState(State::Failed);
            return;
        }
}

void TapGestureRecognizer::touchesEnded(const TouchList& touches, const TouchEvent& event) {
    GestureRecognizer::touchesEnded(touches, event);
    // The tap is judged only once its last finger is up.
    if (state() != State::Possible || !touches_.empty()) return;
    if (maxTouches_ != static_cast<std::size_t>(touchesRequired_)) {
        setState(State::Failed);
        return;
    }
    maxTouches_ = 0;
    ++taps_;
    if (taps_ >= tapsRequired_) {
        touches_ = touches;  // keep the location of the last tap for `locationInView`
        setState(State::Ended);
        return;
    }
    touches_ = touches;
    waiting_ = true;
    // The timer holds only a weak pointer, so it neither keeps the recognizer alive nor reaches a
    // destroyed one.
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    timer_ = platform::MainLoop::instance().postAfter(maximumTapInterval, [weak] {
        auto self = std::static_pointer_cast<TapGestureRecognizer>(weak.lock());
        if (!self) return;
        // The timer has fired, so its id is dropped before setState can lead to cancelTimer.
        self->timer_ = 0;
        if (self->waiting_ && self->state() == State::Possible) {
            self->waiting_ = false;
            self->setState(State::Failed);
        }
    });
}

void TapGestureRecognizer::reset() {
    GestureRecognizer::reset();
    cancelTimer();
    taps_ = 0;
    maxTouches_ = 0;
    waiting_ = false;
    haveFirst_ = false;
}

}  // namespace platform::ui
