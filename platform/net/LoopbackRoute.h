#pragma once
// Where an address on this device goes. The one server the process reaches on this device is the
// API server it was pointed at: the embedded stand-in, whose port can change between starts, or an
// outside server given by address. What the home stored names the embedded server under the port
// it had then (page rows, cached lists and replies, covers, picture cache keys, sticker pack
// records), and a person's other programs may hold that port now; so the port is resolved at use,
// never looked up in a record of earlier ports:
// - the embedded server: every address that leads to this device (AddressReading: "127.x.x.x" in
//   any of the resolver's spellings, "localhost", "[::1]", any port) is sent to the server where it
//   is now;
// - an outside server: its own address (host and port as read) goes as it is, wherever its name
//   leads; any other address on this device goes only to the port the server has here, once it is
//   known (its address is numeric, or a connection to it went to this device); the rest of them fail
//   at once, as a server that can't be reached does;
// - neither (the platform on its own, as its tests use it): addresses go as they are.
// Every connection is judged where it goes (its socket's address) before it is opened; a proxy on
// the way is not the destination: a connection to it is let through for an address that does not
// lead to this device, the address being what is judged. The request keeps the address as stored;
// what keys on an address uses its canonical form, so that one picture named under two ports is
// one entry. Safe from any thread.
#include <optional>
#include <string>
#include <vector>

struct sockaddr;

namespace platform::net {

class LoopbackRoute {
public:
    LoopbackRoute() = delete;

    // Every address on this device goes to the embedded server at `base` ("http://127.0.0.1:PORT/").
    static void toEmbedded(const std::string& base);
    // The outside server at `base`: other addresses on this device go only to its port here.
    static void toOutside(const std::string& base);
    // Addresses go as they are.
    static void clear();

    struct Destination {
        std::string url;                     // what is sent
        std::optional<std::string> refused;  // why nothing is sent, when it is not
        int refusedPort = 0;                 // the port it would have gone to, when refused
    };
    // Where a transfer of `url` goes, or why it is not made. Asking changes nothing.
    static Destination destination(const std::string& url);
    // Whether a transfer refused as `route` says is the first refused on its port since the server
    // was set: the refusal is said once per port.
    static bool firstRefusal(const Destination& route);

    // Whether a transfer may open a connection to `address` (every connection: redirects and names
    // that lead to this device included), `request` being the address the transfer is asking for
    // then and `proxyPort` the port of the proxy it goes through (0: none). A connection to this
    // device goes only to the server's port, to the outside server when it is what `request` names
    // (its port here is then known), or to the proxy for a request that does not lead here.
    static bool mayConnect(const sockaddr* address, const std::string& request, int proxyPort);

    // `url` as a key: with the embedded server set, an address on this device under no port
    // ("http://127.0.0.1/PATH"), so that the same thing named under any of its ports is one entry;
    // otherwise `url` itself.
    static std::string canonical(const std::string& url);
    // Whether two stored addresses name the same thing.
    static bool same(const std::string& a, const std::string& b);
    // The keys a stored thing of `url` may be kept under: its canonical form, then `url` itself
    // (what was kept under the address as stored, before keys were canonical).
    static std::vector<std::string> keys(const std::string& url);
};

}  // namespace platform::net
