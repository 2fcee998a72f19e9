/*
 * Picks the proxy for an address scheme from environment variables and works out the port a
 * connection to it uses. The first variable that is set decides, and its value is kept as written;
 * libcurl's URL parser serves only to find the port. The environment is read anew on each call.
 */
#include "platform/net/ProxyChoice.h"

#include <cstdlib>
#include <memory>
#include <optional>

#include <curl/curl.h>

#include "platform/foundation/DecimalText.h"

namespace platform::net {
namespace {

// Keeps an unset variable apart from an empty one: an empty "https_proxy" ends the search in
// `forScheme`, so "all_proxy" isn't consulted.
std::optional<std::string> proxySetting(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

// The port a connection to `proxy` goes to, as libcurl takes it.
int portOfProxy(const std::string& proxy) {
    struct Cleanup {
        void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
    };
    std::unique_ptr<CURLU, Cleanup> handle(curl_url());
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, proxy.c_str(), CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME) !=
                       CURLUE_OK)
        return 0;
    char* text = nullptr;
    if (curl_url_get(handle.get(), CURLUPART_PORT, &text, 0) == CURLUE_OK && text) {
        const auto port = platform::decimalValue(text);
        curl_free(text);
        return port && *port <= 65535 ? static_cast<int>(*port) : 0;
    }
    char* scheme = nullptr;
    const bool https = curl_url_get(handle.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK && scheme &&
                       std::string(scheme) == "https";
    curl_free(scheme);
    return https ? 443 : 1080;
}

}  // namespace

ProxyChoice ProxyChoice::forScheme(const std::string& scheme) {
    std::optional<std::string> proxy;
    if (scheme == "http") {
        proxy = proxySetting("http_proxy");
    } else if (scheme == "https") {
        proxy = proxySetting("https_proxy");
        if (!proxy) proxy = proxySetting("HTTPS_PROXY");
    }
    if (!proxy) proxy = proxySetting("all_proxy");
    if (!proxy) proxy = proxySetting("ALL_PROXY");
    ProxyChoice choice;
    if (!proxy || proxy->empty()) return choice;
    choice.proxy = *proxy;
    choice.port = portOfProxy(*proxy);
    return choice;
}

}  // namespace platform::net
