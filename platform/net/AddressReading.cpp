/*
 * Splits an HTTP or HTTPS address into scheme, host, port and the rest with libcurl's own URL
 * parser, and marks hosts that mean this device. Numeric hosts are rewritten in one standard form,
 * so different spellings of an address compare equal. The same loopback tests serve socket
 * addresses, from which the port is taken. Finding the end of the authority works on the bare
 * text, without libcurl.
 */
#include "platform/net/AddressReading.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

#include <curl/curl.h>

#include "platform/foundation/DecimalText.h"
#include "platform/net/CurlTransfer.h"

namespace platform::net {
namespace {

struct UrlHandleDeleter {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlHandleDeleter>;

// One part of a read address; nothing when it is not there.
std::optional<std::string> part(CURLU* handle, CURLUPart which, unsigned int flags = 0) {
    char* text = nullptr;
    if (curl_url_get(handle, which, &text, flags) != CURLUE_OK || !text) return std::nullopt;
    // The text belongs to libcurl's allocator, so it is copied and then given back with curl_free.
    std::string value(text);
    curl_free(text);
    return value;
}

std::string lowerCased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool thisDeviceIPv4(const in_addr& address) {
    const std::uint32_t host = ntohl(address.s_addr);
    // 127.0.0.0/8, and 0.0.0.0/8, which a connection takes for this device.
    return (host >> 24) == 127 || (host >> 24) == 0;
}

bool thisDeviceIPv6(const in6_addr& address) {
    if (IN6_IS_ADDR_LOOPBACK(&address) || IN6_IS_ADDR_UNSPECIFIED(&address)) return true;
    if (!IN6_IS_ADDR_V4MAPPED(&address)) return false;
    in_addr v4{};
    std::memcpy(&v4, address.s6_addr + 12, sizeof v4);
    return thisDeviceIPv4(v4);
}

// The host as a transfer's reader gives it, read as described in the header.
void readHost(std::string host, AddressReading& reading) {
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        in6_addr v6{};
        const std::string inner = host.substr(1, host.size() - 2);
        char text[INET6_ADDRSTRLEN] = {};
        // Reading and writing back gives the short form: "0:0:0:0:0:0:0:1" becomes "::1".
        if (::inet_pton(AF_INET6, inner.c_str(), &v6) == 1 && ::inet_ntop(AF_INET6, &v6, text, sizeof text)) {
            reading.host = text;
            reading.numeric = true;
            reading.thisDevice = thisDeviceIPv6(v6);
            return;
        }
        reading.host = lowerCased(inner);
        return;
    }
    host = lowerCased(std::move(host));
    // A final dot only marks a name as complete, so "localhost." is read like "localhost". A host
    // that is just "." is left alone.
    if (host.size() > 1 && host.back() == '.') host.pop_back();
    // The resolver's reading of a numeric host (one to four parts, each decimal, octal with a
    // leading 0 or hexadecimal with 0x, the last filling the bytes left), which is inet_aton's over
    // a text of those characters only.
    in_addr v4{};
    char text[INET_ADDRSTRLEN] = {};
    if (!host.empty() && host.find_first_not_of("0123456789abcdefx.") == std::string::npos &&
        ::inet_aton(host.c_str(), &v4) != 0 && ::inet_ntop(AF_INET, &v4, text, sizeof text)) {
        reading.host = text;
        reading.numeric = true;
        reading.thisDevice = thisDeviceIPv4(v4);
        return;
    }
    reading.host = host;
    // The dot in the suffix matters: "app.localhost" counts, "mylocalhost" does not.
    reading.thisDevice = host == "localhost" || host.ends_with(".localhost");
}

}  // namespace

std::optional<AddressReading> AddressReading::read(std::string_view url) {
    ensureCurlInitialized();
    UrlHandle handle(curl_url());
    if (!handle) return std::nullopt;
    // As a transfer reads the address it is given (libcurl's reading of CURLOPT_URL).
    const std::string text(url);
    // Guessing lets an address without a scheme through, and schemes that libcurl does not support
    // are parsed as well; the scheme check below then turns away whatever is not http or https.
    if (curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME) !=
        CURLUE_OK)
        return std::nullopt;
    AddressReading reading;
    reading.scheme = lowerCased(part(handle.get(), CURLUPART_SCHEME).value_or(""));
    if (reading.scheme != "http" && reading.scheme != "https") return std::nullopt;
    const auto host = part(handle.get(), CURLUPART_HOST);
    // With this flag an address that names no port answers its scheme's default, 80 or 443.
    const auto port = part(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!host || host->empty() || !port) return std::nullopt;
    const auto number = platform::decimalValue(*port);
    if (!number || *number < 0 || *number > 65535) return std::nullopt;
    reading.port = static_cast<int>(*number);
    readHost(*host, reading);
    // Path, query and fragment are joined again with the "?" and "#" that the parser took off.
    reading.rest = part(handle.get(), CURLUPART_PATH).value_or("/");
    if (const auto query = part(handle.get(), CURLUPART_QUERY)) reading.rest += "?" + *query;
    if (const auto fragment = part(handle.get(), CURLUPART_FRAGMENT)) reading.rest += "#" + *fragment;
    return reading;
}

std::optional<int> AddressReading::portOnThisDevice(const sockaddr* address) {
    if (!address) return std::nullopt;
    if (address->sa_family == AF_INET) {
        sockaddr_in v4{};
        // Copied into a local of the right type, which avoids alignment and aliasing trouble. The
        // caller's address must be as large as its family's structure.
        std::memcpy(&v4, address, sizeof v4);
        if (!thisDeviceIPv4(v4.sin_addr)) return std::nullopt;
        return ntohs(v4.sin_port);
    }
    if (address->sa_family == AF_INET6) {
        sockaddr_in6 v6{};
        std::memcpy(&v6, address, sizeof v6);
        if (!thisDeviceIPv6(v6.sin6_addr)) return std::nullopt;
        return ntohs(v6.sin6_port);
    }
    return std::nullopt;
}

std::size_t AddressReading::authorityEnd(std::string_view text) {
    const auto separator = text.find("://");
    // 0 means that the text does not start with a scheme and "://"; no real authority can end
    // there.
    if (separator == std::string_view::npos || separator == 0) return 0;
    const std::string_view scheme = text.substr(0, separator);
    if (!std::isalpha(static_cast<unsigned char>(scheme.front())) ||
        scheme.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-.") !=
            std::string_view::npos)
        return 0;
    return std::min(text.find_first_of("/?#", separator + 3), text.size());
}

}  // namespace platform::net
