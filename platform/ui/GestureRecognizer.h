#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Touch.h"
#include "platform/ui/UITypes.h"

namespace platform::ui {

class GestureRecognizer;
class View;

// What a recogniser asks its delegate. Every answer defaults to the platform's.
class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
    virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, const Touch&) { return true; }
    virtual bool gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) { return false; }
};

// Recognises one gesture from the touches on its view and the view's subviews, and calls its actions.
// Discrete gestures (taps) call them once when recognised; continuous ones (long press, pan, pinch)
// on begin, on every change and at the end. The touch dispatcher of the window drives recognisers:
// it hands them touches before the hit view and cancels the view's touches when one recognises.
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    enum class State { Possible, Began, Changed, Ended, Cancelled, Failed };
    static constexpr State Recognized = State::Ended;
    using Action = std::function<void(GestureRecognizer&)>;

    explicit GestureRecognizer(Action action = {});
    virtual ~GestureRecognizer();

    void addAction(Action action);
    State state() const { return state_; }
    State previousState() const { return previous_; }
    View* view() const { return view_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e);
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool c) { cancelsTouchesInView_ = c; }
    void setDelegate(std::weak_ptr<GestureRecognizerDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
    // A handler asked in addition to the delegate whether a touch may reach this recogniser.
    void setShouldReceiveTouch(std::function<bool(GestureRecognizer&, const Touch&)> f) { shouldReceive_ = std::move(f); }
    void setShouldBegin(std::function<bool(GestureRecognizer&)> f) { shouldBegin_ = std::move(f); }
    // This recogniser recognises only once `other` has failed.
    void requireGestureRecognizerToFail(std::shared_ptr<GestureRecognizer> other);
    const std::vector<std::weak_ptr<GestureRecognizer>>& failureRequirements() const { return requiredToFail_; }

    // The centroid of the touches, in a view's coordinates (none: the window's).
    virtual Point locationInView(const View* view) const;
    std::size_t numberOfTouches() const { return touches_.size(); }
    std::string name;

    // --- driven by the dispatcher ---
    virtual void touchesBegan(const TouchList& touches, const TouchEvent& event);
    virtual void touchesMoved(const TouchList& touches, const TouchEvent& event);
    virtual void touchesEnded(const TouchList& touches, const TouchEvent& event);
    virtual void touchesCancelled(const TouchList& touches, const TouchEvent& event);
    // Back to Possible once the gesture is over.
    virtual void reset();
    // Whether the recogniser still waits for more touch sequences (a double tap after its first tap).
    virtual bool awaitsMoreTouches() const { return false; }
    bool isTracking() const { return !touches_.empty(); }
    // Asks the delegate and the view whether to receive the touch / to begin.
    bool shouldReceive(const Touch& touch);
    bool shouldBeginNow();
    // True for single-finger, single-tap recognisers, whose taps a control's own tap takes over.
    virtual bool isSingleTap() const { return false; }
    bool isDiscrete() const { return discrete_; }

    // Sets the state as the platform's recognisers do; the dispatcher decides when actions run.
    void setState(State s);
    // Runs the actions (the dispatcher calls this).
    void fireActions();
    // Whether a recognition waits for a required recogniser to fail.
    bool isDeferred() const { return deferred_; }
    void setDeferred(bool d) { deferred_ = d; }
    // Called whenever the state changes (the dispatcher listens).
    std::function<void(GestureRecognizer&)> onStateChange;

protected:
    bool discrete_ = false;
    TouchList touches_;
    void removeTouches(const TouchList& touches);
    Point centroidInWindow() const;

private:
    friend class View;
    View* view_ = nullptr;
    State state_ = State::Possible;
    State previous_ = State::Possible;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    bool deferred_ = false;
    std::weak_ptr<GestureRecognizerDelegate> delegate_;
    std::function<bool(GestureRecognizer&, const Touch&)> shouldReceive_;
    std::function<bool(GestureRecognizer&)> shouldBegin_;
    std::vector<Action> actions_;
    std::vector<std::weak_ptr<GestureRecognizer>> requiredToFail_;
};

}  // namespace platform::ui
