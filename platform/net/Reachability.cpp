/*
 * Follows the status bar's network indicators and reports when the status they amount to changes.
 * The shared instance registers with the status bar as it is built; each call from there works out
 * the status again and compares it with the last one under the mutex. A change goes straight to
 * the listeners and, while the notifier is on, also to the main loop as a notification.
 */
#include "platform/net/Reachability.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "platform/device/StatusBar.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/NotificationCenter.h"

namespace platform::net {
namespace {
constexpr int kWifiType = 5;

int statusFromStatusBar() {
    int status = Reachability::kNotReachable;
    // Each pass overwrites the one before: types 3 then 5 end as Wi-Fi, and an empty list leaves
    // the status at not reachable.
    for (int type : StatusBar::dataNetworkIndicators()) status = Reachability::statusForNetworkType(type);
    return status;
}
}  // namespace

Reachability& Reachability::shared() {
    static Reachability reachability;
    return reachability;
}

Reachability::Reachability() : lastStatus_(statusFromStatusBar()) {
    StatusBar::addListener([this] { statusBarChanged(); });
}

int Reachability::statusForNetworkType(int type) {
    if (type == 0) return kNotReachable;
    return type == kWifiType ? kReachableViaWiFi : kReachableViaWWAN;
}

int Reachability::currentReachabilityStatus() const { return statusFromStatusBar(); }

void Reachability::startNotifier() {
    std::lock_guard lock(mutex_);
    notifying_ = true;
}

void Reachability::stopNotifier() {
    std::lock_guard lock(mutex_);
    notifying_ = false;
}

std::uint64_t Reachability::addListener(Listener listener) { return listeners_.add(std::move(listener)); }

void Reachability::removeListener(std::uint64_t id) { listeners_.remove(id); }

void Reachability::statusBarChanged() {
    const int status = statusFromStatusBar();
    bool notify = false;
    {
        std::lock_guard lock(mutex_);
        // A change of indicator within one status, such as type 1 to type 2, ends here
        // unannounced.
        if (status == lastStatus_) return;
        lastStatus_ = status;
        notify = notifying_;
    }
    // The mutex is released by now, so a listener may call `startNotifier` or `stopNotifier`
    // without deadlock.
    listeners_.notify(status);
    if (!notify) return;
    MainLoop::instance().post([status] {
        const nlohmann::json info = {{"status", status}};
        NotificationCenter::defaultCenter().post(kReachabilityChangedNotification, {}, &info);
    });
}

}  // namespace platform::net
