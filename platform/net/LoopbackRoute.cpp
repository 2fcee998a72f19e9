#include "platform/net/LoopbackRoute.h"

#include <mutex>
#include <set>

#include "platform/net/AddressReading.h"

namespace platform::net {
namespace {

enum class Server { None, Embedded, Outside };

struct Table {
    std::mutex mutex;
    Server server = Server::None;
    std::string base;                             // the embedded server's, with its final "/"
    std::optional<AddressReading> serverAddress;  // the outside server's, as read
    // The server's port on this device; 0: not known, or the server is elsewhere.
    int port = 0;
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
    t.serverAddress.reset();
    t.port = 0;
    t.outsideBase.clear();
    t.told.clear();
}

// Whether `reading` names the outside server: its host and port as read. Caller holds the mutex.
bool isServer(const Table& t, const AddressReading& reading) {
    return t.serverAddress && reading.host == t.serverAddress->host && reading.port == t.serverAddress->port;
}

}  // namespace

void LoopbackRoute::toEmbedded(const std::string& base) {
    const auto reading = AddressReading::read(base);
    auto& t = table();
    std::lock_guard lock(t.mutex);
    reset(t);
    if (!reading || !reading->thisDevice || base.empty() || base.back() != '/') return;
    t.server = Server::Embedded;
    t.base = base;
    t.port = reading->port;
}

void LoopbackRoute::toOutside(const std::string& base) {
    const auto reading = AddressReading::read(base);
    auto& t = table();
    std::lock_guard lock(t.mutex);
    reset(t);
    t.server = Server::Outside;
    t.outsideBase = base;
    t.serverAddress = reading;
    // A server named by a numeric address on this device has its port here; one named by a name
    // has it once a connection to it shows where the name leads.
    if (reading && reading->thisDevice && reading->numeric) t.port = reading->port;
}

void LoopbackRoute::clear() {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    reset(t);
}

LoopbackRoute::Destination LoopbackRoute::destination(const std::string& url) {
    const auto reading = AddressReading::read(url);
    auto& t = table();
    std::lock_guard lock(t.mutex);
    if (!reading || t.server == Server::None) return {url, std::nullopt};
    if (t.server == Server::Embedded) {
        if (!reading->thisDevice) return {url, std::nullopt};
        return {t.base + reading->rest.substr(reading->rest.starts_with('/') ? 1 : 0), std::nullopt};
    }
    if (isServer(t, *reading) || !reading->thisDevice || (t.port != 0 && reading->port == t.port))
        return {url, std::nullopt};
    return {url,
            "not sent: loopback port " + std::to_string(reading->port) + " is not the API server's (" + t.outsideBase + ")",
            reading->port};
}

bool LoopbackRoute::firstRefusal(const Destination& route) {
    if (!route.refused) return false;
    auto& t = table();
    std::lock_guard lock(t.mutex);
    return t.told.insert(route.refusedPort).second;
}

bool LoopbackRoute::mayConnect(const sockaddr* address, const std::string& request, int proxyPort) {
    const auto port = AddressReading::portOnThisDevice(address);
    if (!port) return true;
    const auto reading = AddressReading::read(request);
    auto& t = table();
    std::lock_guard lock(t.mutex);
    if (t.server == Server::None) return true;
    if (t.port != 0 && *port == t.port) return true;
    // An address that leads to this device never goes through a proxy.
    const bool throughProxy = proxyPort != 0 && reading && !reading->thisDevice;
    if (throughProxy) return *port == proxyPort;
    // The outside server named as it was given, wherever the name leads: its port here is known now.
    if (t.server == Server::Outside && reading && isServer(t, *reading)) {
        t.port = *port;
        return true;
    }
    return false;
}

std::string LoopbackRoute::canonical(const std::string& url) {
    {
        auto& t = table();
        std::lock_guard lock(t.mutex);
        if (t.server != Server::Embedded) return url;
    }
    const auto reading = AddressReading::read(url);
    if (!reading || !reading->thisDevice) return url;
    return "http://127.0.0.1" + (reading->rest.starts_with('/') ? reading->rest : "/" + reading->rest);
}

bool LoopbackRoute::same(const std::string& a, const std::string& b) { return a == b || canonical(a) == canonical(b); }

std::vector<std::string> LoopbackRoute::keys(const std::string& url) {
    std::vector<std::string> all{canonical(url)};
    if (all.front() != url) all.push_back(url);
    return all;
}

}  // namespace platform::net
