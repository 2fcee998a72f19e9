// The API request client against the stand-in server: addresses, common parameters, query and body,
// replies and failures.
#include <thread>

#include "core/net/BodyEnvelope.h"
#include "platform/crypto/Aes128Cbc.h"
#include "platform/crypto/Base64.h"
#include "platform/foundation/Log.h"
#include "platform/net/HttpError.h"
#include "tests/core/net/NetServerFixture.h"
#include "tests/support/RefusingPort.h"
#include "tools/apiserver/SealedEnvelope.h"

namespace {

using nettest::NetServerFixture;
using nettest::Outcome;
using platform::Value;

// Sends calls through NetHTTPServer to the fixture's server and compares both ends: what the
// server recorded and what the completion received. Option 0 calls go out plain under comic/,
// option 1 calls go sealed under comic_v2/ and need a key and a token, which prepareChannel
// fetches beforehand where a test must know them. Replies are scripted per path when a test needs
// a special one; otherwise the echo action returns what it was sent. Some tests send nothing and
// only check the addresses, query texts or network types that the client works out from the
// settings.
class NetHTTPServerTest : public NetServerFixture {
protected:
    // The common parameters as the server must see them.
    static void expectCommonParameters(const std::map<std::string, std::string>& query) {
        // at() throws when a name is missing, so an absent parameter fails the test too. These
        // five are what the query sizes below count on: 5 alone, 7 with two parameters of the
        // caller.
        EXPECT_EQ(query.at("channelId"), "AppStore");
        EXPECT_EQ(query.at("mobileModel"), ConfigDefine::deviceModel());
        EXPECT_EQ(query.at("osVersionCode"), ConfigDefine::systemVersion());
        EXPECT_EQ(query.at("appVersionName"), ConfigDefine::appVersionName());
        EXPECT_EQ(query.at("appType"), "0");
    }
};

TEST_F(NetHTTPServerTest, PlainGetSendsTheParametersInTheQueryEachValueExactlyAsGiven) {
    // Holds characters that break a query if left bare: "&" and "=" would split it, "#" would end
    // it, and "+" could turn into a space. The literal "%2B" must come back as it is, not as "+".
    const std::string tricky = "a&b=c+d%2Be f 中文?#";
    Outcome outcome = call("echo", {{"kw", tricky}, {"page", 2}, {"appType", "99"}}, "GET", 0);
    ASSERT_FALSE(outcome.error) << *outcome.error;
    EXPECT_EQ(outcome.result["method"], "GET");

    auto received = server.script().lastRequest("/comic/echo");
    ASSERT_TRUE(received);
    // One parameter per key: the value's "&" and "=" did not start new ones.
    EXPECT_EQ(received->query.size(), 7u);
    EXPECT_EQ(received->query.at("kw"), tricky);
    EXPECT_EQ(received->query.at("page"), "2");
    expectCommonParameters(received->query);  // the caller's "appType" is overwritten
    EXPECT_EQ(received->query.count("token"), 0u);
    EXPECT_TRUE(received->rawBody.empty());
    EXPECT_EQ(received->header("User-Agent"), "Lumbrel 3.6.0 rv:360 (iPhone; iOS 9.3; zh_CN)");
}

TEST_F(NetHTTPServerTest, PlainPostSendsTheParametersAsJsonBodyAndOnlyCommonParametersInTheQuery) {
    const Value params = {{"userid", "7"}, {"syncinfos", {{{"bigbookid", "12"}, {"type", "0"}}}}, {"name", "海贼王"}};
    // The method is given in lower case and must still be sent as POST.
    Outcome outcome = call("echo", params, "post", 0);
    ASSERT_FALSE(outcome.error) << *outcome.error;
    EXPECT_EQ(outcome.result["method"], "POST");
    EXPECT_EQ(outcome.result["body"], params);

    auto received = server.script().lastRequest("/comic/echo");
    ASSERT_TRUE(received);
    // Just the five common parameters: nothing from the body may leak into the address.
    EXPECT_EQ(received->query.size(), 5u);
    expectCommonParameters(received->query);
    // Compared as parsed values, so key order and spacing in the body text do not matter.
    EXPECT_EQ(Value::parse(received->rawBody), params);

    // A POST without a dictionary has no body, and still the common query.
    const Outcome bare = call("echo", nullptr, "POST", 0);
    ASSERT_FALSE(bare.error);
    received = server.script().lastRequest("/comic/echo");
    EXPECT_TRUE(received->rawBody.empty());
    expectCommonParameters(received->query);
}

TEST_F(NetHTTPServerTest, PlainReplyInfoIsPassedOnUnchangedWhateverItsType) {
    // The last value is null: a successful call can have a null result, so only the error tells
    // success from failure.
    const Value infos[] = {Value::array({1, "two"}), Value("text"), Value(3), Value::object(), Value()};
    for (const Value& info : infos) {
        // The code is the text "200" here, while other tests send the number; both must count as
        // success.
        server.script().enqueueReply("/comic/echo", apiserver::ServerReply::json({{"code", "200"}, {"info", info}}));
        Outcome outcome = call("echo", nullptr, "GET", 0);
        EXPECT_FALSE(outcome.error);
        EXPECT_EQ(outcome.result, info);
    }
}

TEST_F(NetHTTPServerTest, SealedPostCarriesTheTokenAndSealsBodyAndReply) {
    prepareChannel();
    const Value params = {{"bigbookid", "12"}, {"content", "好看 & \"quoted\""}};
    Outcome outcome = call("echo", params, "POST", 1);
    ASSERT_FALSE(outcome.error) << *outcome.error;
    EXPECT_EQ(outcome.result["body"], params);  // the server opened it; the client opened the reply

    auto received = server.script().lastRequest("/comic_v2/echo");
    ASSERT_TRUE(received);
    // The fallback "?" makes a missing token fail the comparison instead of dereferencing an empty
    // optional.
    EXPECT_EQ(received->query.at("token"), EncryptionManager::token().value_or("?"));
    expectCommonParameters(received->query);
    // The body on the wire is the escaped envelope, not the JSON.
    EXPECT_EQ(received->rawBody.find("bigbookid"), std::string::npos);
    // Opened with the client's key and IV but by the server's code, so the check does not rest on
    // the client reading its own format.
    auto opened = apiserver::SealedEnvelope::openRequestBody(received->rawBody, *EncryptionManager::aesKey(),
                                                             *EncryptionManager::aesIv());
    ASSERT_TRUE(opened);
    EXPECT_EQ(Value::parse(*opened), params);
}

// An envelope whose one cipher block decrypts to plain bytes ending in "A": not a valid padding.
std::string badPadding(const std::string& key, const std::string& iv) {
    using apiserver::SealedEnvelope;
    // Encrypting 16 bytes yields two blocks, the second being padding alone. Keeping only the
    // first leaves a last plain byte of 0x41, or 65, while valid padding ends in a value from 1 to
    // 16.
    auto cipher = platform::crypto::Aes128Cbc::encrypt(std::string(16, 'A'), SealedEnvelope::keyBytes(key),
                                                       SealedEnvelope::keyBytes(iv));
    // The envelope is 16 leading bytes, four bytes holding 16 with the low byte first, and the
    // 16-byte block: 36 in all. The explicit length 4 keeps the zero bytes, at which a plain C
    // string would stop.
    return platform::crypto::Base64::encode(std::string("ABCDEFGHIJKLMNOP") + std::string("\x10\0\0\0", 4) +
                                            cipher->substr(0, 16));
}

TEST_F(NetHTTPServerTest, ASealedReplyThatDoesNotOpenIsAnsweredOnceAsANetworkError) {
    prepareChannel();
    const std::string key = *EncryptionManager::aesKey(), iv = *EncryptionManager::aesIv();
    // The sealed text is JSON, quotes included, so the result is the string without them.
    const std::string sealedText = apiserver::SealedEnvelope::seal("\"plain text\"", key, iv);
    // The cases end in three ways: an envelope that does not open is a network error, an empty
    // info is the empty text, and text that opens but is not JSON is a null result without an
    // error.
    struct Case {
        Value info;
        Value result;
        std::optional<std::string> error;
    } cases[] = {
        {"QUJD", nullptr, "网络错误"},                                       // fewer than 20 bytes
        {badPadding(key, iv), nullptr, "网络错误"},
        {"QUJDREVGR0hJSktMTU5PUAcAAACdVoi29oM252vW", nullptr, "网络错误"},  // cipher text not whole blocks
        {Value(5), nullptr, "网络错误"},
        {"", "", std::nullopt},                                              // empty: the empty text
        {apiserver::SealedEnvelope::seal("not json", key, iv), nullptr, std::nullopt},
        {sealedText, "plain text", std::nullopt},
    };
    for (const Case& c : cases) {
        server.script().enqueueReply("/comic_v2/echo", apiserver::ServerReply::json({{"code", 200}, {"info", c.info}}));
        Outcome outcome;
        // Uses start instead of call so that the pending tasks can be run after the first answer;
        // a second answer would then show in the count.
        start(outcome, "echo", {{"a", 1}}, "POST", 1);
        ASSERT_TRUE(runUntil([&] { return outcome.answered; }, 10)) << c.info;
        platform::MainLoop::instance().runPending();
        EXPECT_EQ(outcome.answers, 1) << c.info;
        EXPECT_EQ(outcome.result, c.result) << c.info;
        EXPECT_EQ(outcome.error, c.error) << c.info;
    }
}

TEST_F(NetHTTPServerTest, FailedRepliesGiveTheServerMessageOrTheDefaultAndOneRemoteLogLine) {
    // `codeText` is the code as the log line prints it, "(null)" when the body has none to read. A
    // numeric message such as 12 is passed on as the text "12", while a null one gives the
    // default.
    struct Case {
        std::string body;
        std::string error;
        std::string codeText;
    } cases[] = {
        {R"({"code":500,"code_msg":"服务器错误"})", "服务器错误", "500"},
        {R"({"code":"404","code_msg":null})", "网络错误", "404"},
        {R"({"code":1,"code_msg":12})", "12", "1"},
        {"<html>bad gateway</html>", "网络错误", "(null)"},
        {R"([200])", "网络错误", "(null)"},
    };
    for (const Case& c : cases) {
        // Log lines add up over the cases, so each case compares with the count just before its
        // own call.
        auto before = LoggerManager::storedLogs().size();
        server.script().enqueueReply("/comic/echo", apiserver::ServerReply::text(c.body));
        Outcome outcome = call("echo", {{"kw", "x"}}, "GET", 0);
        EXPECT_TRUE(outcome.result.is_null()) << c.body;
        EXPECT_EQ(outcome.error, c.error) << c.body;
        // The log must be idle before it is read, or the new line might not be stored yet.
        LoggerManager::waitUntilIdle();
        auto logs = LoggerManager::storedLogs();
        ASSERT_EQ(logs.size(), before + 1) << c.body;
        const std::string& message = logs.back()->message;
        EXPECT_NE(message.find("网络请求错误——URL: " + server.baseUrl() + "comic/echo?"), std::string::npos) << message;
        EXPECT_NE(message.find("kw=x"), std::string::npos) << message;
        EXPECT_NE(message.find(" 错误代码: " + c.codeText + " 返回错误信息：" + c.error), std::string::npos) << message;
    }
}

TEST_F(NetHTTPServerTest, LogLinesOfSealedCallsCarryNoToken) {
    prepareChannel();
    server.script().enqueueReply("/comic_v2/echo", apiserver::ServerReply::json({{"code", 500}, {"code_msg", "坏了"}}));
    Outcome outcome = call("echo", {{"a", 1}}, "POST", 1);
    EXPECT_EQ(outcome.error, "坏了");
    LoggerManager::waitUntilIdle();
    auto logs = LoggerManager::storedLogs();
    ASSERT_FALSE(logs.empty());
    const std::string token = *EncryptionManager::token();
    EXPECT_EQ(logs.back()->message.find(token), std::string::npos);
    // Not even the parameter's name may appear, so blanking out the value alone would not pass.
    EXPECT_EQ(logs.back()->message.find("token"), std::string::npos);
    // The platform log is searched for the AES key as well as the token. It also covers the
    // exchange that prepareChannel ran, where both were first received.
    for (const auto& line : platform::Log::captured()) {
        EXPECT_EQ(line.find(token), std::string::npos) << line;
        EXPECT_EQ(line.find(*EncryptionManager::aesKey()), std::string::npos) << line;
    }
}

TEST_F(NetHTTPServerTest, TransportFailureAndTimeOutGiveThePlatformDescriptions) {
    // A port that nobody listens on (and no other program takes meanwhile).
    pointHostsAt(testsupport::unreachableAddress());
    Outcome refused = call("echo", nullptr, "GET", 0);
    EXPECT_TRUE(refused.result.is_null());
    // The expected text is looked up by error kind, so this pins the kind and not a particular
    // wording.
    EXPECT_EQ(refused.error, platform::net::HttpError::describe(platform::net::HttpErrorKind::CannotConnect));

    pointHostsAt(server.baseUrl());
    // The reply is held back for 3 seconds, ten times this limit, so even a slow machine reaches
    // the time-out first. TearDown sets the limit back to the default.
    NetHTTPServer::setRequestTimeoutForTesting(0.3);
    apiserver::ServerReply slow = apiserver::ServerReply::json({{"code", 200}, {"info", "late"}});
    slow.delaySeconds = 3;
    server.script().enqueueReply("/comic/echo", slow);
    Outcome late = call("echo", nullptr, "GET", 0);
    EXPECT_TRUE(late.result.is_null());
    EXPECT_EQ(late.error, "请求超时。");
}

TEST_F(NetHTTPServerTest, ApiHostComesFromTheOnlineParameterOnlyWhenItIsAnHttpBase) {
    // The fixture points the built-in API host at the server, so this is the address to fall back
    // to.
    const std::string builtIn = server.baseUrl();
    struct Case {
        std::string online;
        std::string expectedBase;
    } cases[] = {
        {"http://api.other.example/", "http://api.other.example/"},
        {"https://secure.example/v1/", "https://secure.example/v1/"},
        {"", builtIn},
        {"http://api.other.example", builtIn},  // no trailing "/"
        {"ftp://api.other.example/", builtIn},
        {"javascript:alert(1)//", builtIn},
        {"http:///", builtIn},
        {"http://a b.example/", builtIn},
    };
    for (const Case& c : cases) {
        platform::AnalyticsSDK::setOnlineConfigForTesting({{"kPXJKDomainName", c.online}});
        // Checked for the plain and the sealed address, because both must take the same base and
        // differ only in comic/ and comic_v2/.
        EXPECT_EQ(NetHTTPServer::unEncryptionUrlWithUrlString("comicsdetail_v2"), c.expectedBase + "comic/comicsdetail_v2")
            << c.online;
        EXPECT_EQ(NetHTTPServer::encryptionUrlWithUrlString("comicsread_v3", 1), c.expectedBase + "comic_v2/comicsread_v3")
            << c.online;
    }
}

TEST_F(NetHTTPServerTest, TestServerSwitchUsesTheTestBasesAndIgnoresTheOnlineParameter) {
    pointHostsAt(server.baseUrl(), {{NetServiceHosts::kApiTestBase, "http://test.example:8080/"},
                                    {NetServiceHosts::kApiTestAuthorBase, "http://test.example:8081/"}});
    // This address would be accepted without the switch, as the test before shows, so ignoring it
    // here is a real result.
    platform::AnalyticsSDK::setOnlineConfigForTesting({{"kPXJKDomainName", "http://api.other.example/"}});
    setConfigSwitches({{"isHttpTest", 1}});
    EXPECT_EQ(NetHTTPServer::unEncryptionUrlWithUrlString("getproad"), "http://test.example:8080/comic/getproad");
    // Author search has a test base of its own, on port 8081, while the other actions go to 8080.
    EXPECT_EQ(NetHTTPServer::unEncryptionUrlWithUrlString("searchbookauthor_v2"),
              "http://test.example:8081/comic/searchbookauthor_v2");
    EXPECT_EQ(NetHTTPServer::encryptionUrlWithUrlString("addreply", 1), "http://test.example:8080/comic_v2/addreply");
}

TEST_F(NetHTTPServerTest, AbsoluteAddressesAreUsedAsGiven) {
    // Given a full address, the client adds neither host nor comic/, but the parameters still go
    // into the query.
    Outcome outcome = call(server.baseUrl() + "comic/echo", {{"q", "1"}}, "GET", 0);
    ASSERT_FALSE(outcome.error);
    EXPECT_EQ(server.script().lastRequest("/comic/echo")->query.at("q"), "1");
}

TEST_F(NetHTTPServerTest, CannedRepliesAnswerAboutFourCallsInTenWithoutSending) {
    setConfigSwitches({{"isAPITest", 1}});
    int canned = 0;
    int sent = 0;
    for (int i = 0; i < 200; ++i) {
        Outcome outcome;
        start(outcome, "echo", nullptr, "GET", 0);
        // A canned reply is delivered inside start, before the main loop runs; a call that was
        // sent cannot be answered yet at this point.
        if (outcome.answered) {
            ++canned;
            // Canned replies set result and error together, which the real replies in these tests
            // never do.
            EXPECT_EQ(outcome.result, "mockup result");
            EXPECT_EQ(outcome.error, "mockup error");
        } else {
            ++sent;
            ASSERT_TRUE(runUntil([&] { return outcome.answered; }));
        }
    }
    // At four in ten, 200 calls give about 80 canned replies with a standard deviation near 7. The
    // limits lie 40 away on either side, so chance alone practically never fails the test.
    EXPECT_GT(canned, 40);
    EXPECT_LT(canned, 120);
    // The server saw exactly the calls that were not canned.
    EXPECT_EQ(requests("/comic/echo"), sent);
}

TEST_F(NetHTTPServerTest, QueryTextEscapesEachKeyAndValueOnce) {
    EXPECT_EQ(NetHTTPServer::getParamsStrByDict(Value::object()), "");
    EXPECT_EQ(NetHTTPServer::getParamsStrByDict(nullptr), "");
    // Keys come out sorted, since a JSON object keeps them in order. The "%" of "%26" is escaped
    // again to "%2526", so that the server decodes it back to "%26"; true is written as 1.
    EXPECT_EQ(NetHTTPServer::getParamsStrByDict({{"b", "x y"}, {"a", 1}, {"c", "%26"}, {"d", true}, {"e", 1.5}}),
              "a=1&b=x%20y&c=%2526&d=1&e=1.5");
    Value withCommon = NetHTTPServer::addCommomParamsWithDic({{"appType", "9"}, {"mine", "1"}});
    // The common value wins over the caller's "9" and is the number 0 here; it becomes text only
    // in the query. The size of 6 is the five common parameters plus "mine".
    EXPECT_EQ(withCommon["appType"], 0);
    EXPECT_EQ(withCommon["mine"], "1");
    EXPECT_EQ(withCommon.size(), 6u);
}

TEST_F(NetHTTPServerTest, NetworkTypeIsReadFromTheLastStatusBarIndicator) {
    // With several indicators the last one decides: {5, 2} gives 2 and {2, 5} gives 5. Type 5
    // alone counts as Wi-Fi and 1 to 3 as cellular; 4, 6, -1 and an empty list all give 0, which
    // is neither.
    struct Case {
        std::vector<int> indicators;
        int type;
        bool wifi, wwan;
    } cases[] = {
        {{}, 0, false, false},       {{5}, 5, true, false},    {{1}, 1, false, true},
        {{3}, 3, false, true},       {{4}, 0, false, false},   {{-1}, 0, false, false},
        {{6}, 0, false, false},      {{5, 2}, 2, false, true}, {{2, 5}, 5, true, false},
    };
    for (const Case& c : cases) {
        platform::StatusBar::setDataNetworkIndicators(c.indicators);
        EXPECT_EQ(NetHTTPServer::dataNetworkTypeFromStatusBar(), c.type);
        EXPECT_EQ(NetHTTPServer::isWIFI(), c.wifi);
        EXPECT_EQ(NetHTTPServer::isWWAN(), c.wwan);
    }
}

TEST_F(NetHTTPServerTest, CellularProbeReportsOffOnlyWhenTheNetworkIsDown) {
    using platform::net::HttpError;
    using platform::net::HttpErrorKind;
    // Both the error kind and the detail text must match: the other text with the same kind, or
    // the same text on a time-out, does not count as turned off.
    EXPECT_TRUE(NetHTTPServer::isCellularTurnedOffError(HttpError::make(HttpErrorKind::CannotConnect, "connect(): Network is down")));
    EXPECT_FALSE(NetHTTPServer::isCellularTurnedOffError(HttpError::make(HttpErrorKind::CannotConnect, "Connection refused")));
    EXPECT_FALSE(NetHTTPServer::isCellularTurnedOffError(HttpError::make(HttpErrorKind::TimedOut, "Network is down")));

    // An optional, so that "not answered yet" stays distinct from an answer of false.
    std::optional<bool> off;
    NetHTTPServer::isTurnedOffCellularWithBlock([&](bool value) { off = value; });
    ASSERT_TRUE(runUntil([&] { return off.has_value(); }));
    EXPECT_FALSE(*off);
    // The fixture points the probe address at the plain echo path, so the probe is counted there.
    EXPECT_EQ(requests("/comic/echo"), 1);
}

}  // namespace
