// A wait that runs out fails its own test only: a reply or a queue's result that comes after its
// wait, or after its test, writes nowhere the test's frame has left and runs nothing in the next test.
#include <future>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/net/HttpClient.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/SerialQueue.h"
#include "tests/support/Received.h"
#include "tests/support/TestEnvironment.h"
#include "tools/apiserver/ApiServer.h"

namespace {
using apiserver::ServerReply;
using platform::MainLoop;
using platform::net::HttpClient;
using platform::net::HttpError;
using platform::net::HttpRequest;
using platform::net::HttpResponse;
using testsupport::Received;

// Longer than any wait below that is meant to run out, so that the wait surely runs out first.
constexpr double kReplyDelay = 0.5;
constexpr double kWaitThatRunsOut = 0.05;

class LateDeliveriesTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        ASSERT_TRUE(server.start(0));
        ServerReply slow = ServerReply::text("late");
        slow.delaySeconds = kReplyDelay;
        server.script().setReply("/slow", slow);
        server.script().setReply("/fast", ServerReply::text("prompt"));
        client = std::make_unique<HttpClient>();
    }
    void TearDown() override {
        client.reset();
        server.stop();
        PlatformTest::TearDown();
    }

    // What the fixture does between one test and the next, as gtest does it.
    void endTestAndBeginNext() {
        PlatformTest::TearDown();
        PlatformTest::SetUp();
    }

    // Asks for `path`, its answer going to `block` as (body, error text).
    template <class Block>
    void ask(const std::string& path, Block block) {
        client->start(
            HttpRequest(server.baseUrl() + path), [block](const HttpResponse& r) { block(r.body, std::nullopt); },
            [block](const HttpError& e) { block(std::string(), e.description); });
    }

    apiserver::ApiServer server;
    std::unique_ptr<HttpClient> client;
};

// A helper's wait runs out and its frame ends; the reply comes later and lands in the state its
// `Received` shares with the callback, not in the finished frame (under AddressSanitizer, a write
// there ends the whole test program).
TEST_F(LateDeliveriesTest, AReplyAfterItsWaitRanOutWritesIntoNoFinishedFrame) {
    auto landed = std::make_shared<bool>(false);
    {
        Received<std::string> got;
        ask("slow", [block = got.block(), landed](const std::string& body, const std::optional<std::string>& error) {
            block(body, error);
            *landed = true;
        });
        EXPECT_FALSE(runUntil([&] { return got.calls > 0; }, kWaitThatRunsOut));
    }
    ASSERT_TRUE(runUntil([&] { return *landed; }, 30));

    Received<std::string> next;
    ask("fast", next.block());
    ASSERT_TRUE(runUntil([&] { return next.calls > 0; }, 30));
    EXPECT_EQ(next.result, "prompt");
    EXPECT_EQ(next.calls, 1);
}

// Work one test leaves behind hands its result to the main loop after the next test began: every
// carrier's hand-over is dropped unrun there, and the next test's own request is answered once.
TEST_F(LateDeliveriesTest, WhatATestLeavesBehindRunsNothingInTheNextTest) {
    struct Row {
        const char* name;
        // Starts work whose hand-over to the main loop runs `handOver` and comes after `release`
        // is fulfilled; `handOver` is destroyed once the hand-over ran or was dropped.
        std::function<void(std::function<void()> handOver, std::shared_future<void> release)> start;
    };
    platform::SerialQueue queue("com.test.late");
    const std::vector<Row> rows = {
        {"an HTTP reply",
         [&](std::function<void()> handOver, std::shared_future<void>) {
             // The reply itself comes late: its delay is the gate.
             ask("slow", [handOver](const std::string&, const std::optional<std::string>&) { handOver(); });
         }},
        {"a serial queue's result",
         [&](std::function<void()> handOver, std::shared_future<void> release) {
             queue.async([handOver, release] {
                 release.wait();
                 MainLoop::instance().post(handOver);
             });
         }},
        {"the global queue's result",
         [&](std::function<void()> handOver, std::shared_future<void> release) {
             platform::GlobalQueue::async([handOver, release] {
                 release.wait();
                 MainLoop::instance().post(handOver);
             });
         }},
        {"a reply read on the client's reply queue",
         [&](std::function<void()> handOver, std::shared_future<void>) {
             client->startReading(HttpRequest(server.baseUrl() + "slow"),
                                  [handOver](platform::net::HttpResult) -> std::function<void()> { return handOver; });
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto ran = std::make_shared<bool>(false);
        auto token = std::make_shared<int>(0);
        std::weak_ptr<int> handOverAlive = token;
        std::promise<void> release;
        row.start([ran, token] { *ran = true; }, release.get_future().share());
        token.reset();
        EXPECT_FALSE(runUntil([&] { return *ran; }, kWaitThatRunsOut));

        endTestAndBeginNext();
        release.set_value();
        // Done when the hand-over, run or dropped, is gone everywhere.
        ASSERT_TRUE(runUntil([&] { return handOverAlive.expired() && client->requestsInFlight() == 0; }, 30));
        queue.drain();
        EXPECT_FALSE(*ran) << "work of the test before ran in this one";

        Received<std::string> own;
        ask("fast", own.block());
        ASSERT_TRUE(runUntil([&] { return own.calls > 0; }, 30));
        EXPECT_EQ(own.result, "prompt");
        EXPECT_EQ(own.calls, 1);
    }
}

}  // namespace
