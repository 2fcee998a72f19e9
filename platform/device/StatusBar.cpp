#include "platform/device/StatusBar.h"

#include <map>
#include <memory>
#include <mutex>

namespace platform {
namespace {
constexpr int kWifi = 5;

struct StatusBarState {
    std::mutex mutex;
    std::vector<int> indicators{kWifi};
    std::mutex listenersMutex;
    std::map<std::uint64_t, std::shared_ptr<StatusBar::Listener>> listeners;
    std::uint64_t nextListener = 1;
};
StatusBarState& state() {
    static StatusBarState s;
    return s;
}
}  // namespace

std::vector<int> StatusBar::dataNetworkIndicators() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.indicators;
}

void StatusBar::setDataNetworkIndicators(std::vector<int> types) {
    auto& s = state();
    {
        std::lock_guard lock(s.mutex);
        if (s.indicators == types) return;
        s.indicators = std::move(types);
    }
    std::vector<std::shared_ptr<Listener>> listeners;
    {
        std::lock_guard lock(s.listenersMutex);
        for (const auto& [id, listener] : s.listeners) listeners.push_back(listener);
    }
    for (const auto& listener : listeners) (*listener)();
}

std::uint64_t StatusBar::addListener(Listener listener) {
    auto& s = state();
    std::lock_guard lock(s.listenersMutex);
    const std::uint64_t id = s.nextListener++;
    s.listeners.emplace(id, std::make_shared<Listener>(std::move(listener)));
    return id;
}

void StatusBar::removeListener(std::uint64_t id) {
    auto& s = state();
    std::lock_guard lock(s.listenersMutex);
    s.listeners.erase(id);
}

void StatusBar::setNetworkType(int type) {
    if (type == 0) setDataNetworkIndicators({});
    else setDataNetworkIndicators({type});
}

void StatusBar::reset() { setDataNetworkIndicators({kWifi}); }

}  // namespace platform
