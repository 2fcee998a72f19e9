/*
 * Lets a control run a stored function when an event fires. handleControlEvent turns the event
 * into a name, puts the callback under that name in a table attached to the control, and registers
 * an action that carries only the event value. When the event fires, callActionBlock goes from
 * value to name to callback, so the table is read at that moment. Names and values both come from
 * eventTable, which keeps the two directions consistent.
 */
#include "core/util/UIControlBlock.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace ui = platform::ui;

namespace {

const char* const kActionsKey = "UIControl(block).actions";

using BlockTable = std::map<std::string, std::function<void(ui::Control&)>>;

const std::vector<std::pair<ui::ControlEvents, const char*>>& eventTable() {
    static const std::vector<std::pair<ui::ControlEvents, const char*>> table = {
        {ui::ControlEvent::TouchDown, "UIControlEventTouchDown"},
        {ui::ControlEvent::TouchDownRepeat, "UIControlEventTouchDownRepeat"},
        {ui::ControlEvent::TouchDragInside, "UIControlEventTouchDragInside"},
        {ui::ControlEvent::TouchDragOutside, "UIControlEventTouchDragOutside"},
        {ui::ControlEvent::TouchDragEnter, "UIControlEventTouchDragEnter"},
        {ui::ControlEvent::TouchDragExit, "UIControlEventTouchDragExit"},
        {ui::ControlEvent::TouchUpInside, "UIControlEventTouchUpInside"},
        {ui::ControlEvent::TouchUpOutside, "UIControlEventTouchUpOutside"},
        {ui::ControlEvent::TouchCancel, "UIControlEventTouchCancel"},
        {ui::ControlEvent::AllTouchEvents, "UIControlEventAllTouchEvents"},
        {ui::ControlEvent::ValueChanged, "UIControlEventValueChanged"},
        {ui::ControlEvent::EditingDidBegin, "UIControlEventEditingDidBegin"},
        {ui::ControlEvent::EditingChanged, "UIControlEventEditingChanged"},
        {ui::ControlEvent::EditingDidEnd, "UIControlEventEditingDidEnd"},
        {ui::ControlEvent::EditingDidEndOnExit, "UIControlEventEditingDidEndOnExit"},
        {ui::ControlEvent::AllEditingEvents, "UIControlEventAllEditingEvents"},
        {ui::ControlEvent::ApplicationReserved, "UIControlEventApplicationReserved"},
        {ui::ControlEvent::SystemReserved, "UIControlEventSystemReserved"},
        {ui::ControlEvent::AllEvents, "UIControlEventAllEvents"},
    };
    return table;
}

// The table lives with the control as an associated value. With create false, a control that has
// none gives null; an associated value of another type counts as none.
std::shared_ptr<BlockTable> blockTable(ui::Control& control, bool create) {
    if (control.hasAssociated(kActionsKey)) {
        if (auto* table = std::any_cast<std::shared_ptr<BlockTable>>(&control.associated(kActionsKey))) return *table;
    }
    if (!create) return nullptr;
    auto table = std::make_shared<BlockTable>();
    control.associated(kActionsKey) = table;
    return table;
}

// The lookup an event's action runs: the callback stored under the name of the event's value.
void callActionBlock(ui::Control& control, ui::ControlEvents event) {
    auto table = blockTable(control, false);
    if (!table) return;
    auto it = table->find(controlEventName(event));
    if (it == table->end() || !it->second) return;
    // Runs a copy, because the callback may call handleControlEvent for the same event and replace
    // the stored function while it is still running.
    auto block = it->second;
    block(control);
}

}  // namespace

std::string controlEventName(ui::ControlEvents event) {
    // Only an exact match counts: TouchDown with TouchUpInside is 1 | 64 = 65, which is no entry,
    // so the name is "description".
    for (auto& [value, name] : eventTable())
        if (value == event) return name;
    return "description";
}

ui::ControlEvents controlEventValue(const std::string& name) {
    for (auto& [value, n] : eventTable())
        if (name == n) return value;
    return 0;
}

void handleControlEvent(ui::Control& control, ui::ControlEvents event, std::function<void(ui::Control&)> withBlock) {
    std::string name = controlEventName(event);
    auto table = blockTable(control, true);
    (*table)[name] = std::move(withBlock);
    // The action named by the event: for a name of the table it looks its callback up again by the
    // event's value; "description" is the ordinary description of the control and calls nothing.
    ui::Control::Action action;
    if (name != "description") {
        // The action holds the value and not the callback, so a later call for the same event also
        // changes what an earlier registered action runs.
        ui::ControlEvents value = controlEventValue(name);
        action = [value](ui::Control& sender) { callActionBlock(sender, value); };
    } else {
        action = [](ui::Control&) {};
    }
    // Weak, since the control is its own target and a strong reference could keep it alive for
    // ever. A control not owned by a shared_ptr leaves this empty.
    std::weak_ptr<const void> self;
    if (auto owner = control.weak_from_this().lock()) self = owner;
    control.addTarget(self, name, std::move(action), event);
}
