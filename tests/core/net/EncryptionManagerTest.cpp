// The key and token exchange against the stand-in server: queues, renewals after 901 and 902, the
// replay bound, failures, and the key request's format checked with the openssl command line.
#include <algorithm>
#include <cctype>

#include "core/store/CacheManager.h"
#include "platform/crypto/Base64.h"
#include "platform/net/HttpClient.h"
#include "tests/core/net/NetServerFixture.h"
#include "tests/platform/crypto/OpenSslTool.h"
#include "tools/apiserver/PercentCoding.h"

namespace {

using nettest::NetServerFixture;
using nettest::Outcome;
using nettest::serverKeys;
using platform::Value;
using platform::crypto::Base64;

// Runs the real key and token exchange against the fixture's server and judges it mostly by
// counting requests per path. A test scripts replies or expires a session, starts sealed calls
// (option 1), runs the main loop until their outcomes are answered, then checks results, counts
// and the values EncryptionManager holds. The fixture resets EncryptionManager first, so without
// prepareChannel the first sealed call sets off a key request and then a token request. Clearing
// the server's script also sets its request counts back to zero, which the loops over several
// replies rely on.
apiserver::ServerReply envelope(int code, Value info = nullptr, const std::string& message = "失败") {
    return apiserver::ServerReply::json({{"code", code}, {"code_msg", message}, {"info", std::move(info)}});
}

// A key-service reply whose "info" holds `text` as type-1 blocks of the server's private key.
apiserver::ServerReply keyReply(const std::string& text) {
    // The texts used here are 31 to 33 bytes, so each fits one block: a 2048-bit key gives
    // 256-byte blocks that hold at most 245 bytes of text.
    return envelope(200, Base64::encode(*serverKeys().sign(text)));
}

class EncryptionManagerTest : public NetServerFixture {
protected:
    // Starts `count` sealed calls at once and waits for all of them.
    std::vector<Outcome> sealedCalls(int count, const std::string& method = "POST") {
        // Built at full size because every default-made Outcome gets its own state, while copies
        // of one Outcome would share a single state.
        std::vector<Outcome> outcomes(static_cast<std::size_t>(count));
        // Each call carries its index as "n", so an echoed body shows which call it answers.
        for (int i = 0; i < count; ++i) start(outcomes[static_cast<std::size_t>(i)], "echo", {{"n", i}}, method, 1);
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(runUntil([&] { return std::all_of(outcomes.begin(), outcomes.end(), [](auto& o) { return o.answered; }); }, 20));
        // One more pass over the pending tasks lets a wrong second answer arrive, so that checks
        // of `answers` can catch it.
        platform::MainLoop::instance().runPending();
        return outcomes;
    }
    std::string deviceId() { return ConfigDefine::idfa(); }
};

TEST_F(EncryptionManagerTest, ThreeCallsOnAFreshInstallShareOneKeyAndOneTokenRequestAndGoOutInOrder) {
    // One connection at a time, so that the server sees the calls in the order they were sent.
    platform::net::HttpClient::shared().setMaxConnectionsPerHost(1);
    std::vector<Outcome> outcomes(3);
    // The middle call is a GET on purpose: once queued it must still arrive as a POST.
    for (int i = 0; i < 3; ++i) start(outcomes[static_cast<std::size_t>(i)], "echo", {{"n", i}}, i == 1 ? "GET" : "POST", 1);
    // The main loop has not run since the calls started, so none can have left the queue yet.
    EXPECT_EQ(EncryptionManager::keyQueueCount(), 3u);
    ASSERT_TRUE(runUntil([&] { return outcomes[0].answered && outcomes[1].answered && outcomes[2].answered; }, 20));
    // The client is shared by the whole process, so the limit is raised again for whatever runs
    // next.
    platform::net::HttpClient::shared().setMaxConnectionsPerHost(4);

    EXPECT_EQ(requests(kKeyPath), 1);
    EXPECT_EQ(requests(kTokenPath), 1);
    auto received = server.script().requests("/comic_v2/echo");
    ASSERT_EQ(received.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const Outcome& o = outcomes[static_cast<std::size_t>(i)];
        ASSERT_FALSE(o.error) << *o.error;
        EXPECT_EQ(o.answers, 1);
        EXPECT_EQ(o.result["method"], "POST");  // queued calls come back as POSTs
        EXPECT_EQ(o.result["body"], Value({{"n", i}}));
        // `received` is in order of arrival, so comparing entry i with n = i checks the order as
        // well as the content.
        EXPECT_EQ(received[static_cast<std::size_t>(i)].body, Value({{"n", i}}));
    }
    EXPECT_EQ(EncryptionManager::aesKey()->size(), 16u);
    EXPECT_EQ(EncryptionManager::aesIv()->size(), 16u);
    EXPECT_EQ(CacheManager::cachedObjectForKey("EncryptionToken"), Value(*EncryptionManager::token()));

    // A later launch reuses the stored values.
    EncryptionManager::resetForTesting();
    // The reset drops the values in memory only. Had the stored copies not been read back, both
    // counts below would rise to 2.
    ASSERT_FALSE(sealedCalls(1)[0].error);
    EXPECT_EQ(requests(kKeyPath), 1);
    EXPECT_EQ(requests(kTokenPath), 1);
}

TEST_F(EncryptionManagerTest, ExpiredTokenIsRenewedAndTheCallSentAgain) {
    prepareChannel();
    const std::string oldToken = *EncryptionManager::token();
    // Only the server's side changes. The client still holds the old token and learns of the
    // expiry from the reply to its next call.
    server.sessions().expireToken(deviceId());
    Outcome outcome = sealedCalls(1)[0];
    ASSERT_FALSE(outcome.error) << *outcome.error;
    EXPECT_EQ(outcome.result["body"], Value({{"n", 0}}));
    EXPECT_NE(*EncryptionManager::token(), oldToken);
    // The refused send plus the repeat. The token count of 2 is likewise the one from
    // prepareChannel plus the renewal, while the key is kept.
    EXPECT_EQ(requests("/comic_v2/echo"), 2);
    EXPECT_EQ(requests(kTokenPath), 2);
    EXPECT_EQ(requests(kKeyPath), 1);
}

// A token made before the handler of new tokens is installed (the channel brought up early in
// start-up) is not forgotten: the handler installed later runs for it once.
TEST_F(EncryptionManagerTest, ATokenMadeBeforeTheHandlerIsInstalledRunsTheHandlerOnceInstalled) {
    prepareChannel();
    server.sessions().expireToken(deviceId());
    ASSERT_FALSE(sealedCalls(1)[0].error);
    // Two tokens have been made by now, yet the handler must run once, not once per token.
    ASSERT_EQ(requests(kTokenPath), 2);
    int ran = 0;
    EncryptionManager::setTokenRenewedHandler([&ran](std::function<void()> done) {
        ++ran;
        done();
    });
    ASSERT_TRUE(runUntil([&] { return ran > 0; }, 5));
    // Once: a second handler installed later has nothing left to run for.
    int again = 0;
    EncryptionManager::setTokenRenewedHandler([&again](std::function<void()> done) {
        ++again;
        done();
    });
    // Nothing is expected to happen, so there is no condition to wait for; draining the pending
    // tasks gives a wrong run its chance to show.
    platform::MainLoop::instance().runPending();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(again, 0);
}

TEST_F(EncryptionManagerTest, ExpiredKeyIsRenewedAndTheCallSentAgainWithTheNewKey) {
    prepareChannel();
    const std::string oldKey = *EncryptionManager::aesKey();
    // Signing in before the key expires gives the session a user, so the last check can tell
    // whether the key renewal kept it.
    server.sessions().signIn(deviceId(), 3000000008LL);  // as "userlogin" ties them
    server.sessions().expireKey(deviceId());
    Outcome outcome = sealedCalls(1)[0];
    ASSERT_FALSE(outcome.error) << *outcome.error;
    EXPECT_EQ(outcome.result["body"], Value({{"n", 0}}));
    EXPECT_NE(*EncryptionManager::aesKey(), oldKey);
    // Client and server must agree on the new key, not merely both have changed it.
    EXPECT_EQ(server.sessions().findByDevice(deviceId())->aesKey, *EncryptionManager::aesKey());
    EXPECT_EQ(requests("/comic_v2/echo"), 2);
    EXPECT_EQ(requests(kKeyPath), 2);
    EXPECT_EQ(requests(kTokenPath), 1);  // the token stays
    EXPECT_EQ(server.sessions().findByDevice(deviceId())->userid, 3000000008LL);  // and so does its user
}

TEST_F(EncryptionManagerTest, APlainCallAnsweredExpiredComesBackAsAnEncryptedPost) {
    // The reply is queued for one request only, and on the plain path, so the repeat under
    // comic_v2 reaches the normal echo action. With no channel prepared, key and token must be
    // fetched before that repeat.
    server.script().enqueueReply("/comic/echo", envelope(901));
    Outcome outcome = call("echo", {{"q", "1"}}, "GET", 0);
    ASSERT_FALSE(outcome.error) << *outcome.error;
    EXPECT_EQ(outcome.result["method"], "POST");
    EXPECT_EQ(outcome.result["body"], Value({{"q", "1"}}));
    EXPECT_EQ(requests("/comic/echo"), 1);
    EXPECT_EQ(requests("/comic_v2/echo"), 1);
}

TEST_F(EncryptionManagerTest, ReplaysAfterExpiredRepliesAreBounded) {
    struct Case {
        int code;
        const char* error;
        const char* renewalPath;
    } cases[] = {{901, "获取Token失败", kTokenPath}, {902, "获取AESKey失败", kKeyPath}};
    for (const Case& c : cases) {
        prepareChannel();
        // Cleared after the channel is up, so that the requests made by prepareChannel do not
        // count as renewals below.
        server.script().clear();
        // setReply answers every request to the path, unlike enqueueReply, so no replay can
        // succeed and only the bound ends the loop.
        server.script().setReply("/comic_v2/echo", envelope(c.code));
        Outcome outcome = sealedCalls(1)[0];
        EXPECT_EQ(outcome.answers, 1);
        EXPECT_TRUE(outcome.result.is_null());
        EXPECT_EQ(outcome.error, c.error);
        // The first send and three replays, each after one renewal.
        EXPECT_EQ(requests("/comic_v2/echo"), 1 + NetHTTPServer::kMaxReplays) << c.code;
        EXPECT_EQ(requests(c.renewalPath), NetHTTPServer::kMaxReplays) << c.code;
        server.script().clear();
    }
}

TEST_F(EncryptionManagerTest, TokenRequestAnsweredKeyExpiredFetchesANewKeyAndAsksAgain) {
    // Only the first token request gets 902. The order is then key, token (902), key, token, and
    // the waiting call goes out once.
    server.script().enqueueReply(kTokenPath, envelope(902));
    Outcome outcome = sealedCalls(1)[0];
    ASSERT_FALSE(outcome.error) << *outcome.error;
    EXPECT_EQ(requests(kKeyPath), 2);
    EXPECT_EQ(requests(kTokenPath), 2);
    EXPECT_EQ(requests("/comic_v2/echo"), 1);
}

TEST_F(EncryptionManagerTest, TokenRequestAnsweredKeyExpiredAgainAndAgainFailsTheWaitingCalls) {
    server.script().setReply(kTokenPath, envelope(902));
    auto outcomes = sealedCalls(2);
    for (const Outcome& o : outcomes) {
        EXPECT_EQ(o.answers, 1);
        EXPECT_EQ(o.error, "获取Token失败");
    }
    // The first request plus one per allowed renewal. Both paths have the same count because each
    // new key is followed by one more token request.
    EXPECT_EQ(requests(kKeyPath), 1 + EncryptionManager::kMaxKeyRenewalsPerTokenRequest);
    EXPECT_EQ(requests(kTokenPath), 1 + EncryptionManager::kMaxKeyRenewalsPerTokenRequest);
    EXPECT_EQ(requests("/comic_v2/echo"), 0);
    EXPECT_FALSE(EncryptionManager::token());
}

TEST_F(EncryptionManagerTest, TokenFailuresFailOnlyTheTokenQueue) {
    // An error code, an empty info, an info too short to be an envelope, and a body that is not
    // JSON.
    const apiserver::ServerReply replies[] = {envelope(500), envelope(200, ""), envelope(200, "QUJD"),
                                              apiserver::ServerReply::text("oops")};
    for (const auto& reply : replies) {
        server.script().clear();
        // A single bad reply is queued for two calls. If each asked for its own token, the second
        // would get a good one and succeed.
        server.script().enqueueReply(kTokenPath, reply);
        auto outcomes = sealedCalls(2);
        for (const Outcome& o : outcomes) EXPECT_EQ(o.error, "获取Token失败") << reply.body;
        EXPECT_EQ(requests("/comic_v2/echo"), 0);
        EXPECT_FALSE(EncryptionManager::token());
    }
    // The next call starts a new token request, with the key already there.
    server.script().clear();
    ASSERT_FALSE(sealedCalls(1)[0].error);
    // Zero because the counts were cleared just above: the failed token requests left the key in
    // place.
    EXPECT_EQ(requests(kKeyPath), 0);
    EXPECT_EQ(requests(kTokenPath), 1);
}

TEST_F(EncryptionManagerTest, KeyRepliesThatDoNotHoldKeyAndIvFailTheWaitingCallsAndStoreNothing) {
    // Key and IV must come to exactly 32 characters, so 31 and 33 both fail. The 403 reply holds a
    // well-formed block, which shows that the code is checked too.
    const apiserver::ServerReply replies[] = {
        keyReply(std::string(31, 'k')),
        keyReply(std::string(33, 'k')),
        envelope(200, "bm90IGJsb2Nrcw=="),  // base64, but not whole RSA blocks
        envelope(200, 42),
        envelope(403, Base64::encode(*serverKeys().sign(std::string(32, 'k')))),
        apiserver::ServerReply::text("<html></html>"),
    };
    for (const auto& reply : replies) {
        server.script().clear();
        // Only one bad reply is queued, so a silent retry would get a real key; the count of 1
        // below rules that out.
        server.script().enqueueReply(kKeyPath, reply);
        auto outcomes = sealedCalls(2);
        for (const Outcome& o : outcomes) {
            EXPECT_EQ(o.answers, 1);
            EXPECT_EQ(o.error, "获取AESKey失败") << reply.body;
        }
        EXPECT_EQ(requests(kKeyPath), 1);
        EXPECT_EQ(requests(kTokenPath), 0);
        EXPECT_FALSE(EncryptionManager::aesKey());
        EXPECT_FALSE(EncryptionManager::aesIv());
    }
}

TEST_F(EncryptionManagerTest, KeyRequestFailsWithoutThePublicKeyOrWithAProofTheServerRejects) {
    std::filesystem::remove(platform::HomeFolder::resourceOverlay() / "public_key2.pem");
    EXPECT_EQ(sealedCalls(1)[0].error, "获取AESKey失败");
    // Without the public key the identifier cannot be encrypted, so the calls fail before anything
    // is sent.
    EXPECT_EQ(requests(kKeyPath), 0);

    ASSERT_TRUE(platform::writeFileAtomically(platform::HomeFolder::resourceOverlay() / "public_key2.pem",
                                              serverKeys().publicPem()));
    // The server now expects a proof made with another constant. The request does arrive, but no
    // key is issued for it.
    server.installKeyExchange(serverKeys(), "Other123");
    EXPECT_EQ(sealedCalls(1)[0].error, "获取AESKey失败");
    EXPECT_EQ(requests(kKeyPath), 1);
    EXPECT_EQ(server.keyExchange()->keysIssued(), 0);
}

TEST_F(EncryptionManagerTest, KeyRequestFormatMatchesTheOpensslCommandLine) {
    cryptotest::OpenSslTool tool;
    tool.write("server.pem", serverKeys().privatePem());
    // The reply: key and IV as one type-1 block made by openssl with the private key.
    tool.write("keyiv.txt", "0123456789abcdefFEDCBA9876543210");
    // Without a digest option, pkeyutl pads and signs the raw input itself, so the block holds the
    // 32 characters and not a hash of them.
    const std::string signedBlock = tool.output("pkeyutl -sign -inkey server.pem -in keyiv.txt");
    ASSERT_EQ(signedBlock.size(), serverKeys().size());
    server.script().enqueueReply(kKeyPath, envelope(200, Base64::encode(signedBlock)));

    std::optional<std::string> key, iv;
    bool done = false;
    EncryptionManager::getEncryptionAESKey([&](const auto& k, const auto& v) {
        key = k;
        iv = v;
        done = true;
    });
    ASSERT_TRUE(runUntil([&] { return done; }, 10));
    // The 32 characters are split in half: the first 16 are the key, the last 16 the IV.
    EXPECT_EQ(key, "0123456789abcdef");
    EXPECT_EQ(iv, "FEDCBA9876543210");
    EXPECT_EQ(EncryptionManager::aesKey(), "0123456789abcdef");

    // The request: the identifier encrypted to the server's key, and the proof over the base64 text.
    auto request = server.script().lastRequest(kKeyPath);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, "POST");
    // The key request comes before any token exists, so it must not carry one.
    EXPECT_EQ(request->query.count("token"), 0u);
    EXPECT_EQ(request->query.at("channelId"), "AppStore");
    const std::string escaped = request->form.at("unicode").content;
    // The form value is still percent-escaped at this point. Base64 uses these three characters,
    // and a bare "+" could be read as a space.
    EXPECT_EQ(escaped.find_first_of("+/="), std::string::npos);
    const std::string sealedIdentifier = apiserver::percentDecode(escaped);
    tool.write("identifier.bin", Base64::decode(sealedIdentifier));
    EXPECT_EQ(tool.output("pkeyutl -decrypt -inkey server.pem -in identifier.bin"), ConfigDefine::idfa());

    // The proof covers the constant followed by the base64 text before escaping; hashing the
    // escaped form would give another digest.
    tool.write("proof.txt", nettest::proofConstant() + sealedIdentifier);
    const std::string digest = cryptotest::OpenSslTool::hex(tool.output("dgst -md5 -binary proof.txt"));
    std::string upper = digest;
    // The unsigned char parameter matters: toupper is undefined for negative values other than
    // EOF.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    EXPECT_EQ(request->form.at("key").content, upper);
}

}  // namespace
