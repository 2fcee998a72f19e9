#include "platform/device/StatusBar.h"

#include <mutex>

namespace platform {
namespace {
constexpr int kWifi = 5;

struct StatusBarState {
    std::mutex mutex;
    std::vector<int> indicators{kWifi};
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
    std::lock_guard lock(s.mutex);
    s.indicators = std::move(types);
}

void StatusBar::setNetworkType(int type) {
    if (type == 0) setDataNetworkIndicators({});
    else setDataNetworkIndicators({type});
}

void StatusBar::reset() { setDataNetworkIndicators({kWifi}); }

}  // namespace platform
