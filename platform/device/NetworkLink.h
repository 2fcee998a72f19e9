#pragma once
// The device's connection to a network: none, Wi-Fi or mobile data. Choosing one sets the status
// bar's data-network indicator (which reachability reads) and, for none, cuts the link: every HTTP
// transfer then fails at once, as on a phone without a network. Connected by Wi-Fi at start.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace platform {

class NetworkLink {
public:
    enum class Kind { None, WiFi, Mobile };

    // Sets the status bar's indicator (none, Wi-Fi, 4G) and whether transfers reach the network.
    static void select(Kind kind);
    static Kind current();
    static bool isConnected();
    // "none", "wifi" or "mobile"; nothing for another name.
    static std::optional<Kind> kindNamed(const std::string& name);
    static const char* nameOf(Kind kind);
    // Wi-Fi again (tests, between cases).
    static void reset();

    // Listeners hear every change of the connection (connected or not), on the thread that made it.
    // A listener must not add or remove listeners.
    using Listener = std::function<void(bool connected)>;
    static std::uint64_t addListener(Listener listener);
    static void removeListener(std::uint64_t id);
};

}  // namespace platform
