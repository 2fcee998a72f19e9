/*
 * Feedback forms are handed straight to an in-process server and judged by the reply's code, its
 * message and what the catalogue state holds afterwards. No socket is opened: post() builds the
 * request, calls answer() and parses the reply. The state that installCatalogueActions returns is
 * the one the action writes to, so a test can compare replies with what was really kept.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/TestEnvironment.h"
#include "tools/apiserver/ApiServer.h"
#include "tools/apiserver/CatalogueActions.h"
#include "tools/apiserver/CatalogueState.h"

namespace {

using nlohmann::json;

// Bytes are appended whole, so a multi-byte character stays intact; zero times gives an empty
// text.
std::string repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

class FeedbackActionTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        state = apiserver::installCatalogueActions(server);
    }

    // The reply's code for a feedback with this body; its "code_msg" goes to `message`.
    int post(const json& body) {
        apiserver::ApiRequest request;
        request.method = "POST";
        request.path = "/comic/addfeedback";
        request.body = body;
        // Both forms are filled by hand because no bytes are read from a connection here.
        request.rawBody = body.dump();
        const json reply = json::parse(server.answer(request).body);
        // A reply without a text message empties `message`, so an earlier reply's text can't
        // satisfy a later check.
        message = reply.contains("code_msg") && reply["code_msg"].is_string() ? reply["code_msg"].get<std::string>() : "";
        return reply.value("code", 0);
    }

    std::string message;

    apiserver::ApiServer server;
    std::shared_ptr<apiserver::CatalogueState> state;
};

TEST_F(FeedbackActionTest, RefusesWhatTheFormWouldNotSend) {
    const std::string emoji = "\xF0\x9F\x98\x80";  // one character, two UTF-16 units
    struct Case {
        const char* name;
        json body;
        int code;
    };
    // The limit counts UTF-16 units, not bytes: 250 emoji make 500 units and pass, one more letter
    // makes 501 and fails, while 500 Chinese characters pass with 1500 bytes.
    const std::vector<Case> cases = {
        {"no content", {{"qq", "12345"}, {"mobile", ""}}, 400},
        {"empty content", {{"content", ""}, {"qq", "12345"}, {"mobile", ""}}, 400},
        {"no contact", {{"content", "好"}, {"qq", ""}, {"mobile", ""}}, 400},
        {"contacts absent", {{"content", "好"}}, 400},
        {"501 units", {{"content", repeat(emoji, 250) + "a"}, {"qq", "1"}, {"mobile", ""}}, 400},
        {"500 units of emoji", {{"content", repeat(emoji, 250)}, {"qq", "1"}, {"mobile", ""}}, 200},
        {"500 Chinese characters (1500 bytes)", {{"content", repeat("书", 500)}, {"qq", ""}, {"mobile", "13800000000"}}, 200},
        {"a topic report names no contact", {{"content", "帖子举报"}, {"feedbackdiscussid", "7"}, {"feedtype", "3"}}, 200},
        {"a report with 4 MB beside its content",
         {{"content", "举报"}, {"feedbackdiscussid", "7"}, {"feedtype", "3"}, {"extra", std::string(4'000'000, 'x')}}, 413},
        {"a report of 16 KB in all", {{"content", "举报"}, {"feedtype", "3"}, {"extra", std::string(16'000, 'x')}}, 200},
    };
    // Entries pile up over the cases, so a refused body must leave this count as it was.
    std::size_t accepted = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(post(c.body), c.code);
        if (c.code == 400) {
            EXPECT_EQ(message, "参数错误");
        }
        if (c.code == 413) {
            EXPECT_EQ(message, "内容过长");
        }
        if (c.code == 200) ++accepted;
        EXPECT_EQ(state->feedback().size(), accepted);
    }
}

TEST_F(FeedbackActionTest, KeepsWhatItAcceptsByteForByte) {
    const json body = {{"content", "it's \"quoted\"; DROP TABLE x;-- <b>bold</b>\r\nline two \xF0\x9F\x98\x80"},
                       {"qq", ""},
                       {"mobile", "138 0000 0000"},
                       {"version", "3.6.1"}};
    ASSERT_EQ(post(body), 200);
    json kept = state->feedback().back();
    // The id is not part of what was posted, so it goes before the comparison.
    kept.erase("id");
    EXPECT_EQ(kept, body);
}

}  // namespace
