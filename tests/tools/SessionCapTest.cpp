// The stand-in's cap on devices' sessions, met as clients meet it: the cap full of signed-in
// devices, new devices start their exchanges together and each still gets its token; the devices
// pushed out are the ones unused the longest, and such a device signs in again on a new token and
// goes on. A device that stopped before signing in goes before any signed-in one.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/TestEnvironment.h"
#include "tests/tools/StandInChannel.h"
#include "tools/apiserver/ApiServer.h"

namespace {

using Json = nlohmann::json;
using toolstest::Answer;
using toolstest::Channel;
using toolstest::StandInChannel;

constexpr std::size_t kSessionCap = 5;

class SessionCapTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        apiserver::ApiServer::Options options;
        options.maxSessions = kSessionCap;
        server = std::make_unique<apiserver::ApiServer>(options);
        server->installKeyExchange(toolstest::standInKeys(), toolstest::standInProofConstant());
        client = std::make_unique<StandInChannel>(*server);
    }

    static std::string device(int n) { return "CAP-DEVICE-" + std::to_string(n); }

    Answer signIn(const Channel& channel, int n) {
        const std::string token = "guesttoken" + std::to_string(n);
        return client->sealed(channel, "userlogin",
                              Json{{"islogout", "1"}, {"uid", "guest-cap-" + std::to_string(n)}, {"screen_name", "qvl" + token},
                                   {"access_token", token}, {"platform", "1"}});
    }

    // A sealed call, which needs the device's token (901 without one the server knows).
    Answer act(const Channel& channel) { return client->sealed(channel, "comicsfilterlist_v2", Json::object()); }

    Channel takeToken(Channel channel, const std::string& id) {
        Answer answer = StandInChannel::answerOf(server->answer(StandInChannel::tokenRequest(channel, id)), nullptr);
        EXPECT_EQ(answer.code, 200) << id << ": " << answer.message;
        if (answer.info.is_string())
            channel.token = apiserver::SealedEnvelope::open(answer.info.get<std::string>(), channel.key, channel.iv).value_or("");
        return channel;
    }

    std::unique_ptr<apiserver::ApiServer> server;
    std::unique_ptr<StandInChannel> client;
};

TEST_F(SessionCapTest, NewDevicesAtTheCapAllGetTokensAndAPushedOutUserSignsInAgain) {
    // The cap full of signed-in devices, device 0 used the longest ago.
    std::vector<Channel> signedIn;
    for (int n = 0; n < static_cast<int>(kSessionCap); ++n) {
        signedIn.push_back(client->exchange(device(n)));
        ASSERT_EQ(signIn(signedIn.back(), n).code, 200);
    }
    // Devices 2 and up are used again: 0 and 1 are the least recently used.
    for (int n = 2; n < static_cast<int>(kSessionCap); ++n) ASSERT_NE(act(signedIn[n]).code, 901);

    // Two new devices fetch their keys before either asks for its token.
    Channel first = client->renewKey(device(100));
    Channel second = client->renewKey(device(101));
    first = takeToken(first, device(100));
    second = takeToken(second, device(101));
    EXPECT_FALSE(first.token.empty());
    EXPECT_FALSE(second.token.empty());
    EXPECT_EQ(server->sessions().size(), kSessionCap);

    // The two unused the longest went; the others still act with their tokens.
    EXPECT_EQ(act(signedIn[0]).code, 901);
    EXPECT_EQ(act(signedIn[1]).code, 901);
    for (int n = 2; n < static_cast<int>(kSessionCap); ++n) EXPECT_NE(act(signedIn[n]).code, 901) << n;

    // A pushed-out device runs the exchange again and signs in again.
    Channel again = client->exchange(device(0));
    Answer login = signIn(again, 0);
    ASSERT_EQ(login.code, 200) << login.message;
    EXPECT_NE(act(again).code, 901);
}

// The order in which sessions go at the cap, on the store's own clock: nobody signed in and idle
// past the exchange's grace first, then signed in, then devices still in their exchange; each
// group the one unused the longest first.
TEST(SessionCapOrder, IdleUnsignedGoFirstThenSignedInThenDevicesInTheirExchange) {
    using Clock = apiserver::SessionStore::Clock;
    Clock::time_point now = Clock::now();
    apiserver::SessionStore::Limits limits;
    limits.maxSessions = 3;
    limits.exchangeGrace = std::chrono::minutes(10);
    limits.now = [&now] { return now; };
    apiserver::SessionStore store(limits);
    auto put = [&](const std::string& id, long long user) {
        apiserver::DeviceSession session;
        session.deviceId = id;
        session.token = "token-" + id;
        store.put(session);
        if (user != 0) store.signIn(id, user);
        now += std::chrono::minutes(1);
    };
    put("idle-unsigned", 0);
    put("signed-old", 7);
    put("signed-new", 8);
    now += std::chrono::minutes(30);  // the unsigned device's exchange is long past
    put("newcomer-1", 0);
    EXPECT_FALSE(store.findByDevice("idle-unsigned")) << "nobody signed in on it: it goes first";
    put("newcomer-2", 0);
    EXPECT_FALSE(store.findByDevice("signed-old")) << "then the signed-in one unused the longest";
    EXPECT_TRUE(store.findByDevice("newcomer-1")) << "a device in its exchange stays";
    put("newcomer-3", 0);
    EXPECT_FALSE(store.findByDevice("signed-new"));
    EXPECT_TRUE(store.findByDevice("newcomer-1") && store.findByDevice("newcomer-2") && store.findByDevice("newcomer-3"));
    put("newcomer-4", 0);
    EXPECT_FALSE(store.findByDevice("newcomer-1")) << "only newcomers left: the oldest of them goes";
    EXPECT_EQ(store.size(), 3u);
}

}  // namespace
