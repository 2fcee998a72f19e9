#pragma once
// The typed calls against the stand-in server with its sample catalogue, on a loopback port.
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "core/net/EncryptionManager.h"
#include "core/net/NetHTTPServer.h"
#include "core/net/NetServiceHosts.h"
#include "core/store/CacheManager.h"
#include "core/store/GlobalUserInfo.h"
#include "platform/foundation/DecimalText.h"
#include "platform/foundation/Value.h"
#include "tests/core/net/ServiceAddresses.h"
#include "tests/support/Received.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/Replies.h"
#include "tests/support/ScreenRequests.h"
#include "tools/apiserver/ApiServer.h"
#include "tools/apiserver/CatalogueActions.h"

namespace nettest {

using platform::Value;

// One call of a table: what it sends, and the parameters the server must receive.
struct SentCase {
    std::string name;
    std::function<void()> call;
    std::string path;    // "/comic/getproad", "/comic_v2/addreply"
    std::string method;  // "GET" or "POST"
    Value params;        // a GET's query without the common parameters, or a POST's (opened) body
};

using testsupport::Received;

// How a list call answers a scripted reply envelope: a list of `count` items or nothing, and the
// error text.
struct ListShapeCase {
    std::string name;
    Value envelope;
    std::optional<std::size_t> count;
    std::optional<std::string> error;
};

class NetworkServiceFixture : public testsupport::PlatformTest {
protected:
    static constexpr const char* kKey = "K1234567890abcde";
    static constexpr const char* kIv = "I1234567890abcde";
    static constexpr const char* kToken = "sample-device-token";
    static constexpr const char* kDevice = "device-1";
    static constexpr double kRequestTimeout = 60;
    // The longest a test waits for an answer: the program's time-out answers before it.
    static constexpr double kAnswerBound = kRequestTimeout + 30;

    void SetUp() override {
        PlatformTest::SetUp();
        ASSERT_TRUE(server.start(0));
        state = apiserver::installCatalogueActions(server);
        ASSERT_TRUE(NetServiceHosts::writeOverlay(servicesAt(server.baseUrl())));
        // The program's own time-out, which the awaits below outlast: on a loaded machine a large
        // sealed request may take many seconds, and the program's answer is what a test checks.
        NetHTTPServer::setRequestTimeoutForTesting(kRequestTimeout);
    }

    void TearDown() override {
        // Let answers still on their way land before the server goes.
        EXPECT_TRUE(testsupport::settleReplies()) << "a request never ended";
        server.stop();
        EncryptionManager::resetForTesting();
        NetHTTPServer::setRequestTimeoutForTesting(std::nullopt);
        PlatformTest::TearDown();
    }

    // Waits until every request sent has been answered and its answer handled, and at least
    // `atLeast` seconds have passed (for work the answers start).
    static void settleReplies(double atLeast = 0) {
        EXPECT_TRUE(testsupport::settleReplies(atLeast, kAnswerBound)) << "a request never ended";
    }
    // The path's next request is held at the server until releaseHeld(): answers come in the order
    // a test needs, however long the machine takes to send the others.
    void holdNext(const std::string& path) { server.script().delayNext(path, testsupport::kHeld); }
    // Answers every held request and waits until the answers are handled.
    void releaseHeld() {
        EXPECT_TRUE(testsupport::releaseHeld(server.script(), kAnswerBound)) << "a request never ended";
    }

    // Signs a user in as the settings store keeps them; the server learns the login token.
    void signIn(long long userid, const std::string& loginToken = "login-token-1") {
        auto& user = GlobalUserInfo::sharedInstance();
        user.setUid(std::to_string(userid));
        user.setLoginToken(loginToken);
        user.setIsLogin(true);
        state->registerLogin(userid, loginToken);
        server.sessions().signIn(kDevice, userid);
    }

    // The key, initialisation vector and token of a finished key exchange, on both sides.
    void openSealedChannel() {
        EXPECT_TRUE(CacheManager::cacheObject(Value(kKey), EncryptionManager::kAESKeyCacheKey));
        EXPECT_TRUE(CacheManager::cacheObject(Value(kIv), EncryptionManager::kAESIVCacheKey));
        EXPECT_TRUE(CacheManager::cacheObject(Value(kToken), EncryptionManager::kTokenCacheKey));
        apiserver::DeviceSession session{kDevice, kKey, kIv, kToken};
        // The device of a user signed in here, as "userlogin" ties them.
        const auto& user = GlobalUserInfo::sharedInstance();
        if (user.isLogin()) session.userid = platform::decimalValue(user.uid()).value_or(0);
        server.sessions().put(session);
    }

    // Waits for the completion, then a moment more, in which a second answer would land.
    template <class R>
    void await(Received<R>& got) {
        ASSERT_TRUE(runUntil([&] { return got.calls > 0; }, kAnswerBound));
        runUntil([] { return false; }, 0.05);
        EXPECT_EQ(got.calls, 1);
    }

    // Scripts each case's envelope on `path` and checks what `fetch` (one call, awaited) received.
    template <class List>
    void checkListShapes(const std::string& path, const std::vector<ListShapeCase>& cases,
                         const std::function<Received<List>()>& fetch) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            scriptReply(path, c.envelope);
            auto got = fetch();
            ASSERT_EQ(got.result.has_value(), c.count.has_value());
            if (c.count) {
                EXPECT_EQ(got.result->size(), *c.count);
            }
            EXPECT_EQ(got.error, c.error);
        }
    }

    // Runs `call` and waits until the server has received one more request on `path`.
    bool sendAndWait(const std::function<void()>& call, const std::string& path) {
        const int before = server.script().requestCount(path);
        call();
        return runUntil([&] { return server.script().requestCount(path) > before; }, kAnswerBound);
    }

    // What the code under test sends from now on: the requests of `paths` that arrive.
    testsupport::ScreenRequests sentFromNow(std::vector<std::string> paths) {
        return testsupport::ScreenRequests(server.script(), std::move(paths));
    }

    // The parameters the server received on the path's last request (see SentCase).
    Value receivedParams(const std::string& path) {
        auto request = server.script().lastRequest(path);
        if (!request) return Value();
        if (request->method != "GET") return request->body;
        static const std::set<std::string> common = {"channelId", "mobileModel", "osVersionCode", "appVersionName",
                                                     "appType"};
        Value params = Value::object();
        for (const auto& [key, value] : request->query)
            if (!common.count(key)) params[key] = value;
        return params;
    }

    void checkSent(const std::vector<SentCase>& cases) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            ASSERT_TRUE(sendAndWait(c.call, c.path)) << "nothing arrived at " << c.path;
            auto request = server.script().lastRequest(c.path);
            ASSERT_TRUE(request.has_value());
            EXPECT_EQ(request->method, c.method);
            EXPECT_EQ(receivedParams(c.path), c.params);
            if (c.path.rfind("/comic_v2/", 0) == 0) EXPECT_EQ(request->param("token"), kToken);
            else EXPECT_EQ(request->param("token"), "");
        }
    }

    // A reply envelope scripted for every request of the path.
    void scriptReply(const std::string& path, const Value& envelope) {
        server.script().setReply(path, apiserver::ServerReply::json(envelope));
    }
    static Value ok(const Value& info) { return Value{{"code", 200}, {"code_msg", "成功"}, {"info", info}}; }

    apiserver::ApiServer server;
    std::shared_ptr<apiserver::CatalogueState> state;
};


}  // namespace nettest
