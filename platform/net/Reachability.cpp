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

std::uint64_t Reachability::addListener(Listener listener) {
    std::lock_guard lock(mutex_);
    const std::uint64_t id = nextListener_++;
    listeners_.emplace(id, std::make_shared<Listener>(std::move(listener)));
    return id;
}

void Reachability::removeListener(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    listeners_.erase(id);
}

void Reachability::statusBarChanged() {
    const int status = statusFromStatusBar();
    std::vector<std::shared_ptr<Listener>> listeners;
    bool notify = false;
    {
        std::lock_guard lock(mutex_);
        if (status == lastStatus_) return;
        lastStatus_ = status;
        notify = notifying_;
        for (const auto& [id, listener] : listeners_) listeners.push_back(listener);
    }
    for (const auto& listener : listeners) (*listener)(status);
    if (!notify) return;
    MainLoop::instance().post([status] {
        const nlohmann::json info = {{"status", status}};
        NotificationCenter::defaultCenter().post(kReachabilityChangedNotification, {}, &info);
    });
}

}  // namespace platform::net
