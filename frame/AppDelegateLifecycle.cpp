// The application delegate's reactions to the lifecycle, the three-day reminder, push events and
// background-transfer events.
#include <chrono>

#include "core/log/LoggerManager.h"
#include "core/store/DBOperator_bigbook_info.h"
#include "core/util/RoundCornerImageView.h"
#include "core/util/ValuePath.h"
#include "frame/AppDelegate.h"
#include "frame/LaunchImageVC.h"
#include "frame/StartupServices.h"
#include "frame/WidgetData.h"
#include "platform/net/ImageDownloader.h"
#include "platform/runtime/Clock.h"
#include "platform/sdk/PushSDK.h"
#include "platform/ui/LocalNotificationCenter.h"

namespace ui = platform::ui;

void AppDelegate::applicationWillResignActive(ui::Application&) {
    auto downloads = StartupServices::downloads();
    downloads->tryExecuteUrlsTaskWhenInterBackground();
    downloads->tryExecuteTaskWhenInterBackground();
}

void AppDelegate::applicationDidEnterBackground(ui::Application&) {
    // While this flag is true, `applicationDidBecomeActive` leaves the launch screen's feedback
    // block alone; clearing it lets the next return to the foreground run it.
    firstLoadApp = false;
    LoggerManager::getUserLogConfig();
    mipushSubscribeOrUnSubscribe();
    // Must come before the new reminder is scheduled: it restarts the three days from this moment
    // and keeps the old reminder out of the badge count below.
    deleteLocalNotification();

    ui::LocalNotification reminder;
    // The cast is needed because a duration in fractional seconds does not convert implicitly to
    // the system clock's whole ticks.
    reminder.fireDate = platform::Clock::now() +
                        std::chrono::duration_cast<std::chrono::system_clock::duration>(
                            std::chrono::duration<double>(kReminderSeconds));
    reminder.timeZone = "default";
    reminder.alertBody = kReminderText;
    reminder.alertAction = kReminderText;  // no translation of the sentence exists
    reminder.soundName = ui::LocalNotificationCenter::kDefaultSoundName;
    // The new reminder is not scheduled yet, hence the one added: with two other notifications
    // waiting the badge becomes 3, with none 1.
    reminder.applicationIconBadgeNumber =
        static_cast<long>(ui::LocalNotificationCenter::scheduledLocalNotifications().size()) + 1;
    // `deleteLocalNotification` recognises the reminder by this entry alone; without it old
    // reminders would pile up, one for each move to the background.
    reminder.userInfo = platform::Value{{"localNotification", kReminderId}};
    ui::LocalNotificationCenter::scheduleLocalNotification(std::move(reminder));

    // Read only by the Home-screen widget, which shows the entries written before when these are
    // not kept.
    (void)WidgetData::writeWidgetData();
}

void AppDelegate::applicationDidBecomeActive(ui::Application& app) {
    // A user who returns within the three days never sees the reminder; the next move to the
    // background schedules a fresh one.
    deleteLocalNotification();
    app.setApplicationIconBadgeNumber(0);
    if (!isFirstLoadApp() && launchImageVC) launchImageVC->performFeedBackBlockIfNecessary();
}

void AppDelegate::applicationWillTerminate(ui::Application&) { mipushSubscribeOrUnSubscribe(); }

void AppDelegate::applicationDidReceiveMemoryWarning(ui::Application&) {
    platform::net::ImageDownloader::shared().cache().clearMemory();
    RoundCornerImageView::clearMemoryCache();
}

void AppDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken(ui::Application&,
                                                                              const std::string& token) {
    platform::PushSDK::bindDeviceToken(token);
}

void AppDelegate::applicationDidReceiveRemoteNotification(ui::Application&, const platform::Value&) {
    platform::PushSDK::openAppNotify("receiveRemoteNotification");
}

void AppDelegate::applicationHandleEventsForBackgroundURLSession(ui::Application&, const std::string&,
                                                                 std::function<void()> completionHandler) {
    // Stored before the session reconnects, so that the handler is already in place when the
    // session's events arrive. If the application's delegate is of another type, the handler is
    // not kept, but the session still reconnects.
    if (auto current = currentAppDelegate()) current->setBackgroundURLSessionCompletionHander(std::move(completionHandler));
    StartupServices::downloads()->reconnectBackgroundSession();
}

void AppDelegate::deleteLocalNotification() {
    for (const auto& scheduled : ui::LocalNotificationCenter::scheduledLocalNotifications()) {
        if (longValue(scheduled.userInfo, "localNotification") == kReminderId) {
            ui::LocalNotificationCenter::cancelLocalNotification(scheduled);
            // One match is enough, as each scheduling is preceded by a cancel. Returning here also
            // avoids walking on through the list after the cancel.
            return;
        }
    }
}

void AppDelegate::mipushSubscribeOrUnSubscribe() {
    // Read anew at each move to the background and at termination, so the topics follow the
    // collection as it stands then. A single collected comic is enough to leave both topics.
    const bool anyCollected = !DBOperator_bigbook_info::getCollectedBigBooks(false).empty();
    for (const char* topic : {"systemNotice", "pgcpanrfqx144"}) {
        if (anyCollected) platform::PushSDK::unsubscribe(topic);
        else platform::PushSDK::subscribe(topic);
    }
}
