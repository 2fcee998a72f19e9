// The stand-in server given request bodies nested deeper than JSON from outside may go.
#include "platform/foundation/JsonParse.h"
#include "tests/tools/ServerFixture.h"

namespace {
using apiserver::ApiReply;
using apiserver::ApiRequest;
using toolstest::ServerFixture;

class NestedBodyTest : public ServerFixture {
protected:
    // A POST of a JSON body. Labelled as JSON: the server refuses form bodies over 8 KB.
    platform::net::HttpResult postJson(const std::string& path, const std::string& body) {
        platform::net::HttpRequest request(server.baseUrl() + path, "POST");
        request.body = body;
        request.setHeader("Content-Type", "application/json");
        request.timeoutSeconds = 120;  // only a guard against a server that never answers
        return client->sendSynchronously(request);
    }
};

// An object whose "a" holds arrays nested so that the whole body is `levels` deep.
std::string bodyOfDepth(std::size_t levels) {
    return R"({"a":)" + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
}

TEST_F(NestedBodyTest, APlainBodyNestedTooDeeplyReadsAsNoBody) {
    std::size_t seenDepth = 0;
    server.registerPlainAction("deep", [&](const ApiRequest& request) {
        seenDepth = 0;
        for (const nlohmann::json* at = &request.body; at->is_structured() && !at->empty();
             at = at->is_object() ? &at->begin().value() : &at->front()) {
            ++seenDepth;
        }
        return ApiReply::ok();
    });
    struct Case {
        std::size_t levels;
        std::size_t seen;
    } cases[] = {
        {platform::kMaxJsonDepth, platform::kMaxJsonDepth - 1},  // the innermost array is empty
        {platform::kMaxJsonDepth + 1, 0},
        {10000, 0},
    };
    for (const auto& c : cases) {
        auto result = postJson("comic/deep", bodyOfDepth(c.levels));
        ASSERT_TRUE(result.succeeded()) << c.levels;
        EXPECT_EQ(json(result)["code"], 200) << c.levels;
        EXPECT_EQ(seenDepth, c.seen) << c.levels;
    }
    EXPECT_EQ(server.script().requestCount("/comic/deep"), 3);
}

TEST_F(NestedBodyTest, ALogRecordNestedTooDeeplyIsKeptUnread) {
    const std::string record = R"({"logID":"1","x":)" + std::string(10000, '[') + std::string(10000, ']') + "}";
    const nlohmann::json body = {{"system", "2"}, {"project", "1"}, {"machineid", "M-1"}, {"data", record}};
    auto result = postJson("api/LogApi/Put", body.dump(2));
    ASSERT_TRUE(result.succeeded());
    EXPECT_EQ(json(result)["code"], 200);
    auto uploads = server.logService().uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_TRUE(uploads[0].record.is_null());
}

}  // namespace
