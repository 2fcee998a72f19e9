/*
 * Turns touch events into a pan with translation and velocity, and adds a variant that must start
 * near a screen edge. The first finger sets the starting point, moves update the velocity and pass
 * the state from Possible to Began and Changed, and the last lift ends or fails the pan. Positions
 * are kept in window coordinates and converted only when a caller asks for a view's directions.
 */
#include "platform/ui/PanGestureRecognizer.h"

#include <cmath>

#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace platform::ui {

PanGestureRecognizer::PanGestureRecognizer(Action action) : GestureRecognizer(std::move(action)) {}

Point PanGestureRecognizer::toView(Point v, const View* view) const {
    if (!view) return v;
    // Converting both the origin and the vector and subtracting cancels the view's position,
    // leaving only its effect on directions and lengths.
    Point a = view->convertPointFromView({0, 0}, nullptr), b = view->convertPointFromView(v, nullptr);
    return {b.x - a.x, b.y - a.y};
}

Point PanGestureRecognizer::translationInView(const View* view) const {
    Point c = centroidInWindow();
    // With no finger left there is no centroid, so a handler running at Ended still reads the
    // translation of the last move.
    if (touches_.empty()) c = lastPoint_;
    return toView({c.x - start_.x + offset_.x, c.y - start_.y + offset_.y}, view);
}

void PanGestureRecognizer::setTranslation(Point translation, const View* view) {
    // Offsets are kept in window directions; views that scroll are not rotated against their window.
    Point now = translationInView(view);
    // If the translation reads 30 and is set to 0, the offset drops by 30; moving 5 points further
    // then reads 5.
    offset_.x += translation.x - now.x;
    offset_.y += translation.y - now.y;
}

Point PanGestureRecognizer::velocityInView(const View* view) const { return toView(velocity_, view); }

void PanGestureRecognizer::touchesBegan(const TouchList& touches, const TouchEvent& event) {
    bool first = touches_.empty();
    GestureRecognizer::touchesBegan(touches, event);
    if (first) {
        start_ = centroidInWindow();
        lastPoint_ = start_;
        lastTime_ = event.timestamp;
        velocity_ = {};
    }
    // Extra fingers fail the gesture only before it has begun; a running pan goes on.
    if (static_cast<int>(touches_.size()) > maxTouches_ && state() == State::Possible) setState(State::Failed);
}

void PanGestureRecognizer::touchesMoved(const TouchList&, const TouchEvent& event) {
    Point c = centroidInWindow();
    double dt = event.timestamp - lastTime_;
    // Events with practically the same timestamp keep the previous velocity, which avoids dividing
    // by zero.
    if (dt > 1e-6) velocity_ = {(c.x - lastPoint_.x) / dt, (c.y - lastPoint_.y) / dt};
    lastPoint_ = c;
    lastTime_ = event.timestamp;
    if (state() == State::Possible) {
        if (static_cast<int>(touches_.size()) < minTouches_) return;
        // A move of (6, 8) is exactly 10 points and begins the pan. The start point stays put, so
        // the first translation includes those points.
        if (std::hypot(c.x - start_.x, c.y - start_.y) >= hysteresis) setState(State::Began);
    } else if (state() == State::Began || state() == State::Changed) {
        setState(State::Changed);
    }
}

void PanGestureRecognizer::touchesEnded(const TouchList& touches, const TouchEvent& event) {
    GestureRecognizer::touchesEnded(touches, event);
    if (!touches_.empty()) return;
    if (state() == State::Began || state() == State::Changed) setState(State::Ended);
    else if (state() == State::Possible) setState(State::Failed);
}

void PanGestureRecognizer::reset() {
    GestureRecognizer::reset();
    // Without this, an offset from setTranslation would carry over into the next pan.
    offset_ = {};
    velocity_ = {};
}

ScreenEdgePanGestureRecognizer::ScreenEdgePanGestureRecognizer(Action action)
    : PanGestureRecognizer(std::move(action)) {}

void ScreenEdgePanGestureRecognizer::touchesBegan(const TouchList& touches, const TouchEvent& event) {
    bool first = touches_.empty();
    PanGestureRecognizer::touchesBegan(touches, event);
    // Only the first finger is tested against the edges.
    if (!first || state() != State::Possible) return;
    double x = touches.front()->windowLocation.x;
    double width = 0;
    // If the window is gone the width stays 0 and the right edge cannot match. At width 320 it
    // matches from x = 300.
    if (auto w = touches.front()->window.lock()) width = w->bounds().size.width;
    bool nearLeft = (edges_ & Left) && x <= edgeWidth;
    bool nearRight = (edges_ & Right) && width > 0 && x >= width - edgeWidth;
    if (!nearLeft && !nearRight) setState(State::Failed);
}

}  // namespace platform::ui
