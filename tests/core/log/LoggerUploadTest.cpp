// Upload passes against the stand-in log services on loopback.
#include <nlohmann/json.hpp>

#include "core/log/LogServiceHosts.h"
#include "platform/device/DeviceIdentifiers.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/JsonParse.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "tests/core/log/LoggerFixture.h"
#include "tools/apiserver/ApiServer.h"

namespace {
using logtest::LoggerTest;
using nlohmann::json;

// Runs whole upload passes against a local server that plays both the configuration and the upload
// service. A pass asks for the configuration, sends the stored records its entries select, and
// removes from the store those the service accepted. The tests then compare what the server
// received with what is still stored. The logger must be started before a pass, which SetUp does,
// and pass() waits for the background work, so results can be read as soon as it returns.
class LoggerUploadTest : public LoggerTest {
protected:
    void SetUp() override {
        LoggerTest::SetUp();
        // Port 0 lets the system choose a free port, so baseUrl is read only after the start.
        ASSERT_TRUE(server.start(0));
        // The hosts are redirected before the logger starts, so that its requests go to the local
        // server from the beginning.
        LogServiceHosts::setOverride(LogServiceHosts::onOneHost(server.baseUrl()));
        LoggerManager::logIntial();
    }
    void TearDown() override {
        // The logger is wound down first, because work it still has queued may need the server.
        LoggerTest::TearDown();
        server.stop();
    }

    // One pass, run to its end.
    static void pass() {
        LoggerManager::getUserLogConfig();
        LoggerManager::waitUntilIdle();
    }

    std::vector<std::string> uploadedMessages() {
        std::vector<std::string> messages;
        // A record without a message shows up as "?" in the comparison instead of throwing.
        for (const auto& upload : server.logService().uploads()) messages.push_back(upload.record.value("message", "?"));
        return messages;
    }

    int configRequests() { return server.script().requestCount("/mereth/getlogconfig"); }

    // A public record "A", a book record "B" and a crash record "C", in that order.
    static void storeThreeKinds() {
        // The second argument decides the kind: 1 gives a public record and 2 a book record, both
        // of level 1. The crash record is public with level 2, so the three differ in part name or
        // level.
        store("A", 1);
        store("B", 2);
        auto crash = CrashInfo{"E", "C", {}};
        LoggerManager::logCrash(&crash);
    }

    apiserver::ApiServer server;
};

std::string shortName(const std::string& message) {
    // Crash records start with the exception type; their reason here is "C".
    return message.rfind("exception type", 0) == 0 ? "C" : message;
}

TEST_F(LoggerUploadTest, ConfigurationSelectsTheRecordsToUpload) {
    struct Case {
        const char* name;
        json config;
        std::vector<std::string> uploaded;
        std::vector<std::string> remaining;
    };
    // A "public" entry selects by level alone, 1 or 2, whatever the record's part name; a "book"
    // entry selects by part name and ignores its level. Each entry makes its own selection, so B
    // is sent twice when public 1 and book 1 are both present. Records are sent entry by entry,
    // which is why public 2 before public 1 gives C, A, B.
    const std::vector<Case> cases = {
        {"public 1 takes every level-1 record, book ones too", json::parse(R"([{"partname":"public","level":1}])"),
         {"A", "B"}, {"C"}},
        {"public 2 takes the crash records", json::parse(R"([{"partname":"public","level":2}])"), {"C"}, {"A", "B"}},
        {"book takes book records whatever the level", json::parse(R"([{"partname":"book","level":7}])"), {"B"},
         {"A", "C"}},
        {"public 1 and book 1 send the book record twice",
         json::parse(R"([{"partname":"public","level":1},{"partname":"book","level":1}])"), {"A", "B", "B"}, {"C"}},
        {"configurations keep their order", json::parse(R"([{"partname":"public","level":2},{"partname":"public","level":1}])"),
         {"C", "A", "B"}, {}},
        {"public with another level takes nothing", json::parse(R"([{"partname":"public","level":3}])"), {},
         {"A", "B", "C"}},
        {"another part name takes nothing", json::parse(R"([{"partname":"reader","level":1}])"), {}, {"A", "B", "C"}},
        {"an empty configuration takes nothing", json::array(), {}, {"A", "B", "C"}},
        {"a configuration that is not a list takes nothing", json{{"partname", "public"}, {"level", 1}}, {},
         {"A", "B", "C"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one home folder and one server, so the store and the uploads are emptied
        // before each.
        EXPECT_TRUE(CacheManager::deleteObjectForKey(LoggerManager::kStoreKey));
        server.logService().clearUploads();
        storeThreeKinds();
        server.logService().setConfig(c.config);

        pass();
        std::vector<std::string> uploaded;
        for (const auto& m : uploadedMessages()) uploaded.push_back(shortName(m));
        EXPECT_EQ(uploaded, c.uploaded);
        std::vector<std::string> remaining;
        for (const auto& m : storedMessages()) remaining.push_back(shortName(m));
        EXPECT_EQ(remaining, c.remaining);
    }
}

TEST_F(LoggerUploadTest, UploadCarriesTheRecordAndTheDeviceAndSignedInUser) {
    // The & in the token would split the parameter if it were sent unescaped, so the exact
    // comparisons below also check the escaping.
    signIn("10086", "LOGIN&TOKEN");
    server.logService().setConfig(json::parse(R"([{"partname":"public","level":1}])"));
    store("页面下载失败");
    pass();

    const auto vendor = platform::DeviceIdentifiers::identifierForVendor();
    auto config = server.script().lastRequest("/mereth/getlogconfig");
    ASSERT_TRUE(config);
    EXPECT_EQ(config->param("system"), "2");
    EXPECT_EQ(config->param("project"), "1");
    EXPECT_EQ(config->param("tk"), "LOGIN&TOKEN");
    EXPECT_EQ(config->param("machineid"), vendor);

    auto uploads = server.logService().uploads();
    ASSERT_EQ(uploads.size(), 1u);
    const auto& body = uploads[0].body;
    EXPECT_EQ(body["system"], "2");
    EXPECT_EQ(body["project"], "1");
    EXPECT_EQ(body["machineid"], vendor);
    // The record travels as JSON text inside the data field, not as a nested object.
    ASSERT_TRUE(body["data"].is_string());
    const auto& record = uploads[0].record;
    EXPECT_EQ(record.size(), 11u);
    EXPECT_EQ(record["message"], "页面下载失败");
    EXPECT_EQ(record["userToken"], "LOGIN&TOKEN");
    EXPECT_EQ(record["userUNID"], "10086");
    EXPECT_EQ(record["userUN"], "(null)");
    // This is 07:09:26 UTC shown eight hours ahead.
    EXPECT_EQ(record["time"], "2026-03-14 15:09:26 +0000");
    auto put = server.script().lastRequest("/api/LogApi/Put");
    ASSERT_TRUE(put);
    EXPECT_EQ(put->header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_TRUE(storedMessages().empty());

    // The token reaches only the log service, never the process's own output.
    for (const auto& line : platform::Log::captured()) EXPECT_EQ(line.find("TOKEN"), std::string::npos) << line;
}

TEST_F(LoggerUploadTest, SignedOutConfigurationRequestCarriesAnEmptyToken) {
    pass();
    auto config = server.script().lastRequest("/mereth/getlogconfig");
    ASSERT_TRUE(config);
    // The key is looked up by itself, because an empty value alone might not tell an empty
    // parameter from an absent one.
    EXPECT_TRUE(config->query.count("tk"));
    EXPECT_EQ(config->param("tk"), "");
    EXPECT_FALSE(config->param("machineid").empty());
}

TEST_F(LoggerUploadTest, RecordsOfTheSameMillisecondAreToldApart) {
    // The clock stands still: both records carry the same log id.
    store("public record");
    store("book record", 2);
    auto logs = LoggerManager::storedLogs();
    ASSERT_EQ(logs.size(), 2u);
    // Equal ids are the premise here: removing by id alone would also take the public record,
    // which was never sent.
    ASSERT_EQ(logs[0]->logID, logs[1]->logID);

    server.logService().setConfig(json::parse(R"([{"partname":"book","level":1}])"));
    pass();
    EXPECT_EQ(uploadedMessages(), std::vector<std::string>{"book record"});
    EXPECT_EQ(storedMessages(), std::vector<std::string>{"public record"});
}

TEST_F(LoggerUploadTest, FailingUploadsKeepTheStoreBounded) {
    server.logService().setConfig(json::parse(R"([{"partname":"public","level":1},{"partname":"book","level":1}])"));
    server.logService().failUploads(500, "服务器忙");
    store("A");
    store("B", 2);
    for (int i = 0; i < 4; ++i) pass();
    EXPECT_EQ(storedMessages(), (std::vector<std::string>{"A", "B"}));
    // Each pass sends three times: A and B for the public entry and B again for the book entry.
    // Four passes make 12 requests, and the store still holds just the two records, with no copies
    // and no failure records added.
    EXPECT_EQ(server.script().requestCount("/api/LogApi/Put"), 4 * 3);
    EXPECT_TRUE(server.logService().uploads().empty());

    // Once the service is back, the records go.
    server.logService().failUploads(std::nullopt);
    pass();
    // B is sent twice but stored once, and both sends succeeding still leaves the store empty.
    EXPECT_TRUE(storedMessages().empty());
    EXPECT_EQ(uploadedMessages(), (std::vector<std::string>{"A", "B", "B"}));
}

TEST_F(LoggerUploadTest, RejectedConfigurationStoresAFailureRecordWithoutTheToken) {
    signIn("1", "SECRET-TK");
    server.logService().failConfig(500, "服务器忙");
    pass();
    // The failure record is not sent in the pass that made it; it stays in the store.
    EXPECT_EQ(server.script().requestCount("/api/LogApi/Put"), 0);
    auto messages = storedMessages();
    ASSERT_EQ(messages.size(), 1u);
    // This is the address of the configuration request with its tk parameter taken out and the
    // others kept in order.
    const std::string url = LogServiceHosts::join(server.baseUrl(), "/mereth/getlogconfig?system=2&project=1") +
                            "&machineid=" + platform::DeviceIdentifiers::identifierForVendor();
    EXPECT_EQ(messages[0], LoggerManager::DDLog("网络请求错误——URL: " + url + " 错误代码: 500 返回错误信息：服务器忙"));
    EXPECT_EQ(messages[0].find("SECRET"), std::string::npos);
}

TEST_F(LoggerUploadTest, UnreadableOrFailedRepliesChangeNothing) {
    store("A");
    // Three replies that hold no usable answer: a page that is not JSON, an empty object and a
    // bare list. Unlike the readable refusal with code 500, none of them leaves a failure record.
    server.script().setReply("/mereth/getlogconfig", apiserver::ServerReply::text("<html>busy</html>", 502));
    pass();
    server.script().setReply("/mereth/getlogconfig", apiserver::ServerReply::json(json::object()));
    pass();
    server.script().setReply("/mereth/getlogconfig", apiserver::ServerReply::json(json::array({1, 2})));
    pass();
    // Shows that all three passes really asked, so the unchanged store is not the result of a
    // skipped pass.
    EXPECT_EQ(configRequests(), 3);
    EXPECT_EQ(storedMessages(), std::vector<std::string>{"A"});

    // Nobody listening: the transfer fails, nothing is stored.
    server.script().clear();
    // The address is taken while the server still runs and then used once nothing answers there.
    const std::string base = server.baseUrl();
    server.stop();
    LogServiceHosts::setOverride(LogServiceHosts::onOneHost(base));
    pass();
    EXPECT_EQ(storedMessages(), std::vector<std::string>{"A"});
}

TEST_F(LoggerUploadTest, AConfigurationNestedTooDeeplyIsNotRead) {
    // A configuration taking every level-1 record, with an extra entry nested `levels` deep; the
    // reply envelope, the list and the entry are three levels themselves.
    auto reply = [](std::size_t levels) {
        // Equal numbers of opening and closing brackets keep the reply well-formed, so only its
        // depth can make it unreadable.
        return apiserver::ServerReply::text(R"({"code":200,"info":[{"partname":"public","level":1,"x":)" +
                                            std::string(levels, '[') + std::string(levels, ']') + "}]}");
    };
    // With the three outer levels, kMaxJsonDepth - 3 lands exactly on the bound and is read, so A
    // is uploaded. One level more makes the whole reply unreadable, including its valid public
    // entry, and nothing is sent.
    struct Case {
        const char* name;
        std::size_t levels;
        std::vector<std::string> uploaded;
    } cases[] = {
        {"at the bound", platform::kMaxJsonDepth - 3, {"A"}},
        {"one past the bound", platform::kMaxJsonDepth - 2, {}},
        {"ten thousand levels", 10000, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(CacheManager::deleteObjectForKey(LoggerManager::kStoreKey));
        server.logService().clearUploads();
        store("A");
        // Queues a reply for this case's pass alone, so each case gets its own depth.
        server.script().enqueueReply("/mereth/getlogconfig", reply(c.levels));
        pass();
        EXPECT_EQ(uploadedMessages(), c.uploaded);
    }
}

TEST_F(LoggerUploadTest, PassBeforeStartUpDoesNothing) {
    // Undoes the start-up done in SetUp.
    LoggerManager::resetForTesting();
    // The hosts are set again after the reset, so a request sent by mistake would reach this
    // server and be counted.
    LogServiceHosts::setOverride(LogServiceHosts::onOneHost(server.baseUrl()));
    LoggerManager::getUserLogConfig();
    LoggerManager::waitUntilIdle();
    EXPECT_EQ(configRequests(), 0);
}

TEST_F(LoggerUploadTest, TestSwitchSendsUploadsToTheTestHost) {
    apiserver::ApiServer testServer;
    ASSERT_TRUE(testServer.start(0));
    // The switch is read from a property list in the resource overlay, so it has to be in place
    // before the pass.
    ASSERT_TRUE(platform::PropertyList::writeFile(platform::HomeFolder::resourceOverlay() / "ComicConfig.plist",
                                                  platform::Value{{"isHttpTest", 1}}));
    auto hosts = LogServiceHosts::onOneHost(server.baseUrl());
    // Only the test upload host points to the second server. The configuration request still goes
    // to the first, which therefore counts one request and no uploads.
    hosts.testUploadHost = testServer.baseUrl();
    LogServiceHosts::setOverride(hosts);
    server.logService().setConfig(json::parse(R"([{"partname":"public","level":1}])"));
    store("A");
    pass();
    EXPECT_EQ(configRequests(), 1);
    EXPECT_TRUE(server.logService().uploads().empty());
    ASSERT_EQ(testServer.logService().uploads().size(), 1u);
    // A record accepted by the test host is removed from the store just like one accepted by the
    // usual host.
    EXPECT_TRUE(storedMessages().empty());
    testServer.stop();
}

}  // namespace
