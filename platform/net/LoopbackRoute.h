#pragma once
// Where an address on this device's loopback interface goes. The one server the process reaches
// there is the API server it was pointed at: the embedded stand-in, whose port can change between
// starts, or an outside server given by address. What the home stored names the embedded server
// under the port it had then (page rows, cached lists and replies, covers, picture cache keys,
// sticker pack records), and a person's other programs may hold that port now; so the port is
// resolved at use, never looked up in a record of earlier ports:
// - the embedded server: every loopback address ("127.x.x.x", "localhost", "[::1]", any port) is
//   sent to the server where it is now;
// - an outside server: a loopback address not on that server's port is never sent; its transfer
//   fails at once, as a server that can't be reached does;
// - neither (the platform on its own, as its tests use it): addresses go as they are.
// The request keeps the address as stored; what keys on an address uses its canonical form, so
// that one picture named under two ports is one entry. Safe from any thread.
#include <optional>
#include <string>
#include <vector>

struct sockaddr;

namespace platform::net {

class LoopbackRoute {
public:
    LoopbackRoute() = delete;

    // Every loopback address goes to the embedded server at `base` ("http://127.0.0.1:PORT/").
    static void toEmbedded(const std::string& base);
    // The outside server at `base`: loopback addresses on another port are never sent.
    static void toOutside(const std::string& base);
    // Addresses go as they are.
    static void clear();

    struct Destination {
        std::string url;                     // what is sent
        std::optional<std::string> refused;  // why nothing is sent, when it is not
        bool firstRefusal = false;           // the first refusal of its port since the server was set
    };
    // Where a transfer of `url` goes, or why it is not made.
    static Destination destination(const std::string& url);
    // Whether a connection may be opened to `address` (checked for every connection, redirects and
    // names that resolve to a loopback address included): one to the loopback interface only on the
    // server's own port, while a server is set.
    static bool mayConnect(const sockaddr* address);

    // `url` as a key: with the embedded server set, a loopback address under no port
    // ("http://127.0.0.1/PATH"), so that the same thing named under any of its ports is one entry;
    // otherwise `url` itself.
    static std::string canonical(const std::string& url);
    // Whether two stored addresses name the same thing.
    static bool same(const std::string& a, const std::string& b);
    // The keys a stored thing of `url` may be kept under: its canonical form, then `url` itself
    // (what was kept under the address as stored, before keys were canonical).
    static std::vector<std::string> keys(const std::string& url);

    // The parts of an http or https address on the loopback interface: the scheme, the port (0
    // when none is given) and everything after the host and port ("/PATH?QUERY", possibly empty).
    struct Loopback {
        std::string scheme;
        int port = 0;
        std::string rest;
    };
    static std::optional<Loopback> loopbackParts(const std::string& url);
};

}  // namespace platform::net
