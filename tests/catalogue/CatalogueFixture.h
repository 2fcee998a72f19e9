#pragma once
// The catalogue against the stand-in server on loopback: the sample catalogue with its comic-detail
// actions, the sealed channel already open on both sides, the push SDK and alerts in test mode, and
// helpers that load comics the way the detail page does and wait for the server.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "catalogue/ComicDetailNetworkHelper.h"
#include "catalogue/VUpdateComicInfoHelper.h"
#include "core/net/EncryptionManager.h"
#include "core/net/NetHTTPServer.h"
#include "core/net/NetServiceHosts.h"
#include "core/store/CacheManager.h"
#include "core/store/DBOperator_bigbook_info.h"
#include "core/store/GlobalUserInfo.h"
#include "platform/device/StatusBar.h"
#include "platform/runtime/MainLoop.h"
#include "platform/foundation/Value.h"
#include "platform/sdk/PushSDK.h"
#include "platform/ui/AlertView.h"
#include "tests/core/net/ServiceAddresses.h"
#include "tests/support/Received.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/Replies.h"
#include "tools/apiserver/ApiServer.h"
#include "tools/apiserver/CatalogueActions.h"
#include "tools/apiserver/ComicDetailActions.h"
#include "tools/apiserver/SealedEnvelope.h"

namespace cataloguetest {

using platform::Value;

// Sample comics: 10001 has one station, 10002 three (200011, 200012, 200013), 10008 three stations
// of about 1,500 chapters each.
constexpr long long kOneStationComic = 10001;
constexpr long long kOneStationBook = 200001;
constexpr long long kThreeStationComic = 10002;
constexpr long long kLongListComic = 10008;
constexpr long long kUnknownComic = 99999;

using testsupport::Received;

class CatalogueFixture : public testsupport::PlatformTest {
protected:
    static constexpr const char* kKey = "K1234567890abcde";
    static constexpr const char* kIv = "I1234567890abcde";
    static constexpr const char* kToken = "catalogue-device-token";

    void SetUp() override {
        PlatformTest::SetUp();
        platform::PushSDK::resetForTesting();
        platform::ui::AlertView::resetForTesting();
        platform::StatusBar::reset();
        VUpdateComicInfoHelper::resetForTesting();
        GlobalUserInfo::resetForTesting();
        ASSERT_TRUE(server.start(0));
        state = apiserver::installCatalogueActions(server);
        detail = apiserver::installComicDetailActions(server, state);
        ASSERT_TRUE(NetServiceHosts::writeOverlay(nettest::servicesAt(server.baseUrl())));
        NetHTTPServer::setRequestTimeoutForTesting(60.0);  // a loaded machine may answer slowly
        EXPECT_TRUE(CacheManager::cacheObject(Value(kKey), EncryptionManager::kAESKeyCacheKey));
        EXPECT_TRUE(CacheManager::cacheObject(Value(kIv), EncryptionManager::kAESIVCacheKey));
        EXPECT_TRUE(CacheManager::cacheObject(Value(kToken), EncryptionManager::kTokenCacheKey));
        server.sessions().put(apiserver::DeviceSession{"device-1", kKey, kIv, kToken});
    }

    void TearDown() override {
        detail->releaseAll();
        settleReplies();  // answers still on their way land before the server goes
        server.stop();
        EncryptionManager::resetForTesting();
        NetHTTPServer::setRequestTimeoutForTesting(std::nullopt);
        platform::ui::AlertView::resetForTesting();
        platform::PushSDK::resetForTesting();
        PlatformTest::TearDown();
    }

    // Runs the main loop for a while, so that work already posted runs, and on until every request
    // sent by then has been answered (bounded): a request sent in that time has arrived at the
    // server however long a loaded machine takes, so the server's counts can be compared.
    static void settle(double seconds = 0.3) { testsupport::settleReplies(seconds, kSettleBound); }
    static constexpr double kSettleBound = 20;
    // Runs the main loop for a while, so that work already posted runs, without waiting for the
    // answers on their way (a test that shows what the screen looks like before they come).
    static void runPosted(double seconds = 0.3) { runUntil([] { return false; }, seconds); }
    // Runs the main loop until every request sent has been answered and its answer handled, and at
    // least `atLeast` seconds have passed.
    static void settleReplies(double atLeast = 0) {
        EXPECT_TRUE(testsupport::settleReplies(atLeast)) << "a request never ended";
    }

    int requests(const std::string& path) { return server.script().requestCount(path); }
    // Runs the main loop until the server has received `count` requests on the path.
    bool waitForRequests(const std::string& path, int count, double timeout = 60.0) {
        return runUntil([&] { return requests(path) >= count; }, timeout);
    }

    // The reply envelope scripted for every request of the path; a sealed path gets its info sealed.
    void scriptInfo(const std::string& path, const Value& info) {
        Value envelope = {{"code", 200}, {"code_msg", "成功"}};
        envelope["info"] = path.rfind("/comic_v2/", 0) == 0 ? Value(apiserver::SealedEnvelope::seal(info.dump(), kKey, kIv))
                                                            : info;
        server.script().setReply(path, apiserver::ServerReply::json(envelope));
    }
    void scriptFailure(const std::string& path) {
        server.script().setReply(path, apiserver::ServerReply::json(
                                           Value{{"code", 500}, {"code_msg", "服务器繁忙"}, {"info", nullptr}}));
    }

    // The comic and its stations loaded from the server as the detail page does (nothing stored
    // before); the record the page got.
    std::shared_ptr<BigBook> loadComic(long long id) {
        Received<std::shared_ptr<BigBook>> comic;
        Received<Value> stations;
        ComicDetailNetworkHelper::getBigBookInfoWithBigBookId(std::to_string(id), comic.block());
        ComicDetailNetworkHelper::getSourceStationInfoWithBigBookId(std::to_string(id), stations.block());
        EXPECT_TRUE(runUntil([&] { return comic.calls > 0 && stations.calls > 0; }, 10)) << id;
        return comic.result;
    }

    // The stored row of a comic, or null.
    static Value row(long long id) { return DBOperator_bigbook_info::queryBigbookInfoWithId(id).value_or(Value()); }

    void signIn(long long userid) {
        auto& user = GlobalUserInfo::sharedInstance();
        user.setUid(std::to_string(userid));
        user.setLoginToken("login-token-1");
        user.setIsLogin(true);
    }

    apiserver::ApiServer server;
    std::shared_ptr<apiserver::CatalogueState> state;
    std::shared_ptr<apiserver::ComicDetailState> detail;
};

}  // namespace cataloguetest
