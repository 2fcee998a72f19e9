#pragma once
#include <map>
#include <memory>
#include <vector>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Touch.h"

namespace platform::ui {

class View;
class Window;

// Delivers a window's touches as the phone does: the hit view of each touch, and the gesture
// recognisers of that view and its ancestors, receive them; recognisers see each touch first, and
// when one recognises it cancels the view's touches. A recogniser that requires another to fail waits
// for it; a recognised gesture makes the others of the same touches fail unless their delegates let
// them recognise together (discrete gestures, such as two taps on one view, all fire); those that
// require it to fail, fail. A single-tap recogniser above a control that takes single taps (a button,
// a switch) does not receive the touches that begin on that control.
class TouchDispatcher : public std::enable_shared_from_this<TouchDispatcher> {
public:
    explicit TouchDispatcher(Window* window) : window_(window) {}
    ~TouchDispatcher();

    // A finger goes down at a window point; answers its identifier.
    int press(Point p);
    void move(int id, Point p);
    void release(int id);
    // Cancels every finger (the system took the touches away).
    void cancelAll();
    bool hasTouches() const { return !down_.empty(); }
    // Recognisers taking part in the current or an unfinished gesture (tests).
    std::size_t activeRecognizers() const { return active_.size(); }
    void detach() { window_ = nullptr; }

private:
    void startSequence(const std::shared_ptr<View>& hit, const Touch& touch);
    void endSequence();
    void handle(GestureRecognizer& r);
    void recognize(GestureRecognizer& r);
    void resolveDependents(GestureRecognizer& failed);
    bool requirementPending(GestureRecognizer& r) const;
    bool requirementRecognized(GestureRecognizer& r) const;
    bool isActive(const GestureRecognizer* r) const;
    void cancelViewTouches();
    void cleanup();
    void join(const std::shared_ptr<GestureRecognizer>& r);
    TouchList allTouches() const;
    TouchEvent eventFor(const TouchList& changed) const;
    std::vector<std::shared_ptr<GestureRecognizer>> feedable() const;

    Window* window_;
    std::map<int, std::shared_ptr<Touch>> down_;
    std::vector<std::shared_ptr<GestureRecognizer>> active_;
    std::vector<std::shared_ptr<GestureRecognizer>> participants_;
    bool viewCancelled_ = false;
    int nextId_ = 1;
    Point lastTapPoint_;
    double lastTapTime_ = -100;
    int lastTapCount_ = 0;
};

}  // namespace platform::ui
