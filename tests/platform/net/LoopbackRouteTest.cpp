// Where an address on this device goes. One reading of an address (AddressReading: split as a
// transfer splits it, the host read as the system's resolver reads a numeric host) decides what
// leads to this device, never its spelling: with the embedded server, every such address under any
// port reaches it where it is now; with an outside server, its own address goes as it is wherever
// its name leads, and another on this device only to its port here; a proxy on the way is let
// through for what does not lead here. Keys and comparisons take one thing named under two ports for
// one. Real transfers show that nothing reaches a port the server no longer holds: a redirect, a
// name that leads here and a proxy included.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/AddressReading.h"
#include "platform/net/HttpClient.h"
#include "platform/net/LoopbackRoute.h"
#include "platform/net/ProxyChoice.h"
#include "tests/support/ForwardProxy.h"
#include "tests/support/HeldPort.h"
#include "tests/support/Replies.h"
#include "tests/support/TestEnvironment.h"
#include "tools/apiserver/ApiServer.h"

namespace {
using platform::net::AddressReading;
using platform::net::LoopbackRoute;

// The route is the process's: each test leaves it clear.
class LoopbackRouteTest : public testsupport::PlatformTest {
protected:
    void TearDown() override {
        LoopbackRoute::clear();
        PlatformTest::TearDown();
    }
};

const std::string kNow = "http://127.0.0.1:4003/";

// How an address is read: where it leads (this device or not), the host compared, the port.
TEST(AddressReadingTest, AnAddressIsReadAsTheResolverReadsItsHostNotAsItIsSpelled) {
    struct Reading {
        std::string host;
        bool thisDevice;
        int port;
        std::string rest = "/x";
    };
    const struct {
        std::string address;
        std::optional<Reading> read;
    } cases[] = {
        {"http://127.0.0.1:4001/x", Reading{"127.0.0.1", true, 4001}},
        // The resolver's numeric spellings of one address.
        {"http://127.1:4001/x", Reading{"127.0.0.1", true, 4001}},
        {"http://2130706433:4001/x", Reading{"127.0.0.1", true, 4001}},
        {"http://0x7f.1:4001/x", Reading{"127.0.0.1", true, 4001}},
        {"http://0x7F000001:4001/x", Reading{"127.0.0.1", true, 4001}},
        {"http://017700000001:4001/x", Reading{"127.0.0.1", true, 4001}},
        {"http://0177.0.0.1:4001/x", Reading{"127.0.0.1", true, 4001}},
        {"http://127.0.1:4001/x", Reading{"127.0.0.1", true, 4001}},
        {"http://%31%32%37.0.0.1:4001/x", Reading{"127.0.0.1", true, 4001}},
        // One final dot is the name's root; two are no address the resolver reads.
        {"http://127.0.0.1.:4001/x", Reading{"127.0.0.1", true, 4001}},
        {"http://127.1.:4001/x", Reading{"127.0.0.1", true, 4001}},
        {"http://127.0.0.1..:4001/x", Reading{"127.0.0.1.", false, 4001}},
        // The ends of the ranges: the last octet, the last of 127/8, the first past it.
        {"http://127.0.0.255/x", Reading{"127.0.0.255", true, 80}},
        {"http://127.0.0.256/x", Reading{"127.0.0.256", false, 80}},
        {"http://127.255.255.255/x", Reading{"127.255.255.255", true, 80}},
        {"http://127.16777215/x", Reading{"127.255.255.255", true, 80}},
        {"http://128.0.0.1/x", Reading{"128.0.0.1", false, 80}},
        {"http://126.255.255.255/x", Reading{"126.255.255.255", false, 80}},
        {"http://256.0.0.1/x", Reading{"256.0.0.1", false, 80}},
        {"http://0.0.0.0:4001/x", Reading{"0.0.0.0", true, 4001}},
        {"http://0:4001/x", Reading{"0.0.0.0", true, 4001}},
        {"http://00000127.1/x", Reading{"87.0.0.1", false, 80}},
        // IPv6.
        {"http://[::1]:4001/x", Reading{"::1", true, 4001}},
        {"http://[0:0:0:0:0:0:0:1]:4001/x", Reading{"::1", true, 4001}},
        {"http://[::ffff:127.0.0.1]:4001/x", Reading{"::ffff:127.0.0.1", true, 4001}},
        {"http://[::FFFF:7f00:2]:4001/x", Reading{"::ffff:127.0.0.2", true, 4001}},
        {"http://[::]:4001/x", Reading{"::", true, 4001}},
        {"http://[::2]:4001/x", Reading{"::2", false, 4001}},
        {"http://[fe80::1%25lo]:4001/x", Reading{"fe80::1", false, 4001}},
        {"http://[::1]x/", std::nullopt},
        // Names: "localhost" and those under it lead here; others are compared as written.
        {"http://localhost:4001/x", Reading{"localhost", true, 4001}},
        {"HTTP://LocalHost.:4001/x", Reading{"localhost", true, 4001}},
        {"http://a.localhost:4001/x", Reading{"a.localhost", true, 4001}},
        {"http://localhost.example.test/x", Reading{"localhost.example.test", false, 80}},
        {"http://127.0.0.1.example.test/x", Reading{"127.0.0.1.example.test", false, 80}},
        {"http://Comic-API.test.:8080/x", Reading{"comic-api.test", false, 8080}},
        // Whatever names a user comes before the host, as a transfer reads it.
        {"http://user:pw@127.0.0.1:4001/x", Reading{"127.0.0.1", true, 4001}},
        {"http://127.0.0.1:4001@example.test/x", Reading{"example.test", false, 80}},
        {"http://a@b@127.0.0.1/x", std::nullopt},
        // Ports: the ends of the range, none, the scheme's.
        {"http://127.0.0.1:0/x", Reading{"127.0.0.1", true, 0}},
        {"http://127.0.0.1:65535/x", Reading{"127.0.0.1", true, 65535}},
        {"http://[::1]:65535/x", Reading{"::1", true, 65535}},
        {"http://127.0.0.1:65536/x", std::nullopt},
        {"http://127.0.0.1:/x", Reading{"127.0.0.1", true, 80}},
        {"https://127.0.0.1/x", Reading{"127.0.0.1", true, 443}},
        {"http://127.0.0.1:04001/x", Reading{"127.0.0.1", true, 4001}},
        {"http://127.0.0.1:4001x/", std::nullopt},
        {"http://127.0.0.1:-1/", std::nullopt},
        // No host, another scheme, no scheme (a transfer takes it as http), a space.
        {"http://:4001/x", std::nullopt},
        {"http://", std::nullopt},
        {"", std::nullopt},
        {"ftp://127.0.0.1:4001/x", std::nullopt},
        {"127.0.0.1:4001/x", Reading{"127.0.0.1", true, 4001}},
        {"http://127.0.0.1:4001/a b", std::nullopt},
        // What follows the host and port, as a transfer reads it.
        {"http://127.0.0.1:4001", Reading{"127.0.0.1", true, 4001, "/"}},
        {"http://127.0.0.1:4001?a=1#f", Reading{"127.0.0.1", true, 4001, "/?a=1#f"}},
        {"http://127.0.0.1:4001/a%5Bb%5D/c?d=%20", Reading{"127.0.0.1", true, 4001, "/a%5Bb%5D/c?d=%20"}},
    };
    for (const auto& c : cases) {
        const auto read = AddressReading::read(c.address);
        ASSERT_EQ(read.has_value(), c.read.has_value()) << c.address;
        if (!read) continue;
        EXPECT_EQ(read->host, c.read->host) << c.address;
        EXPECT_EQ(read->thisDevice, c.read->thisDevice) << c.address;
        EXPECT_EQ(read->port, c.read->port) << c.address;
        EXPECT_EQ(read->rest, c.read->rest) << c.address;
    }
}

TEST_F(LoopbackRouteTest, EveryAddressThatLeadsHereGoesToTheEmbeddedServerWhereItIsNow) {
    LoopbackRoute::toEmbedded(kNow);
    const struct {
        std::string stored;
        std::string sent;
    } cases[] = {
        {"http://127.0.0.1:4001/images/page/1.jpg", kNow + "images/page/1.jpg"},
        {"http://127.0.0.1:40011/comic_v2/comicsread_v3?bid=1", kNow + "comic_v2/comicsread_v3?bid=1"},
        {"http://127.0.0.1:4001", kNow},
        {"http://127.0.0.1:4001?a=1", kNow + "?a=1"},
        {"http://127.0.0.1/x", kNow + "x"},
        {"http://127.0.0.1:0/x", kNow + "x"},
        {"http://127.0.0.1:65535/x", kNow + "x"},
        {"http://localhost:4001/x", kNow + "x"},
        {"HTTP://LocalHost.:4001/x", kNow + "x"},
        {"http://a.localhost:9/x", kNow + "x"},
        {"http://[::1]:4001/x", kNow + "x"},
        {"http://[::ffff:127.0.0.1]:4001/x", kNow + "x"},
        {"http://127.0.0.2:4001/x", kNow + "x"},
        {"http://0.0.0.0:4001/x", kNow + "x"},
        {"http://127.1:4001/x", kNow + "x"},
        {"http://2130706433:4001/x", kNow + "x"},
        {"http://0x7f.1:4001/x", kNow + "x"},
        {"http://127.0.0.1.:4001/x", kNow + "x"},
        {"https://127.0.0.1:4001/x", kNow + "x"},
        {"http://user@127.0.0.1:4001/x", kNow + "x"},
        {"127.0.0.1:4001/x", kNow + "x"},
        {kNow + "cover/1.png", kNow + "cover/1.png"},
        // Not on this device, or no address a transfer can make.
        {"http://example.test:4001/x", "http://example.test:4001/x"},
        {"http://127.0.0.1.example.test:4001/x", "http://127.0.0.1.example.test:4001/x"},
        {"http://127.0.0.1:4001@example.test/x", "http://127.0.0.1:4001@example.test/x"},
        {"http://127.0.0.256:4001/x", "http://127.0.0.256:4001/x"},
        {"http://127.0.0.1:4001x/", "http://127.0.0.1:4001x/"},
        {"http://127.0.0.1:65536/", "http://127.0.0.1:65536/"},
        {"ftp://127.0.0.1:4001/x", "ftp://127.0.0.1:4001/x"},
        {"", ""},
    };
    for (const auto& c : cases) {
        const auto route = LoopbackRoute::destination(c.stored);
        EXPECT_EQ(route.url, c.sent) << c.stored;
        EXPECT_FALSE(route.refused) << c.stored;
    }

    // One thing under two ports is one: the same key, the same record.
    EXPECT_TRUE(LoopbackRoute::same("http://127.0.0.1:4001/icon/8.png", kNow + "icon/8.png"));
    EXPECT_TRUE(LoopbackRoute::same("http://localhost:4002/icon/8.png", "http://127.0.0.1:4001/icon/8.png"));
    EXPECT_TRUE(LoopbackRoute::same("http://[::1]:4002/icon/8.png", "http://127.1:4001/icon/8.png"));
    EXPECT_FALSE(LoopbackRoute::same("http://127.0.0.1:4001/icon/8.png", kNow + "icon/9.png"));
    EXPECT_FALSE(LoopbackRoute::same("http://example.test:4001/icon/8.png", kNow + "icon/8.png"));
    EXPECT_EQ(LoopbackRoute::canonical("http://127.0.0.1:4001/p.png"), LoopbackRoute::canonical(kNow + "p.png"));
    EXPECT_EQ(LoopbackRoute::canonical("http://127.0.0.1:4001/p.png"), "http://127.0.0.1/p.png");
    EXPECT_EQ(LoopbackRoute::keys("http://127.0.0.1:4001/p.png"),
              (std::vector<std::string>{LoopbackRoute::canonical(kNow + "p.png"), "http://127.0.0.1:4001/p.png"}));
    EXPECT_EQ(LoopbackRoute::keys("http://example.test/p.png"), std::vector<std::string>{"http://example.test/p.png"});

    // Without a server set, addresses go as they are and are keyed as they are.
    LoopbackRoute::clear();
    EXPECT_EQ(LoopbackRoute::destination("http://127.0.0.1:4001/x").url, "http://127.0.0.1:4001/x");
    EXPECT_FALSE(LoopbackRoute::same("http://127.0.0.1:4001/icon/8.png", kNow + "icon/8.png"));
}

TEST_F(LoopbackRouteTest, WithAnOutsideServerNoAddressHereOffItsPortIsSentWhateverItsSpelling) {
    const struct {
        std::string server;
        std::vector<std::string> sent;     // as they are
        std::vector<std::string> refused;  // never sent
    } cases[] = {
        {"http://127.0.0.1:8080/",
         {"http://127.0.0.1:8080/x", "http://localhost:8080/x", "http://127.1:8080/x", "http://[::1]:8080/x",
          "http://2130706433:8080/x", "http://api.example.test/x"},
         {"http://127.0.0.1:4001/images/page/1.jpg", "http://localhost:4001/x", "http://127.0.0.1/x",
          "http://[::1]:4001/x", "http://127.1:4001/x", "http://0x7f.1:4001/x", "http://127.0.0.1.:4001/x"}},
        // The server named in another spelling of the same address.
        {"http://127.1:8080/", {"http://127.0.0.1:8080/x", "http://2130706433:8080/x"}, {"http://127.0.0.1:4001/x"}},
        {"http://2130706433:8080/", {"http://127.0.0.1:8080/x"}, {"http://127.1:4001/x"}},
        {"http://[::1]:8080/", {"http://[::1]:8080/x", "http://127.0.0.1:8080/x"}, {"http://[::1]:4001/x"}},
        // A server named by a name: its own addresses go, wherever the name leads; until a
        // connection to it has shown that it leads here, no other address here is sent.
        {"http://comic-api.test:8080/",
         {"http://comic-api.test:8080/x", "http://COMIC-API.test.:8080/x", "http://other.example.test:8080/x"},
         {"http://127.0.0.1:8080/x", "http://127.0.0.1:4001/x", "http://localhost:8080/x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        LoopbackRoute::toOutside(c.server);
        for (const auto& url : c.sent) {
            const auto route = LoopbackRoute::destination(url);
            EXPECT_FALSE(route.refused) << url;
            EXPECT_EQ(route.url, url);
        }
        for (const auto& url : c.refused) {
            const auto route = LoopbackRoute::destination(url);
            ASSERT_TRUE(route.refused) << url;
            EXPECT_NE(route.refused->find("not sent"), std::string::npos) << *route.refused;
        }
        // An outside server's addresses are its own: nothing is keyed across ports.
        EXPECT_FALSE(LoopbackRoute::same("http://127.0.0.1:4001/icon/8.png", "http://127.0.0.1:8080/icon/8.png"));
    }

    // Asking where an address goes says nothing (the widget's covers are asked at start); a
    // transfer refused says so once per port.
    LoopbackRoute::toOutside("http://127.0.0.1:8080/");
    const auto refused = LoopbackRoute::destination("http://127.0.0.1:4001/x");
    (void)LoopbackRoute::destination("http://127.0.0.1:4001/y");
    EXPECT_TRUE(LoopbackRoute::firstRefusal(refused));
    EXPECT_FALSE(LoopbackRoute::firstRefusal(LoopbackRoute::destination("http://localhost:4001/z")));
    EXPECT_TRUE(LoopbackRoute::firstRefusal(LoopbackRoute::destination("http://127.0.0.1:4002/z")));
    EXPECT_FALSE(LoopbackRoute::firstRefusal(LoopbackRoute::destination("http://127.0.0.1:8080/z")));
}

sockaddr_storage socketAddress(const std::string& host, int port) {
    sockaddr_storage address{};
    if (host.find(':') != std::string::npos) {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<std::uint16_t>(port));
        EXPECT_EQ(::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr), 1) << host;
    } else {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<std::uint16_t>(port));
        EXPECT_EQ(::inet_pton(AF_INET, host.c_str(), &v4->sin_addr), 1) << host;
    }
    return address;
}

// Each connection is judged by where its socket goes: the server's port here, the outside server
// named as given (wherever its name leads), the proxy for what does not lead here.
TEST_F(LoopbackRouteTest, AConnectionIsJudgedByWhereItGoesAndAProxyIsNotTheDestination) {
    enum class Server { Embedded, Outside, OutsideByName };
    const struct {
        Server server;
        std::string socketHost;
        int socketPort;
        std::string request;
        int proxyPort;
        bool allowed;
    } cases[] = {
        {Server::Embedded, "127.0.0.1", 4003, kNow + "x", 0, true},
        {Server::Embedded, "::1", 4003, kNow + "x", 0, true},
        {Server::Embedded, "127.0.0.1", 4001, "http://127.0.0.1:4001/x", 0, false},
        {Server::Embedded, "::ffff:127.0.0.1", 4001, "http://[::ffff:127.0.0.1]:4001/x", 0, false},
        {Server::Embedded, "0.0.0.0", 4001, "http://0.0.0.0:4001/x", 0, false},
        {Server::Embedded, "127.0.0.1", 4001, "http://name.example.test:4001/x", 0, false},
        {Server::Embedded, "192.0.2.1", 4001, "http://name.example.test:4001/x", 0, true},
        // The proxy on this device, for an address that does not lead here; never for one that does.
        {Server::Embedded, "127.0.0.1", 3128, "http://name.example.test:4001/x", 3128, true},
        {Server::Embedded, "127.0.0.1", 3129, "http://name.example.test:4001/x", 3128, false},
        {Server::Embedded, "127.0.0.1", 3128, "http://127.0.0.1:3128/x", 3128, false},
        {Server::Outside, "127.0.0.1", 8080, "http://127.0.0.1:8080/x", 0, true},
        {Server::Outside, "127.0.0.1", 8080, "http://localhost:8080/x", 0, true},
        {Server::Outside, "127.0.0.1", 4001, "http://127.0.0.1:4001/x", 0, false},
        {Server::Outside, "127.0.0.1", 3128, "http://api.example.test/x", 3128, true},
        // A server named by a name that leads here.
        {Server::OutsideByName, "127.0.0.1", 8080, "http://comic-api.test:8080/x", 0, true},
        {Server::OutsideByName, "127.0.0.1", 8081, "http://comic-api.test:8081/x", 0, false},
        {Server::OutsideByName, "127.0.0.1", 8080, "http://other.example.test:8080/x", 0, false},
        {Server::OutsideByName, "127.0.0.1", 3128, "http://comic-api.test:8080/x", 3128, true},
        {Server::OutsideByName, "127.0.0.1", 8080, "http://comic-api.test:8080/x", 3128, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.socketHost + ":" + std::to_string(c.socketPort) + " for " + c.request);
        switch (c.server) {
        case Server::Embedded: LoopbackRoute::toEmbedded(kNow); break;
        case Server::Outside: LoopbackRoute::toOutside("http://127.0.0.1:8080/"); break;
        case Server::OutsideByName: LoopbackRoute::toOutside("http://comic-api.test:8080/"); break;
        }
        const auto address = socketAddress(c.socketHost, c.socketPort);
        EXPECT_EQ(LoopbackRoute::mayConnect(reinterpret_cast<const sockaddr*>(&address), c.request, c.proxyPort), c.allowed);
    }

    // Once a connection to the server named by a name went here, its port here is the server's: an
    // address here on it goes, one on another port still does not.
    LoopbackRoute::toOutside("http://comic-api.test:8080/");
    const auto server = socketAddress("127.0.0.1", 8080);
    ASSERT_TRUE(LoopbackRoute::mayConnect(reinterpret_cast<const sockaddr*>(&server), "http://comic-api.test:8080/", 0));
    EXPECT_FALSE(LoopbackRoute::destination("http://127.0.0.1:8080/images/page/1.jpg").refused);
    EXPECT_TRUE(LoopbackRoute::destination("http://127.0.0.1:4001/images/page/1.jpg").refused);
    EXPECT_TRUE(LoopbackRoute::mayConnect(reinterpret_cast<const sockaddr*>(&server), "http://other.example.test:8080/", 0));
}

// A stand-in on a port of its own, answering one page picture and one redirect.
class RouteTransfers : public LoopbackRouteTest {
protected:
    void SetUp() override {
        LoopbackRouteTest::SetUp();
        ASSERT_TRUE(server.start(0));
        apiserver::ServerReply page;
        page.body = "page bytes";
        page.contentType = "image/jpeg";
        server.script().setReply("/images/page/3.jpg", page);
        ASSERT_TRUE(earlier.held() && firstEver.held());
    }
    void TearDown() override {
        server.stop();
        LoopbackRouteTest::TearDown();
    }
    static std::string base(int port) { return "http://127.0.0.1:" + std::to_string(port) + "/"; }
    platform::net::HttpResult get(const std::string& url) {
        platform::net::HttpRequest request(url);
        request.timeoutSeconds = 5;
        return client.sendSynchronously(request);
    }

    apiserver::ApiServer server;
    // Other programs hold the ports the server had before.
    testsupport::HeldPort earlier;
    testsupport::HeldPort firstEver;
    platform::net::HttpClient client;
};

TEST_F(RouteTransfers, AStoredAddressReachesTheEmbeddedServerWhereItIsNowAndNeverAPortItLeft) {
    LoopbackRoute::toEmbedded(server.baseUrl());
    const std::string port = std::to_string(earlier.port());
    const std::vector<std::string> stored = {
        base(earlier.port()) + "images/page/3.jpg",
        "http://localhost:" + std::to_string(firstEver.port()) + "/images/page/3.jpg",
        "http://127.1:" + port + "/images/page/3.jpg",
        "http://2130706433:" + port + "/images/page/3.jpg",
        "http://[::1]:" + port + "/images/page/3.jpg",
        "http://127.0.0.1.:" + port + "/images/page/3.jpg",
    };
    for (const std::string& address : stored) {
        const auto result = get(address);
        ASSERT_TRUE(result.succeeded()) << address << ": " << result.error->underlying;
        EXPECT_EQ(result.response.status, 200);
        EXPECT_EQ(result.response.body, "page bytes");
        // The response names the address as stored: what keys on it finds it again.
        EXPECT_EQ(result.response.url, address);
    }
    EXPECT_EQ(server.script().requestCount("/images/page/3.jpg"), static_cast<int>(stored.size()));

    // A redirect to a port the server left is not followed there.
    apiserver::ServerReply moved;
    moved.status = 302;
    moved.headers = {{"Location", base(earlier.port()) + "images/page/3.jpg"}};
    server.script().setReply("/moved", moved);
    platform::net::HttpRequest request(server.baseUrl() + "moved");
    request.timeoutSeconds = 5;
    request.followRedirects = true;
    const auto redirected = client.sendSynchronously(request);
    EXPECT_FALSE(redirected.succeeded());
    EXPECT_EQ(earlier.connections(), 0);
    EXPECT_EQ(firstEver.connections(), 0);
}

TEST_F(RouteTransfers, WithAnOutsideServerAStoredLoopbackAddressFailsAtOnceAndNothingIsSent) {
    LoopbackRoute::toOutside(server.baseUrl());
    for (const int port : {earlier.port(), firstEver.port()}) {
        const auto result = get(base(port) + "images/page/3.jpg");
        ASSERT_FALSE(result.succeeded());
        EXPECT_EQ(result.error->kind, platform::net::HttpErrorKind::CannotConnect);
        EXPECT_EQ(result.error->description, platform::net::HttpError::describe(platform::net::HttpErrorKind::CannotConnect));
        EXPECT_NE(result.error->underlying.find("not sent"), std::string::npos) << result.error->underlying;
    }
    // The server's own addresses go as they are, in any spelling of its address.
    for (const std::string& own : {server.baseUrl() + "images/page/3.jpg",
                                   "http://127.1:" + std::to_string(server.port()) + "/images/page/3.jpg"}) {
        const auto result = get(own);
        ASSERT_TRUE(result.succeeded()) << own << ": " << result.error->underlying;
        EXPECT_EQ(result.response.body, "page bytes");
    }
    EXPECT_EQ(earlier.connections(), 0);
    EXPECT_EQ(firstEver.connections(), 0);
}

// The system's proxy setting, for the length of a test.
class ProxySetting {
public:
    ProxySetting(const char* name, const std::string& value) : name_(name) {
        if (const char* was = std::getenv(name)) was_ = was;
        ::setenv(name, value.c_str(), 1);
    }
    ~ProxySetting() {
        if (was_) ::setenv(name_, was_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> was_;
};

// An outside server named by a name, reached through a proxy on this device: the proxy is on the
// way, the server is where the request goes. A stored address of a port the server left still
// goes nowhere, the proxy's way included.
TEST_F(RouteTransfers, AnOutsideServerThroughAProxyHereIsReachedAndALeftPortStillIsNot) {
    testsupport::ForwardProxy proxy({{"comic-api.test", "127.0.0.1"}});
    ASSERT_TRUE(proxy.started());
    const ProxySetting setting("http_proxy", proxy.address());
    EXPECT_EQ(platform::net::ProxyChoice::forScheme("http").port, proxy.port());
    const std::string named = "http://comic-api.test:" + std::to_string(server.port()) + "/";
    LoopbackRoute::toOutside(named);
    const auto result = get(named + "images/page/3.jpg");
    ASSERT_TRUE(result.succeeded()) << result.error->underlying;
    EXPECT_EQ(result.response.body, "page bytes");
    EXPECT_EQ(proxy.targets(), std::vector<std::string>{"comic-api.test:" + std::to_string(server.port())});
    // Never through the proxy, never to the left port.
    for (const std::string& stored : {base(earlier.port()) + "images/page/3.jpg",
                                      "http://[::ffff:127.0.0.1]:" + std::to_string(earlier.port()) + "/images/page/3.jpg"})
        EXPECT_FALSE(get(stored).succeeded()) << stored;
    EXPECT_EQ(proxy.targets().size(), 1u);
    EXPECT_EQ(earlier.connections(), 0);

    // With the embedded server, the same proxy carries what does not lead here; what does goes
    // straight to the server.
    LoopbackRoute::toEmbedded(server.baseUrl());
    const auto pageHere = get(base(earlier.port()) + "images/page/3.jpg");
    ASSERT_TRUE(pageHere.succeeded()) << pageHere.error->underlying;
    const auto named2 = get(named + "images/page/3.jpg");
    ASSERT_TRUE(named2.succeeded()) << named2.error->underlying;
    EXPECT_EQ(proxy.targets().size(), 2u);
    EXPECT_EQ(earlier.connections(), 0);
}

}  // namespace
