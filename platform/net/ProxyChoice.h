#pragma once
// The proxy a transfer goes through, as the system's settings name it: the environment's
// "http_proxy" for an http address, "https_proxy" or "HTTPS_PROXY" for an https one, else
// "all_proxy" or "ALL_PROXY"; an empty setting names none. An address that leads to this device
// never goes through one. A transfer is handed this choice rather than finding its own, so that
// what it does and what the route judges of its connections (LoopbackRoute::mayConnect) agree.
#include <string>

namespace platform::net {

struct ProxyChoice {
    std::string proxy;  // as the setting gives it; empty: none
    int port = 0;       // where a connection to it goes: the port given, else 1080 (443 for an https proxy)

    // The proxy for addresses of `scheme` ("http", "https").
    static ProxyChoice forScheme(const std::string& scheme);

    // The hosts that never go through a proxy, in libcurl's spelling of such a list: every address
    // that leads to this device (AddressReading::thisDevice), "localhost" covering the names under it.
    static constexpr const char* kNoProxyHosts =
        "localhost,127.0.0.0/8,0.0.0.0/8,::1,::,::ffff:127.0.0.0/104,::ffff:0.0.0.0/104";
};

}  // namespace platform::net
