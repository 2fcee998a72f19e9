#pragma once
// The reachability monitor: whether the device has a network, and of which kind, read from the
// status bar's data-network indicators (the last one decides, as the bar shows it).
#include <cstdint>
#include <functional>
#include <mutex>

#include "platform/foundation/ListenerList.h"

namespace platform::net {

class Reachability {
public:
    // Status values.
    static constexpr int kNotReachable = 0;
    static constexpr int kReachableViaWWAN = 1;  // mobile data
    static constexpr int kReachableViaWiFi = 2;
    // Posted on the main loop (no object; user information {"status": n}) whenever the status
    // changes, once `startNotifier` has run.
    static constexpr const char* kReachabilityChangedNotification = "kReachabilityChangedNotification";

    static Reachability& shared();

    // The status now: 0 none, 1 mobile data, 2 Wi-Fi.
    int currentReachabilityStatus() const;
    // The status a data network type of the status bar stands for: 0 none, 5 Wi-Fi, any other
    // type (1 2G, 2 3G, 3 4G, ...) mobile data.
    static int statusForNetworkType(int type);

    void startNotifier();
    void stopNotifier();

    // Listeners hear the new status on the thread that changed it, at once (also while the main
    // loop is stopped); for the platform's own services. Removing a listener waits for nothing.
    using Listener = std::function<void(int status)>;
    std::uint64_t addListener(Listener listener);
    void removeListener(std::uint64_t id);

    Reachability(const Reachability&) = delete;
    Reachability& operator=(const Reachability&) = delete;

private:
    Reachability();
    void statusBarChanged();

    mutable std::mutex mutex_;
    int lastStatus_ = 0;
    bool notifying_ = false;
    ListenerList<int> listeners_;
};

}  // namespace platform::net
