#pragma once
#include <memory>

#include "platform/ui/View.h"

namespace platform::ui {

class TouchDispatcher;
class ViewController;

// A window: the root of a view tree, with a root view controller, a level among the application's
// windows, the first responder, and the delivery of touches. Scripted input (tap, long press, drag,
// pinch at window points) goes through the same hit testing, gesture recognisers and controls as
// real fingers; the pauses between touches pass on the main loop's clock (advanced at once when the
// clock is manual).
class Window : public View {
public:
    static constexpr double levelNormal = 0;
    static constexpr double levelStatusBar = 1000;
    static constexpr double levelAlert = 2000;

    // A window of the main screen's bounds.
    Window();
    explicit Window(const Rect& frame);
    ~Window() override;

    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;
    void setHidden(bool hidden) override;
    double windowLevel() const { return level_; }
    void setWindowLevel(double level) { level_ = level; }

    std::shared_ptr<ViewController> rootViewController() const { return root_; }
    void setRootViewController(std::shared_ptr<ViewController> controller);

    std::shared_ptr<View> firstResponder() const { return firstResponder_.lock(); }
    bool setFirstResponder(std::shared_ptr<View> view);
    void clearFirstResponder();

    // Lays out every view that needs it (also run on the main loop after changes).
    void scheduleLayout();

    // --- scripted input, at points in the window's coordinates ---
    void tap(Point p, int taps = 1);
    void longPress(Point p, double seconds = 0.8);
    // A finger goes down at `from`, moves to `to` in `steps` equal moves over `seconds`, and lifts.
    // With `holdBeforeLift` it rests 0.2 s at `to` first, so the drag ends without velocity.
    void drag(Point from, Point to, double seconds = 0.25, int steps = 10, bool holdBeforeLift = false);
    // Two fingers on a horizontal line through `centre`, from `fromDistance` to `toDistance` apart.
    void pinch(Point centre, double fromDistance, double toDistance, double seconds = 0.3, int steps = 10);
    // Low-level fingers.
    int touchDown(Point p);
    void touchMove(int finger, Point p);
    void touchUp(int finger);
    TouchDispatcher& dispatcher() { return *dispatcher_; }

    std::string className() const override { return "Window"; }

    // Lets time pass for scripted input: advances the manual clock, or runs the loop in real time.
    static void pause(double seconds);

private:
    std::shared_ptr<TouchDispatcher> dispatcher_;
    std::shared_ptr<ViewController> root_;
    std::weak_ptr<View> firstResponder_;
    double level_ = levelNormal;
    bool layoutScheduled_ = false;
};

}  // namespace platform::ui
