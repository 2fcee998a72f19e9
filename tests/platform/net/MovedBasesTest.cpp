// The embedded server's moved addresses: where a stored address is sent, which stored addresses name
// the same thing, and a real transfer of an address under the server's earlier port reaching it
// where it is now, with nothing sent to the earlier port and the response naming the address asked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/net/HttpClient.h"
#include "platform/net/MovedBases.h"
#include "tests/support/HeldPort.h"
#include "tests/support/Replies.h"
#include "tests/support/TestEnvironment.h"
#include "tools/apiserver/ApiServer.h"

namespace {
using platform::net::MovedBases;

// The table is the process's: each test leaves it empty.
class MovedBasesTest : public testsupport::PlatformTest {
protected:
    void TearDown() override {
        MovedBases::clear();
        PlatformTest::TearDown();
    }
};

const std::string kFirst = "http://127.0.0.1:4001/";
const std::string kSecond = "http://127.0.0.1:4002/";
const std::string kNow = "http://127.0.0.1:4003/";

TEST_F(MovedBasesTest, AnAddressUnderAnEarlierBaseIsSentToTheCurrentOne) {
    MovedBases::set({kFirst, kSecond, kNow, "", "http://127.0.0.1:4009"}, kNow);
    const struct {
        std::string stored;
        std::string sent;
    } cases[] = {
        {kFirst + "images/page/1.jpg", kNow + "images/page/1.jpg"},
        {kSecond + "comic_v2/comicsread_v3?bid=1", kNow + "comic_v2/comicsread_v3?bid=1"},
        {kFirst, kNow},
        {kNow + "cover/1.png", kNow + "cover/1.png"},
        // Another port that begins with an earlier one's digits, another host, another scheme.
        {"http://127.0.0.1:40011/x", "http://127.0.0.1:40011/x"},
        {"http://127.0.0.1:4001x/", "http://127.0.0.1:4001x/"},
        {"http://localhost:4001/x", "http://localhost:4001/x"},
        {"https://127.0.0.1:4001/x", "https://127.0.0.1:4001/x"},
        // A base given without its final "/" was passed over.
        {"http://127.0.0.1:4009/x", "http://127.0.0.1:4009/x"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(MovedBases::destination(c.stored), c.sent) << c.stored;

    EXPECT_TRUE(MovedBases::same(kFirst + "icon/8.png", kNow + "icon/8.png"));
    EXPECT_TRUE(MovedBases::same(kFirst + "icon/8.png", kSecond + "icon/8.png"));
    EXPECT_FALSE(MovedBases::same(kFirst + "icon/8.png", kNow + "icon/9.png"));
    EXPECT_FALSE(MovedBases::same("http://localhost:4001/icon/8.png", kNow + "icon/8.png"));

    const std::vector<std::string> all = {kSecond + "p.png", kNow + "p.png", kFirst + "p.png"};
    EXPECT_EQ(MovedBases::aliases(kSecond + "p.png"), all);
    EXPECT_EQ(MovedBases::aliases("http://localhost:4001/p.png"), std::vector<std::string>{"http://localhost:4001/p.png"});

    // An outside server: nothing is sent elsewhere.
    MovedBases::clear();
    EXPECT_EQ(MovedBases::destination(kFirst + "images/page/1.jpg"), kFirst + "images/page/1.jpg");
    EXPECT_FALSE(MovedBases::same(kFirst + "icon/8.png", kNow + "icon/8.png"));
}

TEST_F(MovedBasesTest, ATransferOfAStoredAddressReachesTheServerWhereItIsNowAndNeverTheEarlierPort) {
    apiserver::ApiServer server;
    ASSERT_TRUE(server.start(0));
    apiserver::ServerReply page;
    page.body = "page bytes";
    page.contentType = "image/jpeg";
    server.script().setReply("/images/page/3.jpg", page);
    // Another program holds the server's earlier port; a second port was held before that.
    testsupport::HeldPort earlier;
    testsupport::HeldPort firstEver;
    ASSERT_TRUE(earlier.held() && firstEver.held());
    const auto base = [](int port) { return "http://127.0.0.1:" + std::to_string(port) + "/"; };
    MovedBases::set({base(firstEver.port()), base(earlier.port())}, server.baseUrl());

    platform::net::HttpClient client;
    for (const int port : {earlier.port(), firstEver.port()}) {
        platform::net::HttpRequest request(base(port) + "images/page/3.jpg");
        request.timeoutSeconds = 5;
        const auto result = client.sendSynchronously(request);
        ASSERT_TRUE(result.succeeded()) << result.error->underlying;
        EXPECT_EQ(result.response.status, 200);
        EXPECT_EQ(result.response.body, "page bytes");
        // The response names the address as stored: what keys on it finds it again.
        EXPECT_EQ(result.response.url, request.url);
    }
    EXPECT_EQ(server.script().requestCount("/images/page/3.jpg"), 2);
    EXPECT_EQ(earlier.connections(), 0);
    EXPECT_EQ(firstEver.connections(), 0);
    server.stop();
}

}  // namespace
