#include <filesystem>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/ApiConnection.h"
#include "app/EmbeddedServerAddresses.h"
#include "core/log/LogServiceHosts.h"
#include "core/log/LoggerManager.h"
#include "core/net/EncryptionManager.h"
#include "core/net/NetServiceHosts.h"
#include "diy/stamp/StampPackDownload.h"
#include "diy/stamp/StampPackFolders.h"
#include "diy/stamp/StampPackStartUp.h"
#include "diy/stamp/TarnStampDownloadStatusTool.h"
#include "platform/crypto/RsaKeyPair.h"
#include "platform/device/NetworkLink.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/LoopbackRoute.h"
#include "tests/support/HeldPort.h"
#include "tests/support/RefusingPort.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/UnfinishedWrite.h"
#include "tools/apiserver/ApiServer.h"

namespace {

namespace fs = std::filesystem;
using platform::crypto::RsaKeyPair;

// Key pairs made once per test program (2048 bits take a while): the server's and another one.
const RsaKeyPair& serverKeys() {
    static const RsaKeyPair keys = *RsaKeyPair::generate(2048);
    return keys;
}
const RsaKeyPair& otherKeys() {
    static const RsaKeyPair keys = *RsaKeyPair::generate(2048);
    return keys;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class ApiConnectionTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        EncryptionManager::resetForTesting();
        LogServiceHosts::setOverride(std::nullopt);
    }
    void TearDown() override {
        EncryptionManager::resetForTesting();
        LoggerManager::waitUntilIdle();
        LogServiceHosts::setOverride(std::nullopt);
        server.stop();
        PlatformTest::TearDown();
    }

    // The stand-in server as a separately started one: on its own port, with its key exchange.
    std::string startServer() {
        auto proof = apiserver::KeyExchangeService::readProofConstant(platform::Bundle::resourcesDir() / "ServiceKeys.plist");
        EXPECT_TRUE(proof);
        server.installKeyExchange(serverKeys(), proof.value_or(""));
        EXPECT_TRUE(server.start(0));
        return server.baseUrl();
    }

    fs::path keyFile(const RsaKeyPair& keys) {
        const fs::path path = files.path() / "public_key2.pem";
        EXPECT_TRUE(platform::writeFileAtomically(path, keys.publicPem(), false));
        return path;
    }

    static std::string installedKey() {
        std::string pem;
        platform::readFile(platform::HomeFolder::resourceOverlay() / "public_key2.pem", pem);
        return pem;
    }

    apiserver::ApiServer server;
    testsupport::TempDir files;
};

// A port where nothing listens, held so that no other program takes it meanwhile.
std::string refusedBase() { return testsupport::unreachableAddress(); }

TEST_F(ApiConnectionTest, AnAddressThatCantBeUsedEndsWithItsCause) {
    struct Case {
        std::string base;
        std::string address;  // as the message names it
        std::string cause;
    };
    const std::string refused = refusedBase();
    const std::vector<Case> cases = {
        {refused, refused, "connection refused"},
        {"http://comicreader.invalid/", "http://comicreader.invalid/", "host not found"},
        {"ftp://127.0.0.1/", "ftp://127.0.0.1/", "not an http or https address"},
        {"127.0.0.1:8080", "127.0.0.1:8080", "not an http or https address"},
        {"http:///nohost/", "http:///nohost/", "not an http or https address"},
    };
    for (const auto& c : cases) {
        ApiConnection api;
        EXPECT_FALSE(api.open({c.base, "", 5.0})) << c.base;
        EXPECT_TRUE(contains(api.error(), c.address)) << api.error();
        EXPECT_TRUE(contains(api.error(), c.cause)) << api.error();
        // The key is not the matter when the server is not there.
        EXPECT_FALSE(contains(api.error(), "public key")) << api.error();
        EXPECT_FALSE(api.isEmbedded());
    }
}

TEST_F(ApiConnectionTest, AServerThatAnswersWithoutAnInstalledKeyIsNamed) {
    const std::string base = startServer();
    ApiConnection api;
    EXPECT_FALSE(api.open({base, ""}));
    EXPECT_TRUE(contains(api.error(), "the API server at " + base + " answered, but no public key")) << api.error();
    EXPECT_TRUE(contains(api.error(), "--api-key FILE")) << api.error();
}

TEST_F(ApiConnectionTest, TheEmbeddedServersKeyIsNotAnOutsideServersKey) {
    // What a default run leaves: the embedded server's key, also installed in the overlay.
    ASSERT_TRUE(platform::writeFileAtomically(platform::HomeFolder::root() / "EmbeddedServer" / "public_key2.pem",
                                              otherKeys().publicPem(), false));
    ASSERT_TRUE(platform::writeFileAtomically(platform::HomeFolder::resourceOverlay() / "public_key2.pem",
                                              otherKeys().publicPem(), false));
    const std::string base = startServer();
    ApiConnection api;
    EXPECT_FALSE(api.open({base, ""}));
    EXPECT_TRUE(contains(api.error(), "no public key")) << api.error();
}

TEST_F(ApiConnectionTest, AKeyFileThatIsNoPublicKeyIsRefused) {
    const std::string base = startServer();
    const fs::path notAKey = files.path() / "key.pem";
    ASSERT_TRUE(platform::writeFileAtomically(notAKey, "-----BEGIN PUBLIC KEY-----\nnonsense\n-----END PUBLIC KEY-----\n"));
    ApiConnection api;
    EXPECT_FALSE(api.open({base, notAKey.string()}));
    EXPECT_TRUE(contains(api.error(), "not an RSA public key")) << api.error();
    EXPECT_FALSE(api.open({base, (files.path() / "missing.pem").string()}));
    EXPECT_TRUE(contains(api.error(), "cannot read")) << api.error();
    EXPECT_EQ(installedKey(), "");
}

TEST_F(ApiConnectionTest, AnOutsideServerWithItsKeyServesEveryService) {
    const std::string base = startServer();
    // Without the final "/", which the address gets.
    ApiConnection api;
    ASSERT_TRUE(api.open({base.substr(0, base.size() - 1), keyFile(serverKeys()).string()})) << api.error();
    EXPECT_EQ(api.baseUrl(), base);
    EXPECT_EQ(installedKey(), serverKeys().publicPem());
    for (const char* key : {NetServiceHosts::kApiBase, NetServiceHosts::kKeyServiceBase, NetServiceHosts::kApiTestBase,
                            NetServiceHosts::kCellularProbeURL})
        EXPECT_EQ(NetServiceHosts::setting(key), base) << key;
    const auto logHosts = LogServiceHosts::current();
    const std::string host = base.substr(0, base.size() - 1);
    EXPECT_EQ(logHosts.configHost, host);
    EXPECT_EQ(logHosts.uploadHost, host);
    EXPECT_EQ(logHosts.testUploadHost, host);
    EXPECT_TRUE(api.bringUpSealedChannel(10)) << api.error();
    // An outside server's page delay is its own.
    EXPECT_FALSE(api.setPageDelay(1));
    EXPECT_TRUE(contains(api.error(), "the API server at " + base + " is not the embedded one")) << api.error();

    // A later run finds the key installed.
    EncryptionManager::resetForTesting();
    ApiConnection again;
    EXPECT_TRUE(again.open({base, ""})) << again.error();
}

// Offline the server is not asked: a server that is gone does not stop the start, and the sealed
// channel comes up once the network is back.
TEST_F(ApiConnectionTest, OfflineTheServerIsNotAskedAndTheChannelComesUpOnceOnline) {
    const std::string base = startServer();
    const std::string key = keyFile(serverKeys()).string();
    server.stop();
    ApiConnection online;
    EXPECT_FALSE(online.open({base, key}));
    EXPECT_TRUE(contains(online.error(), "cannot reach the API server")) << online.error();

    platform::NetworkLink::select(platform::NetworkLink::Kind::None);
    ApiConnection gone;
    ApiConnection::Settings settings{base, key};
    settings.offline = true;
    EXPECT_TRUE(gone.open(settings)) << gone.error();

    ApiConnection embedded;
    settings = {};
    settings.offline = true;
    ASSERT_TRUE(embedded.open(settings)) << embedded.error();
    EXPECT_FALSE(embedded.bringUpSealedChannel(5));
    platform::NetworkLink::select(platform::NetworkLink::Kind::WiFi);
    EXPECT_TRUE(embedded.bringUpSealedChannel(10)) << embedded.error();
}

TEST_F(ApiConnectionTest, AKeyOfAnotherServerFailsTheKeyExchangeByName) {
    const std::string base = startServer();
    ApiConnection api;
    ASSERT_TRUE(api.open({base, keyFile(otherKeys()).string()})) << api.error();
    EXPECT_FALSE(api.bringUpSealedChannel(10));
    EXPECT_TRUE(contains(api.error(), "the key exchange with the API server at " + base + " failed")) << api.error();
    EXPECT_TRUE(contains(api.error(), (platform::HomeFolder::resourceOverlay() / "public_key2.pem").string())) << api.error();
}

TEST_F(ApiConnectionTest, TheEmbeddedServerServesEveryServiceAndItsKeyIsInstalled) {
    ApiConnection api;
    ASSERT_TRUE(api.open({})) << api.error();
    EXPECT_TRUE(api.isEmbedded());
    const std::string base = api.baseUrl();
    EXPECT_TRUE(base.starts_with("http://127.0.0.1:")) << base;
    EXPECT_EQ(NetServiceHosts::setting(NetServiceHosts::kApiBase), base);
    EXPECT_EQ(NetServiceHosts::setting(NetServiceHosts::kKeyServiceBase), base);
    EXPECT_EQ(LogServiceHosts::current().configHost, base.substr(0, base.size() - 1));
    EXPECT_EQ(LogServiceHosts::current().uploadHost, base.substr(0, base.size() - 1));
    std::string embeddedKey;
    ASSERT_TRUE(platform::readFile(platform::HomeFolder::root() / "EmbeddedServer" / "public_key2.pem", embeddedKey));
    EXPECT_EQ(installedKey(), embeddedKey);
    EXPECT_TRUE(api.bringUpSealedChannel(10)) << api.error();
    EXPECT_TRUE(api.setPageDelay(0.5)) << api.error();
    EXPECT_TRUE(api.setPageDelay(0)) << api.error();
}

TEST_F(ApiConnectionTest, ADamagedKeyOfTheEmbeddedServerIsKeptAsideAndTheProgramStarts) {
    const fs::path dataDir = platform::HomeFolder::root() / "EmbeddedServer";
    fs::create_directories(dataDir);
    const std::string damaged = "-----BEGIN PRIVATE KEY-----\nMIIEvQIBADANBgkqhkiG9w0B\n";
    std::ofstream(dataDir / apiserver::KeyExchangeService::kPrivateKeyFile, std::ios::binary) << damaged;
    // An earlier start that died while writing the installed key and the service addresses.
    const fs::path overlay = platform::HomeFolder::resourceOverlay();
    const std::vector<fs::path> leftovers = {
        testsupport::leaveUnfinishedWrite(overlay / "public_key2.pem"),
        testsupport::leaveUnfinishedWrite(overlay / (std::string(NetServiceHosts::kResourceName) + ".plist")),
    };

    ApiConnection api;
    ASSERT_TRUE(api.open({})) << api.error();
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(dataDir)) {
        if (entry.path().filename().string().starts_with("private_key.pem.damaged-")) kept.push_back(entry.path());
    }
    ASSERT_EQ(kept.size(), 1u);
    std::string keptBytes;
    ASSERT_TRUE(platform::readFile(kept.front(), keptBytes));
    EXPECT_EQ(keptBytes, damaged);
    for (const auto& left : leftovers) EXPECT_FALSE(fs::exists(left)) << left;
    // The new pair serves: its public half is installed and the sealed channel comes up.
    std::string embeddedKey;
    ASSERT_TRUE(platform::readFile(dataDir / "public_key2.pem", embeddedKey));
    EXPECT_EQ(installedKey(), embeddedKey);
    EXPECT_TRUE(api.bringUpSealedChannel(10)) << api.error();
    EXPECT_TRUE(api.setPageDelay(0.5)) << api.error();
    EXPECT_TRUE(api.setPageDelay(0)) << api.error();
}

}  // namespace

namespace {

TarnStampDownloadItem firstPackAt(const std::string& base) {
    TarnStampDownloadItem item;
    item.icon = base + "images/stamps/pack1.png";
    item.downloadUrl = base + "stamps/pack1_stickers.zip";
    item.mainTitle = "贴纸1";
    return item;
}

// The program started again on the same home: the embedded server is where it was (when nobody
// else took its port meanwhile), so that a sticker pack recorded by its icon's address is still
// recorded, and the pack list offers no second download of it.
TEST_F(ApiConnectionTest, ARelaunchFindsTheEmbeddedServerWhereItWasAndTheRecordedPacksRecorded) {
    std::string base;
    {
        ApiConnection api;
        ASSERT_TRUE(api.open({})) << api.error();
        base = api.baseUrl();
        std::filesystem::create_directories(stamp::stampsRoot());
        std::optional<std::string> error;
        ASSERT_TRUE(stamp::StampPackDownload::start(firstPackAt(base), [&error](const std::string& e) { error = e; }));
        ASSERT_TRUE(runUntil([&] { return error.has_value(); }, 30));
        ASSERT_EQ(*error, "");
    }
    auto& records = TarnStampDownloadStatusTool::sharedStampDownloadStatus();
    const std::size_t recorded = records.downloadStatusItems().size();
    ASSERT_EQ(recorded, 1u);
    for (int launch = 2; launch <= 3; ++launch) {
        SCOPED_TRACE("launch " + std::to_string(launch));
        ApiConnection api;
        ASSERT_TRUE(api.open({})) << api.error();
        EXPECT_EQ(api.baseUrl(), base);
        stamp::tidyStampPacksAtStartUp();
        // The list's entry for the pack, as the server lists it now, is the recorded one.
        EXPECT_TRUE(records.isDownloadedByIconUrl(firstPackAt(api.baseUrl()).icon));
        EXPECT_EQ(records.downloadStatusItems().size(), recorded);
    }
    // With its port taken, the server starts on another one.
    const int port = std::stoi(base.substr(std::string("http://127.0.0.1:").size()));
    apiserver::ApiServer squatter;
    ASSERT_TRUE(squatter.start(port));
    ApiConnection api;
    ASSERT_TRUE(api.open({})) << api.error();
    EXPECT_NE(api.baseUrl(), base);
    EXPECT_TRUE(api.bringUpSealedChannel(10)) << api.error();
}

// The embedded server moved twice (another program took each port it had) on a home where an
// earlier version kept the address of its last start, and the previous version its list beside
// it: every loopback address, under any port the server held, reaches the server where it is now;
// at each start the list gains the server's address, oldest first, as the previous version reads
// it, and the single key names the address now, as the version before it reads it. An outside
// server's addresses are its own: no loopback address off its port is sent, and the connection's
// end leaves nothing routed.
TEST_F(ApiConnectionTest, EveryAddressTheEmbeddedServerHeldReachesItWhereItIsNow) {
    using platform::net::LoopbackRoute;
    auto& defaults = platform::UserDefaults::standard();
    const std::string older = "http://127.0.0.1:9/";
    ASSERT_TRUE(defaults.setObject(EmbeddedServerAddresses::kEarlierKey, platform::Value(older)));
    ASSERT_TRUE(defaults.setObject(EmbeddedServerAddresses::kListKey, platform::Value::array({older})));
    std::vector<std::string> held = {older};
    std::vector<std::unique_ptr<testsupport::HeldPort>> taken;
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        {
            ApiConnection api;
            ASSERT_TRUE(api.open({})) << api.error();
            ASSERT_TRUE(api.isEmbedded());
            for (const auto& earlier : held)
                EXPECT_EQ(LoopbackRoute::destination(earlier + "images/page/1.jpg").url, api.baseUrl() + "images/page/1.jpg");
            held.push_back(api.baseUrl());
            EXPECT_EQ(EmbeddedServerAddresses::stored(), held);
            EXPECT_EQ(defaults.objectForKey(EmbeddedServerAddresses::kListKey), std::optional<platform::Value>(platform::Value(held)));
            EXPECT_EQ(defaults.objectForKey(EmbeddedServerAddresses::kEarlierKey),
                      std::optional<platform::Value>(platform::Value(api.baseUrl())));
        }
        EXPECT_EQ(LoopbackRoute::destination(held.back() + "x").url, held.back() + "x") << "routed after the end";
        // Another program takes the port the server had.
        const std::string& base = held.back();
        taken.push_back(std::make_unique<testsupport::HeldPort>(std::stoi(base.substr(std::string("http://127.0.0.1:").size()))));
        ASSERT_TRUE(taken.back()->held()) << base;
    }

    const std::string outside = startServer();
    ApiConnection api;
    ASSERT_TRUE(api.open({outside, keyFile(serverKeys()).string()})) << api.error();
    for (const auto& earlier : held) EXPECT_TRUE(LoopbackRoute::destination(earlier + "cover/1.png").refused) << earlier;
    EXPECT_FALSE(LoopbackRoute::destination(outside + "cover/1.png").refused);
    for (const auto& port : taken) EXPECT_EQ(port->connections(), 0);
}

}  // namespace
