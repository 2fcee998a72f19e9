/*
 * Defines the optional second interface of an application delegate and the static functions that
 * send events to it. A delegate class inherits ApplicationEventDelegate next to
 * ApplicationDelegate and overrides the events it cares about; the defaults answer for the rest. A
 * sender finds the delegate through eventDelegate() at the time of each call, so a delegate set
 * later receives the events from then on.
 */
#pragma once
// The application's events beyond the lifecycle steps of Application: the launch, links handed in
// by other applications, Home-screen shortcuts, continued user activities (Spotlight), remote and
// local notifications, and background-transfer events after a relaunch. The program entry and
// tests send them; each goes to the application's delegate when it implements
// ApplicationEventDelegate, and answers what the delegate answered (false without one).
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/ApplicationShortcutItem.h"
#include "platform/ui/LocalNotificationCenter.h"

namespace platform::ui {

// A forward declaration is enough, since Application is used here just by reference.
class Application;

// A continued activity: its type and user information.
struct UserActivity {
    std::string activityType;
    // Starts as an empty object, so a receiver can look up keys even when the sender gave no
    // information.
    Value userInfo = Value::object();
};

// Every event has a default body, so adding an override is enough to take part in one event. The
// defaults that return bool answer "not handled", except for the launch, which succeeds.
class ApplicationEventDelegate {
public:
    // Virtual, so that deleting a delegate through this interface destroys the whole object.
    virtual ~ApplicationEventDelegate() = default;
    virtual bool applicationDidFinishLaunchingWithOptions(Application&, const Value& launchOptions) {
        (void)launchOptions;
        // A delegate that does not override the launch lets it succeed; returning false makes
        // ApplicationEvents::launch answer false.
        return true;
    }
    virtual bool applicationOpenURL(Application&, const std::string& url, const std::string& sourceApplication,
                                    const Value& annotation) {
        (void)url; (void)sourceApplication; (void)annotation;
        return false;
    }
    // Falls back to the older form of the event with an empty source application and a default
    // Value as annotation. The options are dropped on that path, so a delegate that needs them
    // must override this method.
    virtual bool applicationOpenURLOptions(Application& app, const std::string& url, const Value& options) {
        (void)options;
        return applicationOpenURL(app, url, {}, Value());
    }
    // Stands apart from the two methods above: neither falls back to this one, and this one does
    // not call them.
    virtual bool applicationHandleOpenURL(Application&, const std::string& url) {
        (void)url;
        return false;
    }
    virtual bool applicationContinueUserActivity(Application&, const UserActivity& activity) {
        (void)activity;
        return false;
    }
    virtual void applicationPerformActionForShortcutItem(Application&, const ApplicationShortcutItem& item,
                                                         std::function<void(bool)> completionHandler) {
        (void)item;
        // Reports false at once, so the sender learns that the shortcut was not handled. The check
        // matters because the sender's handler is empty by default, and calling an empty
        // std::function throws.
        if (completionHandler) completionHandler(false);
    }
    virtual void applicationDidRegisterForRemoteNotificationsWithDeviceToken(Application&, const std::string& token) {
        (void)token;
    }
    virtual void applicationDidFailToRegisterForRemoteNotificationsWithError(Application&, const std::string& error) {
        (void)error;
    }
    virtual void applicationDidReceiveRemoteNotification(Application&, const Value& userInfo) { (void)userInfo; }
    virtual void applicationDidReceiveLocalNotification(Application&, const LocalNotification& notification) {
        (void)notification;
    }
    virtual void applicationDidRegisterUserNotificationSettings(Application&, int types) { (void)types; }
    // An override takes over the completion handler and decides when to call it; the default
    // leaves it uncalled.
    virtual void applicationHandleEventsForBackgroundURLSession(Application&, const std::string& identifier,
                                                                std::function<void()> completionHandler) {
        (void)identifier;
        (void)completionHandler;
    }
};

// Has static functions and no data, so there is no instance to create or reset; the delegate
// itself lives in Application.
class ApplicationEvents {
public:
    // The default is an empty object rather than a default Value, so the delegate can search the
    // options by key.
    static bool launch(const Value& launchOptions = Value::object());
    static bool openURL(const std::string& url, const std::string& sourceApplication = {},
                        const Value& annotation = Value());
    static bool openURLWithOptions(const std::string& url, const Value& options = Value::object());
    static bool handleOpenURL(const std::string& url);
    static bool continueUserActivity(const UserActivity& activity);
    // The handler may be left out, so an override should test it before calling.
    static void performActionForShortcutItem(const ApplicationShortcutItem& item,
                                             std::function<void(bool)> completionHandler = {});
    static void registeredForRemoteNotifications(const std::string& deviceToken);
    static void failedToRegisterForRemoteNotifications(const std::string& error);
    static void receiveRemoteNotification(const Value& userInfo);
    static void receiveLocalNotification(const LocalNotification& notification);
    static void registeredUserNotificationSettings(int types);
    static void handleEventsForBackgroundURLSession(const std::string& identifier, std::function<void()> completionHandler);

    // The delegate, when it implements the events.
    static std::shared_ptr<ApplicationEventDelegate> eventDelegate();
};

}  // namespace platform::ui
