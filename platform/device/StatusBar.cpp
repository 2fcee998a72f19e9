/*
 * Holds the indicator list in one process-wide state, where every change ends in
 * setDataNetworkIndicators: it replaces the list under the mutex and tells the listeners only if
 * the list differs. Listeners get no value, so one that needs the list reads it back.
 */
#include "platform/device/StatusBar.h"

#include <mutex>

#include "platform/foundation/ListenerList.h"

namespace platform {
namespace {
constexpr int kWifi = 5;

struct StatusBarState {
    std::mutex mutex;
    std::vector<int> indicators{kWifi};
    ListenerList<> listeners;
};
StatusBarState& statusBarState() {
    static StatusBarState s;
    return s;
}
}  // namespace

std::vector<int> StatusBar::dataNetworkIndicators() {
    auto& s = statusBarState();
    std::lock_guard lock(s.mutex);
    return s.indicators;
}

void StatusBar::setDataNetworkIndicators(std::vector<int> types) {
    auto& s = statusBarState();
    {
        std::lock_guard lock(s.mutex);
        if (s.indicators == types) return;
        s.indicators = std::move(types);
    }
    // Called with the mutex released: a listener that reads the indicators would otherwise lock it
    // twice on one thread.
    s.listeners.notify();
}

std::uint64_t StatusBar::addListener(Listener listener) { return statusBarState().listeners.add(std::move(listener)); }

void StatusBar::removeListener(std::uint64_t id) { statusBarState().listeners.remove(id); }

void StatusBar::setNetworkType(int type) {
    if (type == 0) setDataNetworkIndicators({});
    else setDataNetworkIndicators({type});
}

void StatusBar::reset() { setDataNetworkIndicators({kWifi}); }

}  // namespace platform
