// The log services of the stand-in: configuration and record uploads.
#include "tests/tools/ServerFixture.h"

namespace {
using toolstest::ServerFixture;

class LogServiceTest : public ServerFixture {
protected:
    platform::net::HttpResult upload(const std::string& body) {
        platform::net::HttpRequest request(server.baseUrl() + "api/LogApi/Put", "POST");
        request.body = body;
        // The body is JSON although the header says form data, so the server has to read it as
        // JSON regardless of this label.
        request.setHeader("Content-Type", "application/x-www-form-urlencoded");
        return client->sendSynchronously(request);
    }
    static std::string uploadBody(const std::string& logId) {
        nlohmann::json record = {{"logID", logId}, {"partname", "public"}, {"level", "1"}};
        // `data` is the record as JSON text, not as a nested object. The server therefore parses
        // twice: first the body, then the string inside it, which gives the `record` of an upload.
        nlohmann::json body = {{"system", "2"}, {"project", "1"}, {"machineid", "M-1"}, {"data", record.dump(2)}};
        return body.dump(2);
    }
};

TEST_F(LogServiceTest, ConfigurationIsWhatTheTestSets) {
    const std::string path = "mereth/getlogconfig?system=2&project=1&tk=&machineid=M-1";
    auto reply = json(send(path));
    EXPECT_EQ(reply["code"], 200);
    // Before a test sets anything, the configuration already has two entries.
    EXPECT_EQ(reply["info"].size(), 2u);

    // An array holding one object; setConfig replaces the whole default list with it, as the reply
    // shows.
    nlohmann::json wanted = nlohmann::json::array({{{"partname", "book"}, {"level", 1}}});
    server.logService().setConfig(wanted);
    EXPECT_EQ(json(send(path))["info"], wanted);

    auto seen = server.script().lastRequest("/mereth/getlogconfig");
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->param("tk"), "");
    EXPECT_EQ(seen->param("machineid"), "M-1");
    // Two so far: the default configuration and the one set above. The failing request below would
    // add to the count, so this check comes first.
    EXPECT_EQ(server.script().requestCount("/mereth/getlogconfig"), 2);

    server.logService().failConfig(500, "服务器忙");
    reply = json(send(path));
    EXPECT_EQ(reply["code"], 500);
    EXPECT_EQ(reply["code_msg"], "服务器忙");
    // Passing no value ends the failure, and the same request succeeds again.
    server.logService().failConfig(std::nullopt);
    EXPECT_EQ(json(send(path))["code"], 200);
}

TEST_F(LogServiceTest, UploadsAreKeptWithTheirRecordRead) {
    auto reply = json(upload(uploadBody("1773472166123")));
    EXPECT_EQ(reply["code"], 200);
    auto uploads = server.logService().uploads();
    // Stops the test before uploads[0] is read from an empty list.
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].body["machineid"], "M-1");
    EXPECT_EQ(uploads[0].record["logID"], "1773472166123");
    // The form content type does not turn the JSON body into query parameters.
    EXPECT_TRUE(server.script().lastRequest("/api/LogApi/Put")->query.empty());
}

TEST_F(LogServiceTest, FailingOrUnreadableUploadsAreNotKept) {
    server.logService().failUploads(500, "服务器忙");
    auto reply = json(upload(uploadBody("1")));
    EXPECT_EQ(reply["code"], 500);
    EXPECT_EQ(reply["code_msg"], "服务器忙");
    EXPECT_TRUE(server.logService().uploads().empty());

    server.logService().failUploads(std::nullopt);
    // With the set failure cleared, this 400 comes from the body itself, which is not JSON.
    EXPECT_EQ(json(upload("not json"))["code"], 400);
    EXPECT_TRUE(server.logService().uploads().empty());
    EXPECT_EQ(json(upload(uploadBody("2")))["code"], 200);
    EXPECT_EQ(server.logService().uploads().size(), 1u);
    // Requests are counted even when refused: the failed one, the unreadable one and the one
    // accepted, though just the last is kept.
    EXPECT_EQ(server.script().requestCount("/api/LogApi/Put"), 3);
}

}  // namespace
