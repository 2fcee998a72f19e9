// Who a sealed or plain action acts for when other clients know a user's id or a device's id: a new
// key and token for a known device id act for nobody, while the device's own renewal of its key
// keeps its user; plain actions refuse users the server does not know; a bullet comment is the
// signed-in user's.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

#include "platform/crypto/Base64.h"
#include "platform/crypto/Digest.h"
#include "platform/crypto/RsaKeyPair.h"
#include "platform/crypto/RsaPublicKey.h"
#include "platform/foundation/Bundle.h"
#include "tests/support/TestEnvironment.h"
#include "tools/apiserver/ApiServer.h"
#include "tools/apiserver/CatalogueActions.h"
#include "tools/apiserver/SealedEnvelope.h"

namespace {

using apiserver::ApiRequest;
using apiserver::SampleCatalogue;
using apiserver::SealedEnvelope;
using Json = nlohmann::json;
using platform::crypto::Base64;

constexpr long long kVictim = SampleCatalogue::kFirstUserId + 7;
const std::string kDevice = "6F9619FF-8B86-D011-B42D-00C04FC964FF";

const platform::crypto::RsaKeyPair& serverKeys() {
    static const platform::crypto::RsaKeyPair keys = *platform::crypto::RsaKeyPair::generate(2048);
    return keys;
}

// What one client holds after the exchange.
struct Channel {
    std::string key;
    std::string iv;
    std::string token;
};

struct Answer {
    int code = 0;
    std::string message;
    Json info;
};

class SessionTakeoverTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        state = apiserver::installCatalogueActions(server);
        auto proof = apiserver::KeyExchangeService::readProofConstant(platform::Bundle::resourcesDir() / "ServiceKeys.plist");
        ASSERT_TRUE(proof);
        proofConstant = *proof;
        server.installKeyExchange(serverKeys(), proofConstant);
    }

    static Answer answerOf(const apiserver::ServerReply& reply, const Channel* sealedWith) {
        Json envelope = Json::parse(reply.body, nullptr, false);
        Answer out;
        out.code = envelope.value("code", 0);
        out.message = envelope.value("code_msg", "");
        out.info = envelope.value("info", Json());
        if (sealedWith && out.code == 200 && out.info.is_string() && !out.info.get<std::string>().empty()) {
            out.info = Json::parse(SealedEnvelope::open(out.info.get<std::string>(), sealedWith->key, sealedWith->iv).value_or("null"));
        }
        return out;
    }

    // A new key for the device, as any client that knows its id may ask (the token stays).
    Channel renewKey(const std::string& device, Channel channel = {}) {
        auto publicKey = platform::crypto::RsaPublicKey::fromPem(serverKeys().publicPem());
        const std::string sealedId = Base64::encode(*publicKey->encrypt(device));
        std::string proof = platform::crypto::md5Hex(proofConstant + sealedId);
        std::transform(proof.begin(), proof.end(), proof.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        ApiRequest request;
        request.method = "POST";
        request.path = apiserver::KeyExchangeService::kKeyPath;
        request.form["unicode"].content = sealedId;
        request.form["key"].content = proof;
        Answer answer = answerOf(server.answer(request), nullptr);
        EXPECT_EQ(answer.code, 200);
        const std::string joined = publicKey->recover(Base64::decode(answer.info.get<std::string>())).value_or("");
        EXPECT_EQ(joined.size(), 32u);
        channel.key = joined.substr(0, 16);
        channel.iv = joined.substr(16);
        return channel;
    }

    // A key and a new token for the device.
    Channel exchange(const std::string& device) {
        Channel channel = renewKey(device);
        Answer answer = answerOf(server.answer(tokenRequest(channel, device)), nullptr);
        EXPECT_EQ(answer.code, 200);
        if (answer.info.is_string())
            channel.token = SealedEnvelope::open(answer.info.get<std::string>(), channel.key, channel.iv).value_or("");
        return channel;
    }

    ApiRequest tokenRequest(const Channel& channel, const std::string& device) {
        ApiRequest request;
        request.method = "POST";
        request.path = apiserver::KeyExchangeService::kTokenPath;
        request.rawBody = SealedEnvelope::seal(Json{{"unicode", device}}.dump(4), channel.key, channel.iv);
        return request;
    }

    Answer sealed(const Channel& channel, const std::string& action, const Json& body) {
        ApiRequest request;
        request.method = "POST";
        request.path = "/comic_v2/" + action;
        if (!channel.token.empty()) request.query["token"] = channel.token;
        request.rawBody = SealedEnvelope::seal(body.dump(4), channel.key, channel.iv);
        return answerOf(server.answer(request), &channel);
    }

    Answer plain(const std::string& action, const Json& body) {
        ApiRequest request;
        request.method = "POST";
        request.path = "/comic/" + action;
        request.rawBody = body.dump(4);
        return answerOf(server.answer(request), nullptr);
    }

    long long firstTopic() { return state->topicList({.isgood = 0})[0]["id"].get<long long>(); }

    Json reply(long long userid, const std::string& content) {
        return Json{{"userid", std::to_string(userid)}, {"discussid", std::to_string(firstTopic())},
                    {"content", content}, {"isdiscussreplay", "1"}};
    }

    apiserver::ApiServer server;
    std::shared_ptr<apiserver::CatalogueState> state;
    std::string proofConstant;
};

TEST_F(SessionTakeoverTest, ANewExchangeForAKnownDeviceIdActsForNobody) {
    Channel victim = exchange(kDevice);
    ASSERT_FALSE(victim.token.empty());
    server.sessions().signIn(kDevice, kVictim);  // as "userlogin" ties them
    ASSERT_EQ(sealed(victim, "addreply", reply(kVictim, "本人")).code, 200);

    // Another client that learned the device id runs the exchange for it and posts as the user.
    Channel intruder = exchange(kDevice);
    ASSERT_FALSE(intruder.token.empty());
    Answer posted = sealed(intruder, "addreply", reply(kVictim, "冒名回复"));
    EXPECT_EQ(posted.code, 401);
    EXPECT_EQ(sealed(intruder, "adddiscuss_v2", Json{{"userid", std::to_string(kVictim)}, {"communityid", "1"},
                                                      {"content", "冒名话题"}})
                  .code,
              401);
    for (const auto& topic : state->topicList({.isgood = 0, .pagesize = 100})) EXPECT_NE(topic["content"], "冒名话题");
    auto replies = state->replies(firstTopic(), 1, 100);
    ASSERT_TRUE(replies);
    for (const auto& entry : *replies) EXPECT_NE(entry["content"], "冒名回复");
}

TEST_F(SessionTakeoverTest, TheDevicesOwnNewKeyKeepsItsTokenAndItsUser) {
    Channel device = exchange(kDevice);
    server.sessions().signIn(kDevice, kVictim);
    server.sessions().expireKey(kDevice);
    EXPECT_EQ(sealed(device, "addreply", reply(kVictim, "过期")).code, 902);
    // The client keeps its token through a new key, and with it its user.
    device = renewKey(kDevice, device);
    Answer posted = sealed(device, "addreply", reply(kVictim, "新钥匙"));
    EXPECT_EQ(posted.code, 200) << posted.message;
    EXPECT_EQ(posted.info["userid"], kVictim);
}

TEST_F(SessionTakeoverTest, PlainActionsRefuseUsersTheServerDoesNotKnow) {
    const long long topic = firstTopic();
    const Json before = *state->topic(topic, 0);
    for (int i = 0; i < 50; ++i) {
        Answer praised = plain("praiseadd", Json{{"discussid", std::to_string(topic)}, {"userid", std::to_string(123450 + i)},
                                                 {"praisetype", "0"}});
        EXPECT_EQ(praised.code, 401) << i;
    }
    EXPECT_EQ((*state->topic(topic, 0))["praisenum"], before["praisenum"]);
    // A known user's praise counts.
    EXPECT_EQ(plain("praiseadd", Json{{"discussid", std::to_string(topic)}, {"userid", std::to_string(kVictim)}, {"praisetype", "0"}})
                  .code,
              200);

    const std::string comic = std::to_string(state->catalogue().comics().front().bigbookid);
    EXPECT_EQ(plain("bigbookcollectadd", Json{{"userid", "987654"}, {"syncinfos", Json::array({{{"bigbookid", comic}, {"type", "0"}}})}})
                  .code,
              401);
    EXPECT_TRUE(state->collectionOf("987654").empty());
    const Json joining{{"userid", "987654"}, {"communitysectionid", "777"}, {"type", "0"}};
    EXPECT_EQ(plain("communitysectioncollect", joining).code, 401);
    // A user who signed in is known.
    state->registerLogin(987654, "login-token");
    EXPECT_EQ(plain("communitysectioncollect", joining).code, 200);
    EXPECT_EQ(plain("bigbookcollectadd", Json{{"userid", "987654"}, {"syncinfos", Json::array({{{"bigbookid", comic}, {"type", "0"}}})}})
                  .code,
              200);
}

TEST_F(SessionTakeoverTest, ABulletCommentIsTheSignedInUsersWhateverIdTheBodyNames) {
    Channel device = exchange(kDevice);
    server.sessions().signIn(kDevice, kVictim);
    const Json body{{"pageid", "p-77"}, {"content", "弹幕"}, {"userid", std::to_string(kVictim + 1)}};
    ASSERT_EQ(sealed(device, "pagediscussadd", body).code, 200);
    server.sessions().signIn(kDevice, 0);
    ASSERT_EQ(sealed(device, "pagediscussadd", Json{{"pageid", "p-77"}, {"content", "匿名"}, {"userid", "42"}}).code, 200);
    int found = 0;
    for (const auto& comment : state->bulletComments("p-77", 1, 500)) {
        if (comment["content"] == "弹幕") {
            ++found;
            EXPECT_EQ(comment["userid"], kVictim);
        } else if (comment["content"] == "匿名") {
            ++found;
            EXPECT_FALSE(comment.contains("userid"));
        }
    }
    EXPECT_EQ(found, 2);
}

TEST_F(SessionTakeoverTest, ATokenRequestLongerThanItsFewFieldsIsRefusedUntried) {
    Channel device = exchange(kDevice);
    ApiRequest request = tokenRequest(device, kDevice);
    request.rawBody = SealedEnvelope::seal(Json{{"unicode", kDevice}, {"pad", std::string(8000, 'x')}}.dump(), device.key, device.iv);
    Answer answer = answerOf(server.answer(request), nullptr);
    EXPECT_EQ(answer.code, 413);
    EXPECT_EQ(answerOf(server.answer(tokenRequest(device, kDevice)), nullptr).code, 200);
}

TEST(SessionStoreTest, IdleSessionsAreForgottenAndTheirNumberIsCapped) {
    auto now = apiserver::SessionStore::Clock::now();
    apiserver::SessionStore store({.maxSessions = 3, .idleLimit = std::chrono::minutes(10), .now = [&now] { return now; }});
    for (int i = 0; i < 3; ++i) {
        store.put({"device-" + std::to_string(i), "K" + std::to_string(i), "I", "tok-" + std::to_string(i)});
        now += std::chrono::minutes(1);
    }
    ASSERT_TRUE(store.findByToken("tok-0"));  // a use: device-1 is now the one unused the longest
    store.put({"device-3", "K3", "I", "tok-3"});
    EXPECT_EQ(store.size(), 3u);
    EXPECT_FALSE(store.findByToken("tok-1"));
    EXPECT_TRUE(store.findByToken("tok-0"));

    now += std::chrono::minutes(10);
    EXPECT_TRUE(store.findByToken("tok-3"));
    EXPECT_FALSE(store.findByToken("tok-2"));  // idle for 11 minutes
    EXPECT_FALSE(store.findByDevice("device-2"));
    EXPECT_FALSE(store.findByOpening(SealedEnvelope::seal("{\"unicode\":\"device-2\"}", "K2", "I")));
    EXPECT_TRUE(store.findByOpening(SealedEnvelope::seal("{\"unicode\":\"device-3\"}", "K3", "I")));
}

}  // namespace
