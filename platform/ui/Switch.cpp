#include "platform/ui/Switch.h"

namespace platform::ui {

Switch::Switch() : Control(Rect{0, 0, 51, 31}) {}

Switch::Switch(const Rect& frame) : Control(Rect{frame.origin, {51, 31}}) {}

void Switch::endTracking(const Touch& touch) {
    if (!isInsideTrackingArea(touch.locationInView(this))) return;
    on_ = !on_;
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}

}  // namespace platform::ui
