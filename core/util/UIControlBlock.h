#pragma once
// Callbacks per control event on any control, in place of target and action pairs.
#include <functional>
#include <string>

#include "platform/ui/Control.h"

// The name of a control event value by the platform's table ("UIControlEventTouchUpInside" for 64);
// any value not in the table (a combination of events, for instance) is "description".
std::string controlEventName(platform::ui::ControlEvents event);
// The value of an event name of the table (0 for "description" or an unknown name).
platform::ui::ControlEvents controlEventValue(const std::string& name);

// Stores the callback under the event's name on the control, replacing an earlier one for that
// event, and makes the control its own target for that event with the action of that name. When the
// event fires, the action looks up the callback stored under its event's name and calls it with the
// control. An event outside the table stores its callback under "description", whose action is the
// control's ordinary description: the callback is never called. The control keeps its callbacks:
// a callback that refers to its screen holds it weakly.
void handleControlEvent(platform::ui::Control& control, platform::ui::ControlEvents event,
                        std::function<void(platform::ui::Control&)> withBlock);
