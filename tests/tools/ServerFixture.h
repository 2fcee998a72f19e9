#pragma once
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/net/HttpClient.h"
#include "tests/support/TestEnvironment.h"
#include "tools/apiserver/ApiServer.h"

namespace toolstest {

// The key and initialisation vector of the sealed sessions the tests put in the server's sessions.
inline const std::string kKey = "0123456789abcdef";
inline const std::string kIv = "fedcba9876543210";

// A stand-in server on a free loopback port and a client to call it synchronously.
class ServerFixture : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        ASSERT_TRUE(server.start(0));
        client = std::make_unique<platform::net::HttpClient>();
    }
    void TearDown() override {
        client.reset();
        server.stop();
        PlatformTest::TearDown();
    }

    platform::net::HttpResult send(const std::string& path, const std::string& method = "GET",
                                   const std::string& body = {}) {
        platform::net::HttpRequest request(server.baseUrl() + path, method);
        request.body = body;
        // Only a guard against a server that never answers: a picture drawn on demand under the
        // sanitizers, on a machine busy with other tests, may take longer than a person would wait.
        request.timeoutSeconds = 120;
        return client->sendSynchronously(request);
    }

    // The reply body as JSON (discarded when it is not JSON).
    static nlohmann::json json(const platform::net::HttpResult& result) {
        return nlohmann::json::parse(result.response.body, nullptr, false);
    }

    apiserver::ApiServer server;
    std::unique_ptr<platform::net::HttpClient> client;
};

}  // namespace toolstest
