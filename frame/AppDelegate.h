#pragma once
// The application delegate: the frame's one long-lived object. It owns the window, the navigation
// controller and the tab bar, and holds the values that arrive before the frame exists. Other
// parts reach it only through `currentAppDelegate()`. Its fields are read and written on the main
// thread, except the background-transfer completion handler, which has one owner at a time and may
// be handed over from any thread.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>
#include <string>

#include "frame/AGViewDelegate.h"
#include "platform/foundation/Value.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/sdk/PushSDK.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationEvents.h"

namespace platform::ui {
class NavigationController;
class Window;
}  // namespace platform::ui

class AdvertiseItem;
class TabBarVC;
class LaunchImageVC;


class AppDelegate : public platform::ui::ApplicationDelegate,
                    public platform::ui::ApplicationEventDelegate,
                    public platform::PushSDKDelegate,
                    public platform::ui::AlertViewDelegate,
                    public platform::ui::NavigationControllerDelegate,
                    public platform::ui::GestureRecognizerDelegate,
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

    // --- start-up (AppDelegateStartup.cpp) ---
    static constexpr long kWifiAlertTag = 6001;
    static constexpr long kScoreAlertTag = 8001;
    static constexpr const char* kHotComicsTop20Key = "kHotComicsTop20Key";
    static constexpr const char* kFinishDownloadNotification = "kFinishDownloadNotification";
    // The keys written on the first launch of each build version, with their values, in order.
    static const std::vector<std::pair<const char*, bool>>& defaultSettings();

    // The program entry's first step, before the application runs: starts the performance-monitoring
    // agent with the deployment's key (ServiceKeys.plist, "performanceAgent" / "appKey"). Starting
    // again later changes nothing.
    static void startPerformanceAgent();
    // The key of the window's layer under which the launch screen's fade to the frame is added.
    static constexpr const char* kFadeTransitionKey = "FadeTransition";

    bool applicationDidFinishLaunchingWithOptions(platform::ui::Application&, const platform::Value& launchOptions) override;
    void initializePlat();
    void setUMengSDK();
    // What runs once when the launch screen ends: the frame, help or rating, prefetch, update check,
    // review-mode sign-in, logger and crash handler.
    void launchCompleted(std::shared_ptr<AdvertiseItem> item);
    void initControllersWithAdItem(const std::shared_ptr<AdvertiseItem>& item);
    void runApplicationDidFinishedLaunch();
    void tryInitSetting();
    void getHotBook();
    // Keeps the comic ids of a hot-list reply under "kHotComicsTop20Key"; a reply without a
    // "comicsList" array keeps the previous entry. Answers whether it stored.
    [[nodiscard]] static bool storeHotComics(const platform::Value& result);
    void startUpdateComicsInfo();
    void reloadDownloadTasks();
    void showFinishDownloadToast(const std::string& text);
    void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int buttonIndex) override;
    // The navigation controller's back swipe begins only above the tab bar.
    bool gestureRecognizerShouldBegin(platform::ui::GestureRecognizer& recognizer) override;
    // The starting tab: the pending index when it is 0 to 3, else 1.
    static int startingTabIndex(const std::string& tabBarIndexString);
    // Keeps the current terminate handler as the previous one and installs the crash handler.
    static void installUncaughtExceptionHandler();
    // --- help pages and rating prompt (AppDelegateHelp.cpp) ---
    void initHelpView();
    static std::optional<std::string> placeHolderImageName();

    // --- links, shortcuts and Spotlight (AppDelegateLinks.cpp) ---
    // The source markers an own link ends with, compared exactly.
    static const std::vector<std::string>& linkSourceMarkers();
    // The key and value pairs of an own link; none when the text ends with no marker.
    static std::optional<std::vector<std::pair<std::string, std::string>>> ownLinkPairs(const std::string& url);
    bool applicationOpenURL(platform::ui::Application&, const std::string& url, const std::string& sourceApplication,
                            const platform::Value& annotation) override;
    bool applicationHandleOpenURL(platform::ui::Application&, const std::string& url) override;
    bool applicationContinueUserActivity(platform::ui::Application&, const platform::ui::UserActivity& activity) override;
    void applicationPerformActionForShortcutItem(platform::ui::Application&, const platform::ui::ApplicationShortcutItem& item,
                                                 std::function<void(bool)> completionHandler) override;
    // Back to the tab bar (without animation), then the tab.
    void tabBarVCSwitchToIndex(int index);
    // Opens the comic now when the frame exists, else keeps it for the frame.
    void openComicFromOutside(const std::string& bookId);

    // --- lifecycle and notifications (AppDelegateLifecycle.cpp) ---
    static constexpr long long kReminderId = 101100;
    static constexpr double kReminderSeconds = 259200.0;  // three days
    static constexpr const char* kReminderText = "天空一声巨响，大批新漫画闪亮登场！日韩欧美中全有，来看看呗~";
    void applicationWillResignActive(platform::ui::Application&) override;
    void applicationDidEnterBackground(platform::ui::Application&) override;
    void applicationDidBecomeActive(platform::ui::Application&) override;
    void applicationWillTerminate(platform::ui::Application&) override;
    void applicationDidReceiveMemoryWarning(platform::ui::Application&) override;
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(platform::ui::Application&,
                                                                     const std::string& token) override;
    void applicationDidReceiveRemoteNotification(platform::ui::Application&, const platform::Value& userInfo) override;
    void applicationHandleEventsForBackgroundURLSession(platform::ui::Application&, const std::string& identifier,
                                                        std::function<void()> completionHandler) override;
    // Cancels the first scheduled three-day reminder.
    void deleteLocalNotification();
    // With collected comics: off the general topics; with none: on them.
    void mipushSubscribeOrUnSubscribe();

private:
    std::unique_ptr<platform::NotificationCenter::Token> finishDownloadObserver_;
    bool launchCompletedRan_ = false;

    std::shared_ptr<platform::ui::Window> window_;
    std::shared_ptr<AGViewDelegate> viewDelegate_;
    mutable std::mutex handlerMutex_;
    std::function<void()> backgroundURLSessionCompletionHander_;
};

// The running application's delegate, or none when the application's delegate is not one.
std::shared_ptr<AppDelegate> currentAppDelegate();

// The crash handler: writes the crash record, then hands over to the handler that was installed
// before it.
void uncaughtExceptionHandler();
