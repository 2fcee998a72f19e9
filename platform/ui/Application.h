#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/UITypes.h"

namespace platform::ui {

class Application;
class Window;

// The application delegate: owns the main window and hears about the application's lifecycle.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual std::shared_ptr<Window> window() const = 0;
    virtual void applicationWillResignActive(Application&) {}
    virtual void applicationDidEnterBackground(Application&) {}
    virtual void applicationWillEnterForeground(Application&) {}
    virtual void applicationDidBecomeActive(Application&) {}
    virtual void applicationWillTerminate(Application&) {}
    virtual void applicationDidReceiveMemoryWarning(Application&) {}
};

// The one application object: its delegate, its visible windows and the key window, its state
// (active, inactive, background) with the platform's lifecycle notifications, the status bar and
// orientation, and the routing of scripted touches to the front-most window.
class Application {
public:
    enum class State { Active, Inactive, Background };
    enum class StatusBarStyle { Default, LightContent };

    static Application& shared();

    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_; }

    std::shared_ptr<Window> keyWindow() const;
    // Visible windows, from the back to the front (by level, then by the order they were shown).
    std::vector<std::shared_ptr<Window>> windows() const;
    // The front-most visible window that takes a touch at the point, or none.
    std::shared_ptr<Window> windowAt(Point p) const;

    // --- lifecycle: each step calls the delegate first, then posts the platform's notification ---
    // Safe to read from any thread.
    State applicationState() const { return state_.load(); }
    void resignActive();         // "UIApplicationWillResignActiveNotification"
    void enterBackground();      // stops running animations, then "UIApplicationDidEnterBackgroundNotification"
    void enterForeground();      // "UIApplicationWillEnterForegroundNotification"
    void becomeActive();         // "UIApplicationDidBecomeActiveNotification"
    void terminate();            // "UIApplicationWillTerminateNotification"
    void receiveMemoryWarning(); // "UIApplicationDidReceiveMemoryWarningNotification"
    // The system starts the application in the background (to hand it background-transfer events):
    // the state is Background from the launch on, with no lifecycle step and no notification.
    void launchInBackground() { state_ = State::Background; }

    // --- status bar and orientation ---
    bool isStatusBarHidden() const { return statusBarHidden_; }
    // A change posts kStatusBarFrameChangedNotification, so that navigation bars move to the top of
    // the screen while the status bar is hidden and back below it when it shows.
    void setStatusBarHidden(bool hidden, bool animated = false);
    // The height the status bar takes at the top of the screen: 20 points, 0 while it is hidden.
    double statusBarHeight() const { return statusBarHidden_ ? 0 : 20; }
    static constexpr const char* kStatusBarFrameChangedNotification = "UIApplicationDidChangeStatusBarFrameNotification";
    StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
    void setStatusBarStyle(StatusBarStyle s) { statusBarStyle_ = s; }
    InterfaceOrientation statusBarOrientation() const { return orientation_; }
    void setStatusBarOrientation(InterfaceOrientation o, bool animated = false) { (void)animated; orientation_ = o; }
    // The device turned: when the key window's root controller agrees (it should autorotate and
    // supports the orientation), the interface turns and the controllers hear of it. Answers whether
    // the interface turned.
    bool rotateTo(InterfaceOrientation orientation);
    bool isNetworkActivityIndicatorVisible() const { return networkActivity_; }
    void setNetworkActivityIndicatorVisible(bool v) { networkActivity_ = v; }
    bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
    void setIdleTimerDisabled(bool d) { idleTimerDisabled_ = d; }
    long applicationIconBadgeNumber() const { return badge_; }
    void setApplicationIconBadgeNumber(long n) { badge_ = n; }

    // Addresses handed to the system to open, in order (the headless platform records them).
    bool openURL(const std::string& url);
    const std::vector<std::string>& openedURLs() const { return opened_; }
    // Schemes of installed applications that `canOpenURL` answers yes for.
    void setOpenableSchemes(std::vector<std::string> schemes) { schemes_ = std::move(schemes); }
    bool canOpenURL(const std::string& url) const;

    // --- scripted input on the front-most window under the point ---
    void tap(Point p, int taps = 1);
    void longPress(Point p, double seconds = 0.8);
    void drag(Point from, Point to, double seconds = 0.25, int steps = 10, bool holdBeforeLift = false);

    // --- used by windows ---
    void windowBecameVisible(const std::shared_ptr<Window>& w);
    void windowBecameHidden(const std::shared_ptr<Window>& w);
    void windowBecameKey(const std::shared_ptr<Window>& w);

    // Forgets windows, delegate, state and recorded addresses, and the other headless UI services'
    // state (alerts, keyboard, animations) (tests, between cases).
    void resetForTesting();

private:
    Application() = default;
    void post(const char* name);
    std::shared_ptr<ApplicationDelegate> delegate_;
    std::vector<std::weak_ptr<Window>> windows_;
    std::weak_ptr<Window> key_;
    std::atomic<State> state_{State::Active};
    bool statusBarHidden_ = false;
    StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
    InterfaceOrientation orientation_ = InterfaceOrientation::Portrait;
    bool networkActivity_ = false;
    bool idleTimerDisabled_ = false;
    long badge_ = 0;
    std::vector<std::string> opened_;
    std::vector<std::string> schemes_;
};

}  // namespace platform::ui
