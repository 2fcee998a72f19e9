#include "platform/ui/Switch.h"

#include "platform/graphics/GraphicsContext.h"

namespace platform::ui {

Switch::Switch() : Control(Rect{0, 0, 51, 31}) {}

Switch::Switch(const Rect& frame) : Control(Rect{frame.origin, {51, 31}}) {}

void Switch::endTracking(const Touch& touch) {
    if (!isInsideTrackingArea(touch.locationInView(this))) return;
    on_ = !on_;
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}

// A pill in its on tint with the knob on the right, or outlined in light grey with the knob on the
// left, as the phone shows a switch.
void Switch::drawRect(platform::GraphicsContext& ctx, const Rect& b) {
    const double radius = b.height() / 2;
    const auto pill = platform::BezierPath::roundedRect(b, radius);
    if (isOn()) ctx.fillPath(pill, onTintColor());
    else ctx.strokeInsideRoundedRect(b, radius, Color::rgb(229, 229, 229), 1.5);
    const double knob = b.height() - 4;
    const double x = isOn() ? b.maxX() - 2 - knob : b.x() + 2;
    const Rect k{x, b.y() + 2, knob, knob};
    ctx.fillPath(platform::BezierPath::roundedRect(k, knob / 2), thumbTintColor());
    ctx.strokeInsideRoundedRect(k, knob / 2, Color::rgb(210, 210, 210), 0.5);
}

}  // namespace platform::ui
