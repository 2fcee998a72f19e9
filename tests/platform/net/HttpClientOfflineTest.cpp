// The HTTP client's failures that need no server: refused schemes, a closed port, cancellation.
#include <gtest/gtest.h>

#include "platform/net/HttpClient.h"
#include "platform/runtime/MainLoop.h"
#include "tests/support/RefusingPort.h"
#include "tests/support/TestEnvironment.h"

namespace {
using platform::net::HttpClient;
using platform::net::HttpError;
using platform::net::HttpErrorKind;
using platform::net::HttpRequest;
using platform::net::HttpResponse;

class HttpClientOfflineTest : public testsupport::PlatformTest {
protected:
    struct Outcome {
        bool done = false;
        std::optional<HttpResponse> response;
        std::optional<HttpError> error;
    };

    Outcome run(HttpRequest request) {
        auto outcome = std::make_shared<Outcome>();
        client.start(
            std::move(request),
            [outcome](const HttpResponse& r) { outcome->response = r; outcome->done = true; },
            [outcome](const HttpError& e) { outcome->error = e; outcome->done = true; });
        EXPECT_TRUE(runUntil([&] { return outcome->done; }, 10));
        return *outcome;
    }

    HttpClient client;
};

TEST_F(HttpClientOfflineTest, AddressesOtherThanHttpAreRefused) {
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "dict://127.0.0.1/"}) {
        SCOPED_TRACE(url);
        Outcome outcome = run(HttpRequest(url));
        ASSERT_TRUE(outcome.error.has_value());
        EXPECT_EQ(outcome.error->kind, HttpErrorKind::RefusedScheme);
        EXPECT_EQ(outcome.error->description, "不支持的URL");
        EXPECT_FALSE(outcome.response.has_value());
    }
}

TEST_F(HttpClientOfflineTest, ClosedPortFailsAsCannotConnectOnTheMainLoop) {
    HttpRequest request("http://127.0.0.1:" + std::to_string(testsupport::refusingPort().port()) + "/comic/x");
    bool onMain = false;
    bool done = false;
    HttpError error;
    client.start(request, [&](const HttpResponse&) { done = true; },
                 [&](const HttpError& e) {
                     onMain = platform::MainLoop::instance().isMainThread();
                     error = e;
                     done = true;
                 });
    ASSERT_TRUE(runUntil([&] { return done; }, 10));
    EXPECT_TRUE(onMain);
    EXPECT_EQ(error.kind, HttpErrorKind::CannotConnect);
    EXPECT_EQ(error.description, "未能连接到服务器。");
    EXPECT_NE(error.underlying.find("refused"), std::string::npos) << error.underlying;
}

TEST_F(HttpClientOfflineTest, SynchronousFailureNeedsNoMainLoop) {
    auto result = client.sendSynchronously(HttpRequest("http://127.0.0.1:" + std::to_string(testsupport::refusingPort().port()) + "/"));
    ASSERT_FALSE(result.succeeded());
    EXPECT_EQ(result.error->kind, HttpErrorKind::CannotConnect);
    EXPECT_EQ(platform::MainLoop::instance().runPending(), 0);
}

TEST_F(HttpClientOfflineTest, MalformedAddressFailsInsteadOfHanging) {
    Outcome outcome = run(HttpRequest("http://[::1"));
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(outcome.error->kind, HttpErrorKind::Other);
}

TEST_F(HttpClientOfflineTest, CallbacksMayBeEmpty) {
    auto task = client.start(HttpRequest("file:///etc/passwd"), nullptr, nullptr);
    ASSERT_TRUE(runUntil([&] { return task->isFinished(); }, 10));
    platform::MainLoop::instance().runPending();
}

TEST_F(HttpClientOfflineTest, SharedClientIsOneAndWorks) {
    EXPECT_EQ(&HttpClient::shared(), &HttpClient::shared());
    bool failed = false;
    HttpClient::shared().start(HttpRequest("http://127.0.0.1:" + std::to_string(testsupport::refusingPort().port()) + "/"), nullptr,
                               [&](const HttpError&) { failed = true; });
    EXPECT_TRUE(runUntil([&] { return failed; }, 10));
}

TEST(HttpRequestTest, HeadersReplaceByNameWithoutCase) {
    HttpRequest request("http://example.invalid/");
    request.setHeader("Content-Type", "a");
    request.setHeader("content-type", "b");
    ASSERT_EQ(request.headers.size(), 1u);
    EXPECT_EQ(request.header("CONTENT-TYPE"), "b");
    EXPECT_EQ(request.header("Accept"), "");
}

}  // namespace
