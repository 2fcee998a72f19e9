/*
 * Keeps one process-wide schedule of local notifications, with the registered types and the remote
 * flag beside it, behind static functions. Scheduling stamps an identifier and appends; cancelling
 * looks that identifier up; `fireDueNotifications` compares fire dates with the clock when it is
 * called, so nothing falls due by itself.
 */
#include "platform/ui/LocalNotificationCenter.h"

#include <algorithm>

#include "platform/runtime/Clock.h"
#include "platform/ui/Application.h"

namespace platform::ui {
namespace {

struct CenterState {
    std::vector<LocalNotification> scheduled;
    std::uint64_t nextId = 1;
    int types = 0;
    bool remote = false;
};

CenterState& state() {
    static CenterState s;
    return s;
}

}  // namespace

// Overwrites whatever identifier came in. The argument is a copy, so the caller's own object keeps
// its old number, and cancelling needs one taken from `scheduledLocalNotifications`.
void LocalNotificationCenter::scheduleLocalNotification(LocalNotification notification) {
    auto& s = state();
    notification.identifier = s.nextId++;
    s.scheduled.push_back(std::move(notification));
}

std::vector<LocalNotification> LocalNotificationCenter::scheduledLocalNotifications() { return state().scheduled; }

bool LocalNotificationCenter::cancelLocalNotification(const LocalNotification& notification) {
    auto& list = state().scheduled;
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const LocalNotification& n) { return n.identifier == notification.identifier; });
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

void LocalNotificationCenter::cancelAllLocalNotifications() { state().scheduled.clear(); }

std::vector<LocalNotification> LocalNotificationCenter::fireDueNotifications() {
    auto& list = state().scheduled;
    auto now = Clock::now();
    std::vector<LocalNotification> due;
    for (auto it = list.begin(); it != list.end();) {
        if (it->fireDate <= now) {
            due.push_back(std::move(*it));
            it = list.erase(it);
        } else {
            ++it;
        }
    }
    // Badges are set in schedule order, so the last due one wins: due badges 3 then 1 leave 1.
    for (const auto& n : due) Application::shared().setApplicationIconBadgeNumber(n.applicationIconBadgeNumber);
    return due;
}

void LocalNotificationCenter::registerUserNotificationSettings(int types) { state().types = types; }

int LocalNotificationCenter::registeredNotificationTypes() { return state().types; }

void LocalNotificationCenter::registerForRemoteNotifications() { state().remote = true; }

bool LocalNotificationCenter::isRegisteredForRemoteNotifications() { return state().remote; }

// `nextId` keeps counting, so identifiers from before a reset match nothing scheduled after it.
void LocalNotificationCenter::resetForTesting() {
    auto& s = state();
    s.scheduled.clear();
    s.types = 0;
    s.remote = false;
}

}  // namespace platform::ui
