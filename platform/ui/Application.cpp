/*
 * Holds the process-wide UI state of the application and routes scripted touches. Windows report
 * when they are shown, hidden or made key, which edits a list of weak references; windows()
 * filters and sorts that list, and windowAt() searches it from the front to pick the target of a
 * touch. The lifecycle calls move state_ between Active, Inactive and Background. enterBackground
 * passes through resignActive, and becomeActive passes through enterForeground, so a caller may
 * leave out the middle step.
 */
#include "platform/ui/Application.h"

#include <algorithm>

#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace platform::ui {

// The function-local static is built on the first call, so every caller shares one object.
Application& Application::shared() {
    static Application app;
    return app;
}

std::shared_ptr<Window> Application::keyWindow() const {
    // The reference is weak: a destroyed key window reads as null, and a hidden one is answered as
    // none too.
    auto k = key_.lock();
    if (k && !k->isHidden()) return k;
    return nullptr;
}

std::vector<std::shared_ptr<Window>> Application::windows() const {
    std::vector<std::shared_ptr<Window>> out;
    for (auto& w : windows_)
        if (auto s = w.lock(); s && !s->isHidden()) out.push_back(s);
    // The sort must be stable, as equal levels keep the order of showing: A (level 0), B (1), C
    // (0) shown in that order come out as A, C, B.
    std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return a->windowLevel() < b->windowLevel(); });
    return out;
}

std::shared_ptr<Window> Application::windowAt(Point p) const {
    auto list = windows();
    // Walks from front to back; a window whose hit test finds nothing lets the touch fall to the
    // one behind it.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->hitTest((*it)->convertPointFromView(p, nullptr), nullptr)) return *it;
    return nullptr;
}

void Application::windowBecameVisible(const std::shared_ptr<Window>& w) {
    // Removing the old entry first avoids duplicates and brings a window shown again to the front
    // of its level; dead references go at the same time.
    windows_.erase(std::remove_if(windows_.begin(), windows_.end(),
                                  [&](auto& x) { return x.expired() || x.lock() == w; }),
                   windows_.end());
    windows_.push_back(w);
}

void Application::windowBecameHidden(const std::shared_ptr<Window>& w) {
    windows_.erase(std::remove_if(windows_.begin(), windows_.end(),
                                  [&](auto& x) { return x.expired() || x.lock() == w; }),
                   windows_.end());
    if (key_.lock() == w) {
        key_.reset();
        // The hidden window is already off the list, so it cannot be chosen again. The front-most
        // window at the normal level becomes key; without one, there is no key window.
        auto list = windows();
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            if ((*it)->windowLevel() == Window::levelNormal) {
                key_ = *it;
                break;
            }
    }
}

void Application::windowBecameKey(const std::shared_ptr<Window>& w) { key_ = w; }

void Application::post(const char* name) { platform::NotificationCenter::defaultCenter().post(name); }

void Application::setStatusBarHidden(bool hidden, bool) {
    if (statusBarHidden_ == hidden) return;
    // Set before posting, so an observer that reads statusBarHeight() gets the new height, for
    // example 0 after hiding.
    statusBarHidden_ = hidden;
    post(kStatusBarFrameChangedNotification);
}

void Application::resignActive() {
    if (state_ != State::Active) return;
    // The delegate still sees Active here, while observers of the notification see Inactive.
    if (delegate_) delegate_->applicationWillResignActive(*this);
    state_ = State::Inactive;
    post("UIApplicationWillResignActiveNotification");
}

void Application::enterBackground() {
    if (state_ == State::Background) return;
    // Does nothing unless the state is Active, so an inactive application is not told twice that
    // it resigns.
    resignActive();
    // The system drops the animations of an application that leaves the screen.
    ViewAnimation::cancelAll();
    state_ = State::Background;
    if (delegate_) delegate_->applicationDidEnterBackground(*this);
    post("UIApplicationDidEnterBackgroundNotification");
}

void Application::enterForeground() {
    if (state_ != State::Background) return;
    if (delegate_) delegate_->applicationWillEnterForeground(*this);
    // Coming to the foreground ends at Inactive; becomeActive makes the last step.
    state_ = State::Inactive;
    post("UIApplicationWillEnterForegroundNotification");
}

void Application::becomeActive() {
    // From Background both steps run in order, with both delegate calls and both notifications.
    if (state_ == State::Background) enterForeground();
    if (state_ == State::Active) return;
    state_ = State::Active;
    if (delegate_) delegate_->applicationDidBecomeActive(*this);
    post("UIApplicationDidBecomeActiveNotification");
}

void Application::terminate() {
    if (delegate_) delegate_->applicationWillTerminate(*this);
    post("UIApplicationWillTerminateNotification");
}

void Application::receiveMemoryWarning() {
    if (delegate_) delegate_->applicationDidReceiveMemoryWarning(*this);
    post("UIApplicationDidReceiveMemoryWarningNotification");
}

bool Application::rotateTo(InterfaceOrientation o) {
    auto w = keyWindow();
    auto root = w ? w->rootViewController() : nullptr;
    if (!root || o == orientation_) return false;
    // supportedInterfaceOrientations() is a bit mask, so the new orientation's bit must be in it.
    if (!root->shouldAutorotate() || !(root->supportedInterfaceOrientations() & maskFor(o))) return false;
    InterfaceOrientation from = orientation_;
    // The controller hears of the turn while orientation_ still holds the old value; the later
    // call passes the old value because orientation_ has changed by then.
    root->willRotateToInterfaceOrientation(o, 0.3);
    orientation_ = o;
    root->didRotateFromInterfaceOrientation(from);
    return true;
}

bool Application::openURL(const std::string& url) {
    if (url.empty()) return false;
    opened_.push_back(url);
    return true;
}

bool Application::canOpenURL(const std::string& url) const {
    auto colon = url.find(':');
    if (colon == std::string::npos) return false;
    std::string scheme = url.substr(0, colon);
    if (scheme == "http" || scheme == "https") return true;
    return std::find(schemes_.begin(), schemes_.end(), scheme) != schemes_.end();
}

void Application::tap(Point p, int taps) {
    if (auto w = windowAt(p)) w->tap(w->convertPointFromView(p, nullptr), taps);
}

void Application::longPress(Point p, double seconds) {
    if (auto w = windowAt(p)) w->longPress(p, seconds);
}

void Application::drag(Point from, Point to, double seconds, int steps, bool hold) {
    // The window under the starting point gets the whole drag, even when it ends over another
    // window.
    if (auto w = windowAt(from)) w->drag(from, to, seconds, steps, hold);
}

void Application::resetForTesting() {
    AlertView::resetForTesting();
    ActionSheet::resetForTesting();
    NavigationItem::setSingleItemSetters({}, {});
    Keyboard::shared().resetForTesting();
    ViewAnimation::resetForTesting();
    // The fields are reset directly, with no delegate call and no notification.
    delegate_.reset();
    windows_.clear();
    key_.reset();
    state_ = State::Active;
    statusBarHidden_ = false;
    statusBarStyle_ = StatusBarStyle::Default;
    orientation_ = InterfaceOrientation::Portrait;
    networkActivity_ = false;
    idleTimerDisabled_ = false;
    badge_ = 0;
    opened_.clear();
    schemes_.clear();
}

}  // namespace platform::ui
