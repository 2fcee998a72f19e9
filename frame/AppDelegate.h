#pragma once
// The application delegate: the frame's one long-lived object. It owns the window, the navigation
// controller and the tab bar, and holds the values that arrive before the frame exists. Other
// parts reach it only through `currentAppDelegate()`. Its fields are read and written on the main
// thread, except the background-transfer completion handler, which has one owner at a time and may
// be handed over from any thread.
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "frame/AGViewDelegate.h"
#include "platform/sdk/PushSDK.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationEvents.h"

namespace platform::ui {
class NavigationController;
class Window;
}  // namespace platform::ui

class TabBarVC;
class LaunchImageVC;

class AppDelegate : public platform::ui::ApplicationDelegate,
                    public platform::ui::ApplicationEventDelegate,
                    public platform::PushSDKDelegate,
                    public std::enable_shared_from_this<AppDelegate> {
public:
    // Creates the look delegate of the sharing SDK's screens.
    AppDelegate();
    ~AppDelegate() override;

    // YES from the end of the launch until the application first enters the background.
    bool firstLoadApp = false;
    bool isFirstLoadApp() const { return firstLoadApp; }

    std::shared_ptr<platform::ui::Window> window() const override { return window_; }
    void setWindow(std::shared_ptr<platform::ui::Window> window) { window_ = std::move(window); }

    // The tab bar, and the navigation controller that wraps it; none until the frame is built.
    std::shared_ptr<TabBarVC> tabBarVC;
    std::shared_ptr<platform::ui::NavigationController> nav;
    // Handed to the sharing SDK as the look delegate of its screens.
    const std::shared_ptr<AGViewDelegate>& viewDelegate() const { return viewDelegate_; }
    // A comic id delivered before the frame existed; consumed once.
    std::string bigBookId;
    // A tab index delivered by a link before the frame existed ("1" or "2").
    std::string tabBarIndexString;
    // The launch screen while it is the window's root.
    std::shared_ptr<LaunchImageVC> launchImageVC;

    // The completion handler the platform hands over with background-transfer events. Setting it
    // replaces (and drops) an earlier one; taking it answers the handler and clears the field in
    // one step, so exactly one taker gets it. Safe from any thread.
    void setBackgroundURLSessionCompletionHander(std::function<void()> handler);
    std::function<void()> takeBackgroundURLSessionCompletionHander();
    bool hasBackgroundURLSessionCompletionHander() const;

private:
    std::shared_ptr<platform::ui::Window> window_;
    std::shared_ptr<AGViewDelegate> viewDelegate_;
    mutable std::mutex handlerMutex_;
    std::function<void()> backgroundURLSessionCompletionHander_;
};

// The running application's delegate, or none when the application's delegate is not one.
std::shared_ptr<AppDelegate> currentAppDelegate();
