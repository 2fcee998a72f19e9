#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// The status bar's data-network indicators, in the order the bar shows them. Each indicator carries
// a data network type: 0 none, 1 2G, 2 3G, 3 4G, 5 Wi-Fi (other values may appear). An empty list
// means the bar shows no data-network indicator at all. The default is one Wi-Fi indicator.
class StatusBar {
public:
    static std::vector<int> dataNetworkIndicators();
    static void setDataNetworkIndicators(std::vector<int> types);
    // Shortcut: one indicator of the given type, or none for 0 (no network).
    static void setNetworkType(int type);
    static void reset();

    // Listeners hear every change of the indicators, on the thread that made it, after it is made.
    // A listener must not add or remove listeners.
    using Listener = std::function<void()>;
    static std::uint64_t addListener(Listener listener);
    static void removeListener(std::uint64_t id);
};

}  // namespace platform
