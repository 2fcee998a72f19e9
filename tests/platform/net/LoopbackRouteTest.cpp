// Where a loopback address goes: with the embedded server, every loopback address under any port
// reaches it where it is now; with an outside server, one not on its port is never sent; keys and
// comparisons take one thing named under two ports for one. Real transfers show that nothing
// reaches a port the server no longer holds, a redirect and a name of this host included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/net/HttpClient.h"
#include "platform/net/LoopbackRoute.h"
#include "tests/support/HeldPort.h"
#include "tests/support/Replies.h"
#include "tests/support/TestEnvironment.h"
#include "tools/apiserver/ApiServer.h"

namespace {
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

TEST_F(LoopbackRouteTest, EveryLoopbackAddressGoesToTheEmbeddedServerWhereItIsNow) {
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
        {"http://localhost:4001/x", kNow + "x"},
        {"HTTP://LocalHost.:4001/x", kNow + "x"},
        {"http://a.localhost:9/x", kNow + "x"},
        {"http://[::1]:4001/x", kNow + "x"},
        {"http://[::ffff:127.0.0.1]:4001/x", kNow + "x"},
        {"http://127.0.0.2:4001/x", kNow + "x"},
        {"http://0.0.0.0:4001/x", kNow + "x"},
        {"https://127.0.0.1:4001/x", kNow + "x"},
        {"http://user@127.0.0.1:4001/x", kNow + "x"},
        {kNow + "cover/1.png", kNow + "cover/1.png"},
        // Not on this host, or no address a transfer can make.
        {"http://example.test:4001/x", "http://example.test:4001/x"},
        {"http://127.0.0.1.example.test:4001/x", "http://127.0.0.1.example.test:4001/x"},
        {"http://127.0.0.1:4001x/", "http://127.0.0.1:4001x/"},
        {"http://127.0.0.1:70000/", "http://127.0.0.1:70000/"},
        {"ftp://127.0.0.1:4001/x", "ftp://127.0.0.1:4001/x"},
        {"127.0.0.1:4001/x", "127.0.0.1:4001/x"},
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
    EXPECT_FALSE(LoopbackRoute::same("http://127.0.0.1:4001/icon/8.png", kNow + "icon/9.png"));
    EXPECT_FALSE(LoopbackRoute::same("http://example.test:4001/icon/8.png", kNow + "icon/8.png"));
    EXPECT_EQ(LoopbackRoute::canonical("http://127.0.0.1:4001/p.png"), LoopbackRoute::canonical(kNow + "p.png"));
    EXPECT_EQ(LoopbackRoute::keys("http://127.0.0.1:4001/p.png"),
              (std::vector<std::string>{LoopbackRoute::canonical(kNow + "p.png"), "http://127.0.0.1:4001/p.png"}));
    EXPECT_EQ(LoopbackRoute::keys("http://example.test/p.png"), std::vector<std::string>{"http://example.test/p.png"});

    // Without a server set, addresses go as they are and are keyed as they are.
    LoopbackRoute::clear();
    EXPECT_EQ(LoopbackRoute::destination("http://127.0.0.1:4001/x").url, "http://127.0.0.1:4001/x");
    EXPECT_FALSE(LoopbackRoute::same("http://127.0.0.1:4001/icon/8.png", kNow + "icon/8.png"));
}

TEST_F(LoopbackRouteTest, WithAnOutsideServerNoLoopbackAddressOffItsPortIsSent) {
    for (const std::string outside : {"http://127.0.0.1:8080/", "http://api.example.test/"}) {
        SCOPED_TRACE(outside);
        LoopbackRoute::toOutside(outside);
        for (const std::string stored : {"http://127.0.0.1:4001/images/page/1.jpg", "http://localhost:4001/x",
                                         "http://127.0.0.1/x", "http://[::1]:4001/x"}) {
            const auto route = LoopbackRoute::destination(stored);
            ASSERT_TRUE(route.refused) << stored;
            EXPECT_NE(route.refused->find("not sent"), std::string::npos) << *route.refused;
        }
        EXPECT_FALSE(LoopbackRoute::destination("http://api.example.test/x").refused);
        // An outside server's addresses are its own: nothing is keyed across ports.
        EXPECT_FALSE(LoopbackRoute::same("http://127.0.0.1:4001/icon/8.png", "http://127.0.0.1:8080/icon/8.png"));
    }
    LoopbackRoute::toOutside("http://127.0.0.1:8080/");
    EXPECT_FALSE(LoopbackRoute::destination("http://127.0.0.1:8080/x").refused);
    EXPECT_FALSE(LoopbackRoute::destination("http://localhost:8080/x").refused);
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
    for (const std::string& stored :
         {base(earlier.port()) + "images/page/3.jpg", "http://localhost:" + std::to_string(firstEver.port()) + "/images/page/3.jpg"}) {
        const auto result = get(stored);
        ASSERT_TRUE(result.succeeded()) << stored << ": " << result.error->underlying;
        EXPECT_EQ(result.response.status, 200);
        EXPECT_EQ(result.response.body, "page bytes");
        // The response names the address as stored: what keys on it finds it again.
        EXPECT_EQ(result.response.url, stored);
    }
    EXPECT_EQ(server.script().requestCount("/images/page/3.jpg"), 2);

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
    // The server's own addresses go as they are.
    const auto own = get(server.baseUrl() + "images/page/3.jpg");
    ASSERT_TRUE(own.succeeded()) << own.error->underlying;
    EXPECT_EQ(own.response.body, "page bytes");
    EXPECT_EQ(earlier.connections(), 0);
    EXPECT_EQ(firstEver.connections(), 0);
}

}  // namespace
