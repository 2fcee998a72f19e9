/*
 * Keeps a list of registered actions and drives it from touches. Each touch handler first updates
 * the tracking, inside and highlight state, then sends one mask of events, and every entry whose
 * mask overlaps it runs in order of registration. Since actions and state hooks may run arbitrary
 * code, the handlers hold the control itself, and sending also holds the views and screens above
 * it. Targets are held weakly, so registering one doesn't keep it alive.
 */
#include "platform/ui/Control.h"

#include <algorithm>

#include "platform/ui/ViewController.h"

namespace platform::ui {

void Control::addTarget(std::weak_ptr<const void> target, const std::string& name, Action action, ControlEvents events) {
    // The address serves only to compare targets later; the lock ends with this statement.
    const void* key = target.lock().get();
    bool hasTarget = key != nullptr;
    for (auto& e : entries_)
        if (e.key == key && e.hasTarget == hasTarget && !name.empty() && e.name == name && e.events == events) {
            e.action = std::move(action);
            return;
        }
    entries_.push_back({std::move(target), hasTarget, key, name, std::move(action), events});
}

void Control::addAction(Action action, ControlEvents events) {
    entries_.push_back({{}, false, nullptr, {}, std::move(action), events});
}

void Control::removeTarget(const void* target, const std::string& name, ControlEvents events) {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&](Entry& e) {
                                      // A null target matches entries added without one, so null
                                      // with an empty name reaches those from addAction.
                                      if (e.key != target || !(e.events & events)) return false;
                                      return name.empty() || e.name == name;
                                  }),
                   entries_.end());
}

std::vector<std::string> Control::actionsForTarget(const void* target, ControlEvents event) const {
    std::vector<std::string> out;
    for (auto& e : entries_)
        if (e.key == target && (e.events & event)) out.push_back(e.name);
    return out;
}

ControlEvents Control::allControlEvents() const {
    ControlEvents all = 0;
    for (auto& e : entries_) all |= e.events;
    return all;
}

namespace {

// On the phone, what an event handler lets go lives on until the event is over. Here the control,
// every view above it and the screens that own those views are held until the actions have run,
// so that an action that takes its own panel out, or pops its own screen, may go on using them.
std::vector<std::shared_ptr<const void>> holdForEvent(Control& control) {
    std::vector<std::shared_ptr<const void>> held;
    for (View* view = &control; view; view = view->superviewPtr()) {
        // Going through the weak pointer skips a view that no shared pointer owns, where
        // shared_from_this would throw.
        if (auto self = view->weak_from_this().lock()) held.push_back(std::move(self));
        if (ViewController* screen = view->viewController())
            if (auto owner = screen->weak_from_this().lock()) held.push_back(std::move(owner));
    }
    return held;
}

}  // namespace

void Control::sendActionsForControlEvents(ControlEvents events) {
    auto keep = shared_from_this();
    const auto held = holdForEvent(*this);
    // Actions may add or remove entries, which would upset a loop over the live list; such changes
    // count from the next send.
    std::vector<Entry> snapshot = entries_;
    for (auto& e : snapshot) {
        // An entry runs once per send even when several of its bits match.
        if (!(e.events & events) || !e.action) continue;
        // Declared outside the block below so that the target stays locked while its action runs.
        std::shared_ptr<const void> target;
        if (e.hasTarget) {
            target = e.target.lock();
            if (!target) continue;  // the target is gone
        }
        e.action(*this);
    }
}

void Control::setEnabled(bool e) {
    // An unchanged value stops here, so stateDidChange runs only for real changes.
    if (enabled_ == e) return;
    enabled_ = e;
    stateDidChange();
}

void Control::setSelected(bool s) {
    if (selected_ == s) return;
    selected_ = s;
    stateDidChange();
}

void Control::setHighlighted(bool h) {
    if (highlighted_ == h) return;
    highlighted_ = h;
    stateDidChange();
}

ControlState Control::state() const {
    // Bits add up: highlighted and selected together give 1 | 4 = 5, and Normal is the absence of
    // all bits.
    ControlState s = ControlStates::Normal;
    if (highlighted_) s |= ControlStates::Highlighted;
    if (!enabled_) s |= ControlStates::Disabled;
    if (selected_) s |= ControlStates::Selected;
    return s;
}

// A negative inset grows the bounds: a control 100 wide starting at 0 tracks from -70 to 170.
bool Control::isInsideTrackingArea(Point p) const { return bounds().insetBy(-70, -70).contains(p); }

void Control::touchesBegan(const TouchList& touches, const TouchEvent&) {
    // While one touch is tracked, further fingers going down are ignored.
    if (!enabled_ || touches.empty() || tracking_) return;
    auto keep = shared_from_this();
    const Touch& t = *touches.front();
    // Refusing here only turns off the tracking hooks; the touch still sends its events.
    tracking_ = beginTracking(t);
    touchInside_ = true;
    setHighlighted(true);
    ControlEvents ev = ControlEvent::TouchDown;
    if (t.tapCount > 1) ev |= ControlEvent::TouchDownRepeat;
    sendActionsForControlEvents(ev);
}

void Control::touchesMoved(const TouchList& touches, const TouchEvent&) {
    if (!enabled_ || touches.empty()) return;
    auto keep = shared_from_this();
    const Touch& t = *touches.front();
    bool wasInside = touchInside_;
    touchInside_ = isInsideTrackingArea(t.locationInView(this));
    setHighlighted(touchInside_);
    if (tracking_) tracking_ = continueTracking(t);
    ControlEvents ev = touchInside_ ? ControlEvent::TouchDragInside : ControlEvent::TouchDragOutside;
    // Crossing the edge adds to the drag event, so leaving sends TouchDragOutside and
    // TouchDragExit in one mask.
    if (wasInside != touchInside_) ev |= touchInside_ ? ControlEvent::TouchDragEnter : ControlEvent::TouchDragExit;
    sendActionsForControlEvents(ev);
}

void Control::touchesEnded(const TouchList& touches, const TouchEvent&) {
    if (!enabled_ || touches.empty()) return;
    // touchInside_ is written after the actions have run, so the control must outlive them.
    auto keep = shared_from_this();
    const Touch& t = *touches.front();
    touchInside_ = isInsideTrackingArea(t.locationInView(this));
    setHighlighted(false);
    if (tracking_) endTracking(t);
    // Cleared before sending, so actions find isTracking() false while isTouchInside() still tells
    // where the finger lifted.
    tracking_ = false;
    sendActionsForControlEvents(touchInside_ ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside);
    touchInside_ = false;
}

void Control::touchesCancelled(const TouchList&, const TouchEvent&) {
    if (!enabled_) return;
    auto keep = shared_from_this();
    // All touch state is reset first, so actions for TouchCancel see a control at rest.
    setHighlighted(false);
    if (tracking_) cancelTracking();
    tracking_ = false;
    touchInside_ = false;
    sendActionsForControlEvents(ControlEvent::TouchCancel);
}

}  // namespace platform::ui
