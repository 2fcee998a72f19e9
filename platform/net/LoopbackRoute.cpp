#include "platform/net/LoopbackRoute.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/foundation/DecimalText.h"

namespace platform::net {
namespace {

enum class Server { None, Embedded, Outside };

struct Table {
    std::mutex mutex;
    Server server = Server::None;
    std::string base;         // the embedded server's, with its final "/"
    int port = 0;             // the loopback port of the server; 0: none (an outside server elsewhere)
    std::string outsideBase;  // named in the refusals
    std::set<int> told;       // the ports whose refusal was said
};

Table& table() {
    static Table t;
    return t;
}

// Caller holds the mutex.
void reset(Table& t) {
    t.server = Server::None;
    t.base.clear();
    t.port = 0;
    t.outsideBase.clear();
    t.told.clear();
}

std::string lowerCased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool loopbackIPv4(const in_addr& address) {
    const std::uint32_t host = ntohl(address.s_addr);
    // 127.0.0.0/8, and 0.0.0.0/8, which a connection takes for this host.
    return (host >> 24) == 127 || (host >> 24) == 0;
}

bool loopbackIPv6(const in6_addr& address) {
    if (IN6_IS_ADDR_LOOPBACK(&address) || IN6_IS_ADDR_UNSPECIFIED(&address)) return true;
    if (IN6_IS_ADDR_V4MAPPED(&address)) {
        in_addr v4{};
        std::memcpy(&v4, address.s6_addr + 12, sizeof v4);
        return loopbackIPv4(v4);
    }
    return false;
}

bool loopbackHost(std::string host) {
    if (host.empty()) return false;
    if (host.front() == '[') {
        if (host.size() < 3 || host.back() != ']') return false;
        in6_addr v6{};
        return ::inet_pton(AF_INET6, host.substr(1, host.size() - 2).c_str(), &v6) == 1 && loopbackIPv6(v6);
    }
    host = lowerCased(host);
    if (host.back() == '.') host.pop_back();
    if (host == "localhost" || host.ends_with(".localhost")) return true;
    in_addr v4{};
    return ::inet_pton(AF_INET, host.c_str(), &v4) == 1 && loopbackIPv4(v4);
}

int portOf(const LoopbackRoute::Loopback& parts) {
    if (parts.port != 0) return parts.port;
    return parts.scheme == "https" ? 443 : 80;
}

}  // namespace

std::optional<LoopbackRoute::Loopback> LoopbackRoute::loopbackParts(const std::string& url) {
    const auto separator = url.find("://");
    if (separator == std::string::npos) return std::nullopt;
    Loopback parts;
    parts.scheme = lowerCased(url.substr(0, separator));
    if (parts.scheme != "http" && parts.scheme != "https") return std::nullopt;
    const std::size_t begin = separator + 3;
    const std::size_t end = std::min(url.find_first_of("/?#", begin), url.size());
    std::string authority = url.substr(begin, end - begin);
    parts.rest = url.substr(end);
    // Whatever names a user comes before the host.
    if (const auto at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
    std::string host = authority;
    std::string port;
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string::npos) return std::nullopt;
        host = authority.substr(0, close + 1);
        const std::string after = authority.substr(close + 1);
        if (!after.empty() && after.front() != ':') return std::nullopt;
        if (!after.empty()) port = after.substr(1);
    } else if (const auto colon = authority.find(':'); colon != std::string::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    if (!loopbackHost(host)) return std::nullopt;
    if (!port.empty()) {
        const auto number = port.find_first_not_of("0123456789") == std::string::npos && port.size() <= 5
                                ? platform::decimalValue(port)
                                : std::nullopt;
        if (!number || *number < 1 || *number > 65535) return std::nullopt;
        parts.port = static_cast<int>(*number);
    }
    return parts;
}

void LoopbackRoute::toEmbedded(const std::string& base) {
    const auto parts = loopbackParts(base);
    auto& t = table();
    std::lock_guard lock(t.mutex);
    reset(t);
    if (!parts || base.back() != '/') return;
    t.server = Server::Embedded;
    t.base = base;
    t.port = portOf(*parts);
}

void LoopbackRoute::toOutside(const std::string& base) {
    const auto parts = loopbackParts(base);
    auto& t = table();
    std::lock_guard lock(t.mutex);
    reset(t);
    t.server = Server::Outside;
    t.outsideBase = base;
    t.port = parts ? portOf(*parts) : 0;
}

void LoopbackRoute::clear() {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    reset(t);
}

LoopbackRoute::Destination LoopbackRoute::destination(const std::string& url) {
    const auto parts = loopbackParts(url);
    auto& t = table();
    std::lock_guard lock(t.mutex);
    if (!parts || t.server == Server::None) return {url, std::nullopt};
    if (t.server == Server::Embedded) {
        const std::string& rest = parts->rest;
        return {rest.starts_with('/') ? t.base + rest.substr(1) : t.base + rest, std::nullopt};
    }
    const int port = portOf(*parts);
    if (t.port != 0 && port == t.port) return {url, std::nullopt};
    return {url, "not sent: loopback port " + std::to_string(port) + " is not the API server's (" + t.outsideBase + ")",
            t.told.insert(port).second};
}

bool LoopbackRoute::mayConnect(const sockaddr* address) {
    if (!address) return true;
    int port = 0;
    if (address->sa_family == AF_INET) {
        sockaddr_in v4{};
        std::memcpy(&v4, address, sizeof v4);
        if (!loopbackIPv4(v4.sin_addr)) return true;
        port = ntohs(v4.sin_port);
    } else if (address->sa_family == AF_INET6) {
        sockaddr_in6 v6{};
        std::memcpy(&v6, address, sizeof v6);
        if (!loopbackIPv6(v6.sin6_addr)) return true;
        port = ntohs(v6.sin6_port);
    } else {
        return true;
    }
    auto& t = table();
    std::lock_guard lock(t.mutex);
    return t.server == Server::None || (t.port != 0 && port == t.port);
}

std::string LoopbackRoute::canonical(const std::string& url) {
    {
        auto& t = table();
        std::lock_guard lock(t.mutex);
        if (t.server != Server::Embedded) return url;
    }
    const auto parts = loopbackParts(url);
    if (!parts) return url;
    return "http://127.0.0.1" + (parts->rest.starts_with('/') ? parts->rest : "/" + parts->rest);
}

bool LoopbackRoute::same(const std::string& a, const std::string& b) { return a == b || canonical(a) == canonical(b); }

std::vector<std::string> LoopbackRoute::keys(const std::string& url) {
    std::vector<std::string> all{canonical(url)};
    if (all.front() != url) all.push_back(url);
    return all;
}

}  // namespace platform::net
