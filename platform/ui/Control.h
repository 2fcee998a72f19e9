#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace platform::ui {

// Control events, with the platform's values.
using ControlEvents = std::uint32_t;
namespace ControlEvent {
constexpr ControlEvents TouchDown = 1u << 0;
constexpr ControlEvents TouchDownRepeat = 1u << 1;
constexpr ControlEvents TouchDragInside = 1u << 2;
constexpr ControlEvents TouchDragOutside = 1u << 3;
constexpr ControlEvents TouchDragEnter = 1u << 4;
constexpr ControlEvents TouchDragExit = 1u << 5;
constexpr ControlEvents TouchUpInside = 1u << 6;
constexpr ControlEvents TouchUpOutside = 1u << 7;
constexpr ControlEvents TouchCancel = 1u << 8;
constexpr ControlEvents AllTouchEvents = 0x00000FFFu;
constexpr ControlEvents ValueChanged = 1u << 12;
constexpr ControlEvents EditingDidBegin = 1u << 16;
constexpr ControlEvents EditingChanged = 1u << 17;
constexpr ControlEvents EditingDidEnd = 1u << 18;
constexpr ControlEvents EditingDidEndOnExit = 1u << 19;
constexpr ControlEvents AllEditingEvents = 0x000F0000u;
constexpr ControlEvents ApplicationReserved = 0x0F000000u;
constexpr ControlEvents SystemReserved = 0xF0000000u;
constexpr ControlEvents AllEvents = 0xFFFFFFFFu;
}  // namespace ControlEvent

// Control states, combined as bits.
using ControlState = unsigned;
namespace ControlStates {
constexpr ControlState Normal = 0;
constexpr ControlState Highlighted = 1u << 0;
constexpr ControlState Disabled = 1u << 1;
constexpr ControlState Selected = 1u << 2;
}  // namespace ControlStates

// A view that turns touches into control events and sends them to its targets' actions; enabled,
// selected and highlighted states. A finger that goes down on the control sends TouchDown (and
// TouchDownRepeat for a repeated tap), moves send the drag events, and lifting it sends
// TouchUpInside within 70 points of the bounds, TouchUpOutside beyond; a gesture that takes the
// touches over sends TouchCancel. A disabled control sends nothing.
class Control : public View {
public:
    using Action = std::function<void(Control& sender)>;

    using View::View;

    // Registers an action under a name for a target; the action runs only while the target lives
    // (an empty target: always). The same target, name and events are registered once.
    void addTarget(std::weak_ptr<const void> target, const std::string& actionName, Action action, ControlEvents events);
    // An action of no target (it lives as long as the control).
    void addAction(Action action, ControlEvents events);
    // Removes the target's actions of that name (empty: all its actions) for the events.
    void removeTarget(const void* target, const std::string& actionName, ControlEvents events);
    std::vector<std::string> actionsForTarget(const void* target, ControlEvents event) const;
    ControlEvents allControlEvents() const;
    // Sends the events to every matching action, in the order they were added. The control, the
    // views above it and their screens stay alive until the actions have run, as on the phone,
    // even when an action takes them out or pops them.
    void sendActionsForControlEvents(ControlEvents events);

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool e);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool s);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool h);
    ControlState state() const;
    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }

    // Controls that take single taps themselves keep them from single-tap recognisers of the views
    // around them (buttons, switches, segmented and page controls).
    virtual bool overridesSingleTapGestures() const { return false; }

    void touchesBegan(const TouchList& touches, const TouchEvent& event) override;
    void touchesMoved(const TouchList& touches, const TouchEvent& event) override;
    void touchesEnded(const TouchList& touches, const TouchEvent& event) override;
    void touchesCancelled(const TouchList& touches, const TouchEvent& event) override;

    std::string className() const override { return "Control"; }

protected:
    virtual bool beginTracking(const Touch& touch) { (void)touch; return true; }
    virtual bool continueTracking(const Touch& touch) { (void)touch; return true; }
    virtual void endTracking(const Touch& touch) { (void)touch; }
    virtual void cancelTracking() {}
    // Called after enabled, selected or highlighted changes.
    virtual void stateDidChange() {}
    bool isInsideTrackingArea(Point p) const;

private:
    struct Entry {
        std::weak_ptr<const void> target;
        bool hasTarget;
        const void* key;
        std::string name;
        Action action;
        ControlEvents events;
    };
    std::vector<Entry> entries_;
    bool enabled_ = true, selected_ = false, highlighted_ = false;
    bool tracking_ = false, touchInside_ = false;
};

}  // namespace platform::ui
