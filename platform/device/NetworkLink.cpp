#include "platform/device/NetworkLink.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/device/StatusBar.h"

namespace platform {
namespace {

// The status bar's data network types of Wi-Fi and of mobile data (4G).
constexpr int kWifiType = 5;
constexpr int kMobileType = 3;

struct LinkState {
    std::atomic<int> kind{static_cast<int>(NetworkLink::Kind::WiFi)};
    std::mutex listenersMutex;
    std::map<std::uint64_t, std::shared_ptr<NetworkLink::Listener>> listeners;
    std::uint64_t nextListener = 1;
};
LinkState& linkState() {
    static LinkState s;
    return s;
}

}  // namespace

void NetworkLink::select(Kind kind) {
    auto& s = linkState();
    const bool wasConnected = isConnected();
    s.kind.store(static_cast<int>(kind));
    StatusBar::setNetworkType(kind == Kind::None ? 0 : kind == Kind::WiFi ? kWifiType : kMobileType);
    const bool connected = isConnected();
    if (connected == wasConnected) return;
    std::vector<std::shared_ptr<Listener>> listeners;
    {
        std::lock_guard lock(s.listenersMutex);
        for (const auto& [id, listener] : s.listeners) listeners.push_back(listener);
    }
    for (const auto& listener : listeners) (*listener)(connected);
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

std::uint64_t NetworkLink::addListener(Listener listener) {
    auto& s = linkState();
    std::lock_guard lock(s.listenersMutex);
    const std::uint64_t id = s.nextListener++;
    s.listeners.emplace(id, std::make_shared<Listener>(std::move(listener)));
    return id;
}

void NetworkLink::removeListener(std::uint64_t id) {
    auto& s = linkState();
    std::lock_guard lock(s.listenersMutex);
    s.listeners.erase(id);
}

}  // namespace platform
