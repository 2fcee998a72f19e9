/*
 * Ties a view tree to the application, its root controller, the keyboard and scripted touches.
 * Showing, hiding and replacing the root controller all send the controller paired appearance
 * calls, but only when what is on screen changes. The scripted gestures are built from touchDown,
 * touchMove and touchUp, with pause letting loop time pass in between.
 */
#include "platform/ui/Window.h"

#include "platform/device/Screen.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/MainLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TouchDispatcher.h"
#include "platform/ui/ViewController.h"

namespace platform::ui {

Window::Window() : Window(Rect{0, 0, platform::Screen::bounds().width, platform::Screen::bounds().height}) {}

Window::Window(const Rect& frame) : View(frame), dispatcher_(std::make_shared<TouchDispatcher>(this)) {
    // Calls the base version because Window::setHidden uses shared_from_this, which has no owner
    // yet during construction.
    View::setHidden(true);
}

// The dispatcher and the controller are shared and may outlive the window, so both must drop their
// raw pointer to it.
Window::~Window() {
    dispatcher_->detach();
    if (root_) root_->setWindowRoot(nullptr);
}

void Window::makeKeyAndVisible() {
    setHidden(false);
    makeKeyWindow();
}

void Window::makeKeyWindow() {
    Application::shared().windowBecameKey(std::static_pointer_cast<Window>(shared_from_this()));
}

bool Window::isKeyWindow() const { return Application::shared().keyWindow().get() == this; }

// Setting the current value again notifies nobody. On showing, the application is told before the
// controller appears; on hiding, the controller disappears first.
void Window::setHidden(bool hidden) {
    bool was = isHidden();
    View::setHidden(hidden);
    auto self = std::static_pointer_cast<Window>(shared_from_this());
    if (was && !hidden) {
        Application::shared().windowBecameVisible(self);
        if (root_) {
            root_->beginAppearanceTransition(true, false);
            root_->endAppearanceTransition();
        }
    } else if (!was && hidden) {
        if (root_) {
            root_->beginAppearanceTransition(false, false);
            root_->endAppearanceTransition();
        }
        Application::shared().windowBecameHidden(self);
    }
}

// The old controller is taken out completely before the new one is attached. In a hidden window no
// appearance calls are made here; setHidden sends them when the window is shown. The isViewLoaded
// test avoids loading a view merely to remove it.
void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    if (controller == root_) return;
    bool visible = !isHidden();
    if (root_) {
        if (visible) root_->beginAppearanceTransition(false, false);
        if (root_->isViewLoaded()) root_->view()->removeFromSuperview();
        if (visible) root_->endAppearanceTransition();
        root_->setWindowRoot(nullptr);
    }
    root_ = std::move(controller);
    if (!root_) return;
    root_->setWindowRoot(this);
    auto v = root_->view();
    v->setFrame(bounds());
    if (visible) root_->beginAppearanceTransition(true, false);
    addSubview(v);
    if (visible) root_->endAppearanceTransition();
}

bool Window::setFirstResponder(std::shared_ptr<View> view) {
    auto current = firstResponder_.lock();
    if (current == view) return true;
    if (current) {
        // Focus moving from one text input to another keeps the keyboard up.
        Keyboard::shared().setSwitchingInput(view && view->isTextInput());
        // Emptied before the resign call, so code running inside it already finds no first
        // responder. The keyboard's switching flag covers just that call.
        firstResponder_.reset();
        current->resignFirstResponder();
        Keyboard::shared().setSwitchingInput(false);
    }
    firstResponder_ = view;
    return true;
}

void Window::clearFirstResponder() { firstResponder_.reset(); }

// Any number of requests before the task runs share one layout pass.
void Window::scheduleLayout() {
    if (layoutScheduled_) return;
    layoutScheduled_ = true;
    std::weak_ptr<View> weak = weak_from_this();
    // Without an owner nothing can be posted, so the flag is put back; otherwise later requests
    // would be ignored.
    if (weak.expired()) {
        layoutScheduled_ = false;
        return;
    }
    platform::MainLoop::instance().post([weak] {
        auto self = std::static_pointer_cast<Window>(weak.lock());
        if (!self) return;
        // Cleared before the layout, so a request made during it posts another pass.
        self->layoutScheduled_ = false;
        self->layoutIfNeeded();
    });
}

void Window::pause(double seconds) {
    if (seconds <= 0) return;
    if (platform::Clock::isManual()) platform::MainLoop::instance().advance(seconds);
    else platform::MainLoop::instance().runUntil([] { return false; }, seconds);
}

int Window::touchDown(Point p) { return dispatcher_->press(p); }
void Window::touchMove(int finger, Point p) { dispatcher_->move(finger, p); }
void Window::touchUp(int finger) { dispatcher_->release(finger); }

void Window::tap(Point p, int taps) {
    // Handlers that run during the gesture may release the window; this reference keeps it alive
    // until the last touch is delivered. The other gestures do the same.
    auto keep = shared_from_this();
    for (int i = 0; i < taps; ++i) {
        if (i > 0) pause(0.05);
        int f = touchDown(p);
        pause(0.02);
        touchUp(f);
    }
}

void Window::longPress(Point p, double seconds) {
    auto keep = shared_from_this();
    int f = touchDown(p);
    pause(seconds);
    touchUp(f);
}

void Window::drag(Point from, Point to, double seconds, int steps, bool holdBeforeLift) {
    auto keep = shared_from_this();
    if (steps < 1) steps = 1;
    int f = touchDown(from);
    for (int i = 1; i <= steps; ++i) {
        pause(seconds / steps);
        // Going from x = 0 to 100 in 10 steps over 0.25 s, the finger moves 10 points every 0.025
        // s and ends exactly at the target.
        double k = static_cast<double>(i) / steps;
        touchMove(f, {from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k});
    }
    if (holdBeforeLift) {
        pause(0.2);
        touchMove(f, to);
    }
    touchUp(f);
}

void Window::pinch(Point c, double fromDistance, double toDistance, double seconds, int steps) {
    auto keep = shared_from_this();
    if (steps < 1) steps = 1;
    int a = touchDown({c.x - fromDistance / 2, c.y});
    int b = touchDown({c.x + fromDistance / 2, c.y});
    // Both fingers move without a pause between them, keeping the centre fixed. From 100 to 200
    // apart in 10 steps, the first step puts them 110 apart, 55 on either side.
    for (int i = 1; i <= steps; ++i) {
        pause(seconds / steps);
        double d = fromDistance + (toDistance - fromDistance) * i / steps;
        touchMove(a, {c.x - d / 2, c.y});
        touchMove(b, {c.x + d / 2, c.y});
    }
    touchUp(a);
    touchUp(b);
}

}  // namespace platform::ui
