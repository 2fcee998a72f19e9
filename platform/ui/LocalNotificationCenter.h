#pragma once
// Local notifications the application schedules with the system, the notification types it
// registered for, and its registration for remote notifications. The headless system keeps the
// scheduled notifications in memory, in the order they were scheduled; a notification falls due
// when `fireDueNotifications` finds its fire date reached, and then sets the application's badge.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace platform::ui {

struct LocalNotification {
    std::chrono::system_clock::time_point fireDate;
    std::string timeZone;  // empty: the fire date is absolute
    std::string alertBody;
    std::string alertAction;
    std::string soundName;  // "default" for the default sound
    long applicationIconBadgeNumber = 0;
    Value userInfo = Value::object();
    std::uint64_t identifier = 0;  // given when scheduled
};

class LocalNotificationCenter {
public:
    static constexpr const char* kDefaultSoundName = "default";
    // Notification types: badge 1, sound 2, alert 4.
    static constexpr int kTypeBadge = 1;
    static constexpr int kTypeSound = 2;
    static constexpr int kTypeAlert = 4;

    static void scheduleLocalNotification(LocalNotification notification);
    static std::vector<LocalNotification> scheduledLocalNotifications();
    // Cancels the scheduled notification with the same identifier; false when none is scheduled.
    static bool cancelLocalNotification(const LocalNotification& notification);
    static void cancelAllLocalNotifications();
    // Delivers every notification whose fire date is reached: removed from the schedule, its badge
    // number becomes the application's. Answers the delivered ones.
    static std::vector<LocalNotification> fireDueNotifications();

    static void registerUserNotificationSettings(int types);
    static int registeredNotificationTypes();
    static void registerForRemoteNotifications();
    static bool isRegisteredForRemoteNotifications();

    static void resetForTesting();
};

}  // namespace platform::ui
