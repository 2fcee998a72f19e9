/*
 * Passes application events to the delegate held by Application. Each sender asks eventDelegate()
 * for the delegate under its second interface and, when there is one, calls the matching method
 * with the shared Application as first argument. Nothing is stored here and the lifecycle state
 * does not change, so launch() does not make the application active.
 */
#include "platform/ui/ApplicationEvents.h"

#include "platform/ui/Application.h"

namespace platform::ui {

std::shared_ptr<ApplicationEventDelegate> ApplicationEvents::eventDelegate() {
    // The two delegate interfaces are unrelated types, so the cast succeeds just for an object
    // that inherits both. It gives null for another delegate or for none. The returned pointer
    // shares ownership, which keeps the delegate alive during the call even if the application's
    // delegate is replaced meanwhile.
    return std::dynamic_pointer_cast<ApplicationEventDelegate>(Application::shared().delegate());
}

bool ApplicationEvents::launch(const Value& launchOptions) {
    auto d = eventDelegate();
    // The null check short-circuits, so false can mean either no event delegate or a delegate that
    // refused.
    return d && d->applicationDidFinishLaunchingWithOptions(Application::shared(), launchOptions);
}

// This is a link coming in; Application::openURL records links going out.
bool ApplicationEvents::openURL(const std::string& url, const std::string& sourceApplication, const Value& annotation) {
    auto d = eventDelegate();
    return d && d->applicationOpenURL(Application::shared(), url, sourceApplication, annotation);
}

bool ApplicationEvents::openURLWithOptions(const std::string& url, const Value& options) {
    auto d = eventDelegate();
    // A delegate that overrides just applicationOpenURL is still reached, through the default of
    // the options method.
    return d && d->applicationOpenURLOptions(Application::shared(), url, options);
}

bool ApplicationEvents::handleOpenURL(const std::string& url) {
    auto d = eventDelegate();
    return d && d->applicationHandleOpenURL(Application::shared(), url);
}

bool ApplicationEvents::continueUserActivity(const UserActivity& activity) {
    auto d = eventDelegate();
    return d && d->applicationContinueUserActivity(Application::shared(), activity);
}

void ApplicationEvents::performActionForShortcutItem(const ApplicationShortcutItem& item,
                                                     std::function<void(bool)> completionHandler) {
    // The handler is moved into the delegate call; without an event delegate it is not called.
    if (auto d = eventDelegate()) d->applicationPerformActionForShortcutItem(Application::shared(), item, std::move(completionHandler));
}

void ApplicationEvents::registeredForRemoteNotifications(const std::string& deviceToken) {
    if (auto d = eventDelegate()) d->applicationDidRegisterForRemoteNotificationsWithDeviceToken(Application::shared(), deviceToken);
}

void ApplicationEvents::failedToRegisterForRemoteNotifications(const std::string& error) {
    if (auto d = eventDelegate()) d->applicationDidFailToRegisterForRemoteNotificationsWithError(Application::shared(), error);
}

void ApplicationEvents::receiveRemoteNotification(const Value& userInfo) {
    if (auto d = eventDelegate()) d->applicationDidReceiveRemoteNotification(Application::shared(), userInfo);
}

void ApplicationEvents::receiveLocalNotification(const LocalNotification& notification) {
    if (auto d = eventDelegate()) d->applicationDidReceiveLocalNotification(Application::shared(), notification);
}

void ApplicationEvents::registeredUserNotificationSettings(int types) {
    if (auto d = eventDelegate()) d->applicationDidRegisterUserNotificationSettings(Application::shared(), types);
}

void ApplicationEvents::handleEventsForBackgroundURLSession(const std::string& identifier,
                                                            std::function<void()> completionHandler) {
    if (auto d = eventDelegate())
        d->applicationHandleEventsForBackgroundURLSession(Application::shared(), identifier, std::move(completionHandler));
}

}  // namespace platform::ui
