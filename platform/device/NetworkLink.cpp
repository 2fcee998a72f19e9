/*
 * Holds one process-wide link kind and derives the rest from it: any kind but None counts as
 * connected. A change goes through select, which stores the kind, sets the status bar's indicator
 * to match and then tells the listeners; reset takes the same path back to Wi-Fi.
 */
#include "platform/device/NetworkLink.h"

#include <atomic>

#include "platform/device/StatusBar.h"
#include "platform/foundation/ListenerList.h"

namespace platform {
namespace {

// The status bar's data network types of Wi-Fi and of mobile data (4G).
constexpr int kWifiType = 5;
constexpr int kMobileType = 3;

struct LinkState {
    std::atomic<int> kind{static_cast<int>(NetworkLink::Kind::WiFi)};
    ListenerList<bool> listeners;
};
LinkState& linkState() {
    static LinkState s;
    return s;
}

}  // namespace

void NetworkLink::select(Kind kind) {
    auto& s = linkState();
    // Read before the store below, as isConnected looks at the stored kind.
    const bool wasConnected = isConnected();
    s.kind.store(static_cast<int>(kind));
    StatusBar::setNetworkType(kind == Kind::None ? 0 : kind == Kind::WiFi ? kWifiType : kMobileType);
    const bool connected = isConnected();
    // WiFi to Mobile stays connected, so these listeners hear nothing; Mobile to None passes them
    // false. They run last and find both the kind and the indicator already set.
    if (connected != wasConnected) s.listeners.notify(connected);
}

NetworkLink::Kind NetworkLink::current() { return static_cast<Kind>(linkState().kind.load()); }

bool NetworkLink::isConnected() { return current() != Kind::None; }

std::optional<NetworkLink::Kind> NetworkLink::kindNamed(const std::string& name) {
    for (Kind kind : {Kind::None, Kind::WiFi, Kind::Mobile}) {
        if (name == nameOf(kind)) return kind;
    }
    return std::nullopt;
}

const char* NetworkLink::nameOf(Kind kind) {
    switch (kind) {
    case Kind::None: return "none";
    case Kind::WiFi: return "wifi";
    case Kind::Mobile: return "mobile";
    }
    return "none";
}

void NetworkLink::reset() {
    if (current() != Kind::WiFi) select(Kind::WiFi);
}

std::uint64_t NetworkLink::addListener(Listener listener) { return linkState().listeners.add(std::move(listener)); }

void NetworkLink::removeListener(std::uint64_t id) { linkState().listeners.remove(id); }

}  // namespace platform
