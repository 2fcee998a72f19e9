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
#include "tests/tools/StandInChannel.h"

namespace {

using apiserver::ApiRequest;
using apiserver::SampleCatalogue;
using apiserver::SealedEnvelope;
using Json = nlohmann::json;
using platform::crypto::Base64;

constexpr long long kVictim = SampleCatalogue::kFirstUserId + 7;
const std::string kDevice = "6F9619FF-8B86-D011-B42D-00C04FC964FF";

using toolstest::Answer;
using toolstest::Channel;

class SessionTakeoverTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        state = apiserver::installCatalogueActions(server);
        proofConstant = toolstest::standInProofConstant();
        ASSERT_FALSE(proofConstant.empty());
        server.installKeyExchange(toolstest::standInKeys(), proofConstant);
    }

    static Answer answerOf(const apiserver::ServerReply& reply, const Channel* sealedWith) {
        return toolstest::StandInChannel::answerOf(reply, sealedWith);
    }
    Channel renewKey(const std::string& device, Channel channel = {}) { return client.renewKey(device, channel); }
    Channel exchange(const std::string& device) { return client.exchange(device); }
    ApiRequest tokenRequest(const Channel& channel, const std::string& device) {
        return toolstest::StandInChannel::tokenRequest(channel, device);
    }
    Answer sealed(const Channel& channel, const std::string& action, const Json& body) {
        return client.sealed(channel, action, body);
    }
    Answer plain(const std::string& action, const Json& body) { return client.plain(action, body); }

    long long firstTopic() { return state->topicList({.isgood = 0})[0]["id"].get<long long>(); }

    Json reply(long long userid, const std::string& content) {
        return Json{{"userid", std::to_string(userid)}, {"discussid", std::to_string(firstTopic())},
                    {"content", content}, {"isdiscussreplay", "1"}};
    }

    apiserver::ApiServer server;
    toolstest::StandInChannel client{server};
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
    const Json joining{{"userid", "987654"}, {"communitysectionid", std::to_string(apiserver::SampleCatalogue::kFirstSectionId)}, {"type", "0"}};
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

TEST_F(SessionTakeoverTest, RepliesAndBulletCommentsOverTheirLengthAreRefusedAsTooLong) {
    Channel device = exchange(kDevice);
    server.sessions().signIn(kDevice, kVictim);
    struct Case {
        const char* action;
        std::size_t units;  // of a two-byte character, one UTF-16 unit each
        int code;
    };
    const Case cases[] = {
        {"addreply", 20000, 200}, {"addreply", 20001, 413}, {"pagediscussadd", 200, 200}, {"pagediscussadd", 201, 413},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + std::to_string(c.units));
        std::string content;
        for (std::size_t i = 0; i < c.units; ++i) content += "长";
        Json body = std::string(c.action) == "addreply" ? reply(kVictim, content) : Json{{"pageid", "p-9"}, {"content", content}};
        Answer answer = sealed(device, c.action, body);
        EXPECT_EQ(answer.code, c.code) << answer.message;
        if (c.code == 413) EXPECT_EQ(answer.message, "内容过长");
    }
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

namespace {

TEST(SessionStoreTest, AKeyIsTheSessionsOnlyWhenItOpensTheWholeTokenRequestOfItsDevice) {
    apiserver::SessionStore store;
    // Sorted first, so that its key is tried first.
    store.put({"A-device", "AAAAAAAAAAAAAAAA", "IIIIIIIIIIIIIIII", "tok-a"});
    store.put({"B-device", "BBBBBBBBBBBBBBBB", "JJJJJJJJJJJJJJJJ", "tok-b"});
    struct Case {
        const char* name;
        std::string opened;  // what the body opens to with A's key
    };
    const Case cases[] = {
        {"a number, then a NUL byte and anything", std::string("3\0{\"unicode\":\"A-device\"}", 25)},
        {"another device's request", "{\"unicode\":\"B-device\"}"},
        {"an object without the device", "{}"},
        {"not an object", "[\"A-device\"]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(store.findByOpening(SealedEnvelope::seal(c.opened, "AAAAAAAAAAAAAAAA", "IIIIIIIIIIIIIIII")));
    }
    auto found = store.findByOpening(SealedEnvelope::seal("{\n    \"unicode\": \"B-device\"\n}", "BBBBBBBBBBBBBBBB", "JJJJJJJJJJJJJJJJ"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->first.deviceId, "B-device");
}

}  // namespace
