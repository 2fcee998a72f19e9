/*
 * Maps a value to a thumb position and back, and turns a drag of the thumb into value changes.
 * thumbRect and valueAtX are inverses over a track shorter than the bounds by one thumb, and both
 * drawing and tracking rely on them. A drag runs through beginTracking, continueTracking and
 * endTracking, which share grabOffset_ and changed_.
 */
#include "platform/ui/Slider.h"

#include <algorithm>

#include "platform/graphics/GraphicsContext.h"

namespace platform::ui {

void Slider::setValue(double v, bool) { value_ = std::clamp(v, min_, std::max(min_, max_)); }

void Slider::setMinimumValue(double v) {
    min_ = v;
    // Raising the minimum past the maximum takes the maximum along, so the range never turns
    // inside out; setValue then pulls the value into it.
    if (max_ < min_) max_ = min_;
    setValue(value_);
}

void Slider::setMaximumValue(double v) {
    max_ = v;
    if (min_ > max_) min_ = max_;
    setValue(value_);
}

Image Slider::thumbImageForState(ControlState state) const {
    auto it = thumbs_.find(state);
    if (it == thumbs_.end()) it = thumbs_.find(ControlStates::Normal);
    return it == thumbs_.end() ? Image() : it->second;
}

Rect Slider::thumbRect() const {
    double track = std::max(0.0, bounds().size.width - thumbSize);
    // An empty range would divide by zero, so the thumb rests at the left end.
    double k = max_ > min_ ? (value_ - min_) / (max_ - min_) : 0;
    return {track * k, bounds().midY() - thumbSize / 2, thumbSize, thumbSize};
}

double Slider::valueAtX(double x) const {
    double track = std::max(1.0, bounds().size.width - thumbSize);
    // Takes the x of the thumb's centre: in a width of 231 the track is 200, so x = 115.5 gives
    // (115.5 - 15.5) / 200 = 0.5.
    double k = std::clamp((x - thumbSize / 2) / track, 0.0, 1.0);
    return min_ + k * (max_ - min_);
}

bool Slider::beginTracking(const Touch& touch) {
    Point p = touch.locationInView(this);
    Rect thumb = thumbRect().insetBy(-10, -10);
    if (!thumb.contains(p)) return false;
    // Remembers how far from the thumb's centre the finger landed, so that the thumb doesn't jump
    // to the finger on the first move.
    grabOffset_ = p.x - thumbRect().midX();
    changed_ = false;
    return true;
}

bool Slider::continueTracking(const Touch& touch) {
    double v = valueAtX(touch.locationInView(this).x - grabOffset_);
    // A finger dragged on past an end keeps giving the same clamped value, so no further events go
    // out.
    if (v != value_) {
        value_ = v;
        changed_ = true;
        if (continuous_) sendActionsForControlEvents(ControlEvent::ValueChanged);
    }
    return true;
}

void Slider::endTracking(const Touch&) {
    if (changed_ && !continuous_) sendActionsForControlEvents(ControlEvent::ValueChanged);
    changed_ = false;
}

void Slider::slideTo(double v) {
    v = std::clamp(v, min_, max_);
    Touch t;
    // Starting on the thumb's exact centre makes grabOffset_ zero, up to rounding, so the later x
    // maps straight to the value.
    t.windowLocation = convertPointToView({thumbRect().midX(), thumbRect().midY()}, nullptr);
    TouchEvent ev;
    auto touch = std::make_shared<Touch>(t);
    touchesBegan({touch}, ev);
    double track = std::max(1.0, bounds().size.width - thumbSize);
    double x = thumbSize / 2 + (max_ > min_ ? (v - min_) / (max_ - min_) : 0) * track;
    touch->windowLocation = convertPointToView({x, bounds().midY()}, nullptr);
    touchesMoved({touch}, ev);
    touchesEnded({touch}, ev);
    // Sets the exact value, as the way through x and back can leave a rounding difference.
    value_ = v;
}

// A thin track in the minimum tint up to the thumb's centre and the maximum tint after it, under a
// white round thumb (or the thumb's picture), as the phone shows a slider.
void Slider::drawRect(platform::GraphicsContext& ctx, const Rect& b) {
    const Rect t = thumbRect();
    // thumbRect counts x from 0, so it is moved by the origin of the rectangle being drawn.
    const Rect thumb{b.x() + t.x(), b.y() + t.y(), t.width(), t.height()};
    const double track = 2;
    const double y = thumb.midY() - track / 2;
    const double start = b.x() + thumbSize / 2, end = b.maxX() - thumbSize / 2;
    if (thumb.midX() > start)
        ctx.fillPath(platform::BezierPath::roundedRect({start, y, thumb.midX() - start, track}, 1),
                     minimumTrackTintColor());
    if (end > thumb.midX())
        ctx.fillPath(platform::BezierPath::roundedRect({thumb.midX(), y, end - thumb.midX(), track}, 1),
                     maximumTrackTintColor());
    const Image picture = thumbImageForState(state());
    if (!picture.isNull()) {
        const Size s = picture.size();
        // The picture keeps its own size, centred on the thumb, and replaces the drawn knob.
        ctx.drawImage(picture, {thumb.midX() - s.width / 2, thumb.midY() - s.height / 2, s.width, s.height});
        return;
    }
    const Rect knob = thumb.insetBy(2, 2);
    ctx.fillPath(platform::BezierPath::oval(knob), Color::white());
    ctx.strokeInsideRoundedRect(knob, knob.width() / 2, Color::rgb(210, 210, 210), 0.5);
}

}  // namespace platform::ui
