// The server's sealed envelope (pinned by vectors made with the openssl command line) and sealed
// actions over HTTP.
#include "platform/crypto/Base64.h"
#include "platform/crypto/Digest.h"
#include "tests/tools/ServerFixture.h"
#include "tools/apiserver/SealedEnvelope.h"

namespace {
using apiserver::ApiReply;
using apiserver::ApiRequest;
using apiserver::DeviceSession;
using apiserver::SealedEnvelope;
using platform::crypto::Base64;
using platform::crypto::toHex;
using toolstest::ServerFixture;

using toolstest::kIv;
using toolstest::kKey;
// Letters "ABCDEFGHIJKLMNOP", length 7, then AES-128-CBC of {"a":1} under kKey and kIv:
//   printf '{"a":1}' | openssl enc -aes-128-cbc -K 30313233343536373839616263646566
//       -iv 66656463626139383736353433323130   (one command line)
const std::string kSealedA = "QUJDREVGR0hJSktMTU5PUAcAAACdVoi29oM252vWKq8wns+7";
const std::string kCipherAHex = "9d5688b6f68336e76bd62aaf309ecfbb";

// The escaping a request body gets on its way: "+", "/" and "=" as %2B, %2F and %3D.
std::string escapedBody(const std::string& base64) {
    // kSealedA holds a "+", so the tests that send it take the "%2B" branch; its 36 bytes divide
    // by three, so it ends without "=".
    std::string out;
    for (char c : base64) {
        if (c == '+') out += "%2B";
        else if (c == '/') out += "%2F";
        else if (c == '=') out += "%3D";
        else out += c;
    }
    return out;
}

TEST(SealedEnvelopeTest, OpensTheReferenceEnvelope) {
    EXPECT_EQ(SealedEnvelope::open(kSealedA, kKey, kIv), std::optional<std::string>("{\"a\":1}"));
    EXPECT_EQ(SealedEnvelope::openRequestBody(escapedBody(kSealedA), kKey, kIv), std::optional<std::string>("{\"a\":1}"));
}

TEST(SealedEnvelopeTest, SealsInTheReferenceLayout) {
    const std::string first = Base64::decode(SealedEnvelope::seal("{\"a\":1}", kKey, kIv));
    const std::string second = Base64::decode(SealedEnvelope::seal("{\"a\":1}", kKey, kIv));
    // 16 letters, a 4-byte length and one 16-byte cipher block. Stopping here on another size
    // keeps the indexing and substr calls below in range.
    ASSERT_EQ(first.size(), 36u);
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(first[i] >= 'A' && first[i] <= 'Z') << i;
    EXPECT_EQ(toHex(first.substr(16, 4)), "07000000");
    EXPECT_EQ(toHex(first.substr(20)), kCipherAHex);
    // The letters are left out of the comparison: two seals of one text must agree only from the
    // length field on.
    EXPECT_EQ(first.substr(16), second.substr(16));
}

TEST(SealedEnvelopeTest, LengthFieldAndPaddingFollowThePlainText) {
    const std::string body(300, 'x');
    const std::string envelope = Base64::decode(SealedEnvelope::seal(body, kKey, kIv));
    // 300 is 0x012c, stored lowest byte first. The field counts the plain text, not the padded
    // cipher.
    EXPECT_EQ(toHex(envelope.substr(16, 4)), "2c010000");
    // 300 bytes pad to 304, the next multiple of 16, and the 20-byte header makes 324.
    EXPECT_EQ(envelope.size(), 324u);
    // A text that already fills a block gets a whole block of padding, so 16 bytes become 32 of
    // cipher.
    EXPECT_EQ(Base64::decode(SealedEnvelope::seal(std::string(16, 'y'), kKey, kIv)).size(), 20u + 32u);
}

TEST(SealedEnvelopeTest, ShortKeysArePaddedWithZeroBytes) {
    //   printf 'hello' | openssl enc -aes-128-cbc -K 61626300000000000000000000000000 -iv 0000...
    const std::string envelope = Base64::decode(SealedEnvelope::seal("hello", "abc", ""));
    EXPECT_EQ(toHex(envelope.substr(20)), "775406e13dad8afa22d0a8aedcd12665");
    // A key that is too long is cut, not refused: the 19 characters lose "XYZ" and leave the 16 of
    // kKey.
    EXPECT_EQ(SealedEnvelope::keyBytes("0123456789abcdefXYZ"), kKey);
}

TEST(SealedEnvelopeTest, HeaderIsNotCheckedButShortOrBrokenInputDoesNotOpen) {
    std::string envelope = Base64::decode(kSealedA);
    // The field now claims 99 bytes, yet open still gives back exactly the 7 of the text, so its
    // result does not depend on the field.
    envelope[16] = 99;  // a wrong length
    envelope[0] = 'a';  // not a capital letter
    EXPECT_EQ(SealedEnvelope::open(Base64::encode(envelope), kKey, kIv), std::optional<std::string>("{\"a\":1}"));
    EXPECT_FALSE(SealedEnvelope::open("", kKey, kIv).has_value());
    // The header alone, with no cipher behind it. The next case leaves 10 cipher bytes, less than
    // one block.
    EXPECT_FALSE(SealedEnvelope::open(Base64::encode(envelope.substr(0, 20)), kKey, kIv).has_value());
    EXPECT_FALSE(SealedEnvelope::open(Base64::encode(envelope.substr(0, 30)), kKey, kIv).has_value());
}

// The base SetUp must run first, as it starts the server. The handler then records what reaches
// it: calls tells whether a request got through, and seen keeps the latest one. The handler
// captures this, which holds because the base TearDown stops the server before the fixture's
// members are destroyed.
class SealedActionTest : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        server.sessions().put(DeviceSession{"6F9619FF-8B86-D011-B42D-00C04FC964FF", kKey, kIv, "tok-1"});
        server.registerSealedAction("comicsread_v3", [this](const ApiRequest& request) {
            ++calls;
            seen = request;
            return ApiReply::ok({{"pages", {1, 2}}});
        });
    }
    int calls = 0;
    ApiRequest seen;
};

TEST_F(SealedActionTest, OpensTheBodyAndSealsTheInfo) {
    auto result = send("comic_v2/comicsread_v3?channelId=AppStore&token=tok-1", "POST", escapedBody(kSealedA));
    ASSERT_TRUE(result.succeeded());
    auto reply = json(result);
    ASSERT_EQ(reply["code"], 200);
    ASSERT_TRUE(reply["info"].is_string());
    auto info = SealedEnvelope::open(reply["info"].get<std::string>(), kKey, kIv);
    ASSERT_TRUE(info.has_value());
    // Comparing parsed values makes spacing in the sealed text irrelevant. The extra parentheses
    // keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(nlohmann::json::parse(*info), (nlohmann::json{{"pages", {1, 2}}}));

    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(seen.sealed);
    EXPECT_EQ(seen.action, "comicsread_v3");
    EXPECT_EQ(seen.body, (nlohmann::json{{"a", 1}}));
    ASSERT_TRUE(seen.session.has_value());
    EXPECT_EQ(seen.session->deviceId, "6F9619FF-8B86-D011-B42D-00C04FC964FF");
    EXPECT_EQ(server.script().lastRequest("/comic_v2/comicsread_v3")->body, (nlohmann::json{{"a", 1}}));
}

TEST_F(SealedActionTest, TokenAndKeyProblemsAnswer901And902WithoutCallingTheHandler) {
    // A well-formed envelope under a key the session does not have. The cipher depends on text,
    // key and IV but not on the random-looking letters, so opening it with kKey goes wrong in the
    // same way on each run.
    const std::string otherKeyBody = escapedBody(SealedEnvelope::seal("{\"a\":1}", "ffffffffffffffff", kIv));
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::string query;
        std::string body;
        int code;
    };
    const std::string device = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
    const Case cases[] = {
        {"no token", [] {}, "", escapedBody(kSealedA), 901},
        {"unknown token", [] {}, "token=tok-9", escapedBody(kSealedA), 901},
        {"expired token", [&] { server.sessions().expireToken(device); }, "token=tok-1", escapedBody(kSealedA), 901},
        {"body of another key", [] {}, "token=tok-1", otherKeyBody, 902},
        {"expired key", [&] { server.sessions().expireKey(device); }, "token=tok-1", escapedBody(kSealedA), 902},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Put again for each case, since expireToken would otherwise carry over: "body of another
        // key" comes right after "expired token" and would meet a dead token instead of reaching
        // its 902.
        server.sessions().put(DeviceSession{device, kKey, kIv, "tok-1"});
        c.prepare();
        auto result = send("comic_v2/comicsread_v3?" + c.query, "POST", c.body);
        ASSERT_TRUE(result.succeeded());
        EXPECT_EQ(json(result)["code"], c.code);
    }
    EXPECT_EQ(calls, 0);
}

// A body the session's key opens but that is no JSON (a lone surrogate escape) is a bad request,
// not an expired key: a new key would not mend it.
TEST_F(SealedActionTest, ABodyThatOpensButIsNoJsonIsABadRequestNotAnExpiredKey) {
    server.sessions().put(DeviceSession{"6F9619FF-8B86-D011-B42D-00C04FC964FF", kKey, kIv, "tok-1"});
    for (const std::string& opened : {std::string(R"({"content":"\ud800"})"), std::string("{\"content\":\"cut")}) {
        SCOPED_TRACE(opened);
        auto result = send("comic_v2/comicsread_v3?token=tok-1", "POST", escapedBody(SealedEnvelope::seal(opened, kKey, kIv)));
        ASSERT_TRUE(result.succeeded());
        EXPECT_EQ(json(result)["code"], 400);
        EXPECT_EQ(json(result)["code_msg"], "参数错误");
    }
    EXPECT_EQ(calls, 0);
}

TEST_F(SealedActionTest, EmptyInfoTravelsAsAnEmptyText) {
    server.registerSealedAction("collect", [](const ApiRequest&) { return ApiReply::ok(); });
    auto reply = json(send("comic_v2/collect?token=tok-1", "POST", escapedBody(kSealedA)));
    EXPECT_EQ(reply["code"], 200);
    // The reply carries a plain empty string, not an envelope around an empty text, which would
    // hold at least the 20-byte header.
    EXPECT_EQ(reply["info"], "");
}

TEST_F(SealedActionTest, SessionIsFoundByTheKeyThatOpensABody) {
    server.sessions().put(DeviceSession{"second", "ABCDEFGHIJKLMNOP", "QRSTUVWXYZABCDEF", "tok-2"});
    const std::string body = escapedBody(SealedEnvelope::seal("{\"unicode\":\"second\"}", "ABCDEFGHIJKLMNOP", "QRSTUVWXYZABCDEF"));
    // The call gets no token or device id. SetUp's session is in the store too, so the right one
    // has to be told apart by its key and IV.
    auto found = server.sessions().findByOpening(body);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->first.deviceId, "second");
    EXPECT_EQ(found->second, "{\"unicode\":\"second\"}");
    EXPECT_FALSE(server.sessions().findByOpening("garbage").has_value());
}

}  // namespace
