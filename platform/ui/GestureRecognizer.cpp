/*
 * Holds the touches, state and actions that concrete gestures build on. By itself this base only
 * tracks touches and moves to Cancelled or Failed; beginning and ending are left to others. State
 * changes go through setState, which notifies the listener, while fireActions is a separate step,
 * so a change of state alone runs no action.
 */
#include "platform/ui/GestureRecognizer.h"

#include <algorithm>

#include "platform/ui/View.h"

namespace platform::ui {

GestureRecognizer::GestureRecognizer(Action action) {
    if (action) actions_.push_back(std::move(action));
}

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::addAction(Action action) {
    if (action) actions_.push_back(std::move(action));
}

void GestureRecognizer::setEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    // Only a gesture under way is cancelled. The enabled flag is already off here, so the listener
    // sees a disabled recogniser.
    if (!e && (state_ == State::Began || state_ == State::Changed)) setState(State::Cancelled);
}

// The other recogniser is held weakly and so isn't kept alive by this one. Null is ignored, and so
// is the recogniser itself, which could otherwise wait on its own failure.
void GestureRecognizer::requireGestureRecognizerToFail(std::shared_ptr<GestureRecognizer> other) {
    if (!other || other.get() == this) return;
    requiredToFail_.push_back(other);
}

// The plain mean of the touches: (10, 20) and (30, 40) give (20, 30). No touches give the zero
// point rather than a division by zero.
Point GestureRecognizer::centroidInWindow() const {
    if (touches_.empty()) return {};
    double x = 0, y = 0;
    for (auto& t : touches_) {
        x += t->windowLocation.x;
        y += t->windowLocation.y;
    }
    return {x / touches_.size(), y / touches_.size()};
}

Point GestureRecognizer::locationInView(const View* view) const {
    Point p = centroidInWindow();
    return view ? view->convertPointFromView(p, nullptr) : p;
}

void GestureRecognizer::touchesBegan(const TouchList& touches, const TouchEvent&) {
    for (auto& t : touches)
        if (std::find(touches_.begin(), touches_.end(), t) == touches_.end()) touches_.push_back(t);
}

void GestureRecognizer::touchesMoved(const TouchList&, const TouchEvent&) {}

void GestureRecognizer::touchesEnded(const TouchList& touches, const TouchEvent&) { removeTouches(touches); }

void GestureRecognizer::touchesCancelled(const TouchList& touches, const TouchEvent&) {
    removeTouches(touches);
    // The touches are already gone when the listener hears of this. A gesture that had ended or
    // failed keeps its state.
    if (state_ == State::Began || state_ == State::Changed) setState(State::Cancelled);
    else if (state_ == State::Possible) setState(State::Failed);
}

void GestureRecognizer::removeTouches(const TouchList& touches) {
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                  [&](auto& t) { return std::find(touches.begin(), touches.end(), t) != touches.end(); }),
                   touches_.end());
}

// Writes the state directly, so the listener isn't called for the return to Possible.
void GestureRecognizer::reset() {
    previous_ = State::Possible;
    state_ = State::Possible;
    deferred_ = false;
    touches_.clear();
}

// The handler and the delegate can each refuse, and the first refusal ends the questions. A
// delegate that no longer exists has no say.
bool GestureRecognizer::shouldReceive(const Touch& touch) {
    if (shouldReceive_ && !shouldReceive_(*this, touch)) return false;
    if (auto d = delegate_.lock(); d && !d->gestureRecognizerShouldReceiveTouch(*this, touch)) return false;
    return true;
}

bool GestureRecognizer::shouldBeginNow() {
    if (shouldBegin_ && !shouldBegin_(*this)) return false;
    if (auto d = delegate_.lock(); d && !d->gestureRecognizerShouldBegin(*this)) return false;
    if (view_ && !view_->gestureRecognizerShouldBegin(*this)) return false;
    return true;
}

void GestureRecognizer::setState(State s) {
    previous_ = state_;
    state_ = s;
    if (onStateChange) {
        // The handler may drop the last outside reference or replace onStateChange, so both the
        // recogniser and the running function are held until it returns. This needs an owning
        // shared pointer to exist.
        auto keep = shared_from_this();
        auto handler = onStateChange;
        handler(*this);
    }
}

void GestureRecognizer::fireActions() {
    auto keep = shared_from_this();
    // Runs over a copy, so an action may add another without disturbing the loop; the new one
    // first runs at the next firing.
    auto actions = actions_;
    for (auto& a : actions) a(*this);
}

}  // namespace platform::ui
