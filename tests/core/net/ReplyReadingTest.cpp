// How the API client reads replies from a hostile or broken server: nesting, size, and reading off
// the main loop.
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/foundation/JsonParse.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpError.h"
#include "platform/runtime/SerialQueue.h"
#include "tests/core/net/NetServerFixture.h"
#include "tools/apiserver/SealedEnvelope.h"

namespace {

using nettest::NetServerFixture;
using nettest::Outcome;
using platform::Value;

// `levels` arrays, one inside the other, around the number 1.
std::string nestedArrays(std::size_t levels) { return std::string(levels, '[') + "1" + std::string(levels, ']'); }

// The number of array levels of a value, walked without recursion.
std::size_t arrayDepth(const Value& value) {
    std::size_t depth = 0;
    for (const Value* at = &value; at->is_array() && !at->empty(); at = &at->front()) ++depth;
    return depth;
}

class ReplyReadingTest : public NetServerFixture {
protected:
    void TearDown() override {
        NetHTTPServer::setReplyReadHookForTesting(nullptr);
        NetServerFixture::TearDown();
    }

    // A reply envelope written by hand, so that "info" can be any text at all.
    static apiserver::ServerReply envelopeWithInfoText(const std::string& infoText) {
        return apiserver::ServerReply::text(R"({"code":200,"code_msg":"成功","info":)" + infoText + "}");
    }
};

TEST_F(ReplyReadingTest, AReplyNestedTooDeeplyIsAMalformedReply) {
    // The envelope is one level, so "info" may have one level fewer than the bound.
    const std::size_t infoLimit = platform::kMaxJsonDepth - 1;
    struct Case {
        const char* name;
        std::size_t levels;
        bool read;
    } cases[] = {
        {"at the bound", infoLimit, true},
        {"one past the bound", infoLimit + 1, false},
        {"ten thousand levels (20 KB)", 10000, false},
    };
    for (const auto& c : cases) {
        server.script().enqueueReply("/comic/echo", envelopeWithInfoText(nestedArrays(c.levels)));
        Outcome outcome = call("echo", nullptr, "GET", 0);
        ASSERT_EQ(outcome.answers, 1) << c.name;
        if (c.read) {
            EXPECT_FALSE(outcome.error) << c.name;
            EXPECT_EQ(arrayDepth(outcome.result), c.levels) << c.name;
        } else {
            EXPECT_TRUE(outcome.result.is_null()) << c.name;
            EXPECT_EQ(outcome.error, "网络错误") << c.name;
        }
    }
}

TEST_F(ReplyReadingTest, ASealedInfoNestedTooDeeplyOpensToNothing) {
    prepareChannel();
    const std::string key = *EncryptionManager::aesKey(), iv = *EncryptionManager::aesIv();
    struct Case {
        const char* name;
        std::size_t levels;
        bool read;
    } cases[] = {
        {"at the bound", platform::kMaxJsonDepth, true},
        {"one past the bound", platform::kMaxJsonDepth + 1, false},
        {"ten thousand levels", 10000, false},
        {"a hundred thousand levels", 100000, false},
    };
    for (const auto& c : cases) {
        const std::string sealed = apiserver::SealedEnvelope::seal(nestedArrays(c.levels), key, iv);
        server.script().enqueueReply("/comic_v2/echo", envelopeWithInfoText("\"" + sealed + "\""));
        Outcome outcome = call("echo", Value::object(), "POST", 1);
        ASSERT_EQ(outcome.answers, 1) << c.name;
        // An opened "info" that does not read as JSON is an empty answer: null and no error.
        EXPECT_FALSE(outcome.error) << c.name;
        EXPECT_EQ(arrayDepth(outcome.result), c.read ? c.levels : 0) << c.name;
    }
}

TEST_F(ReplyReadingTest, AReplyLargerThanTheCapFailsAsTooLarge) {
    // {"code":200,"info":"xxx…"} of exactly `size` bytes.
    auto replyOfSize = [](std::size_t size) {
        const std::string head = R"({"code":200,"info":")", tail = "\"}";
        return head + std::string(size - head.size() - tail.size(), 'x') + tail;
    };
    struct Case {
        std::size_t size;
        bool read;
    } cases[] = {
        {NetHTTPServer::kMaxReplyBytes, true},
        {NetHTTPServer::kMaxReplyBytes + 1, false},
    };
    for (const auto& c : cases) {
        server.script().enqueueReply("/comic/echo", apiserver::ServerReply::text(replyOfSize(c.size)));
        Outcome outcome = call("echo", nullptr, "GET", 0);  // the fixture's bound, for a loaded machine
        ASSERT_EQ(outcome.answers, 1) << c.size;
        if (c.read) {
            EXPECT_FALSE(outcome.error) << c.size;
            ASSERT_TRUE(outcome.result.is_string()) << c.size;
            EXPECT_EQ(outcome.result.get_ref<const std::string&>().size(), c.size - 22) << c.size;
        } else {
            EXPECT_TRUE(outcome.result.is_null()) << c.size;
            EXPECT_EQ(outcome.error, platform::net::HttpError::describe(platform::net::HttpErrorKind::TooLarge));
        }
    }
}

TEST_F(ReplyReadingTest, RepliesAreReadOffTheMainLoopWhichGoesOnMeanwhile) {
    // While a reply of about 2 MB is being read, the reader asks the main loop to run a task and
    // waits for it: the task can run only if the reading leaves the main loop free.
    Value list = Value::array();
    for (int i = 0; i < 20000; ++i) list.push_back({{"bigbookid", std::to_string(i)}, {"name", std::string(64, 'n')}});
    server.script().enqueueReply("/comic/echo", apiserver::ServerReply::json({{"code", 200}, {"info", list}}));

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> events;
    bool mainLoopRan = false;
    bool readOnMainThread = true;
    std::string readingQueue;
    NetHTTPServer::setReplyReadHookForTesting([&] {
        {
            std::lock_guard lock(mutex);
            readOnMainThread = platform::MainLoop::instance().isMainThread();
            readingQueue = platform::SerialQueue::currentName();
            events.push_back("reading");
        }
        platform::MainLoop::instance().post([&] {
            std::lock_guard lock(mutex);
            events.push_back("main loop ran");
            mainLoopRan = true;
            changed.notify_all();
        });
        std::unique_lock lock(mutex);
        // Bounded, so that a reading on the main loop fails the test rather than hanging it.
        changed.wait_for(lock, std::chrono::seconds(10), [&] { return mainLoopRan; });
    });

    Outcome outcome;
    start(outcome, "echo", nullptr, "GET", 0);
    ASSERT_TRUE(runUntil([&] {
        if (!outcome.answered) return false;
        std::lock_guard lock(mutex);
        events.push_back("answered");
        return true;
    }, 30));
    ASSERT_FALSE(outcome.error);
    EXPECT_EQ(outcome.result, list);
    std::lock_guard lock(mutex);
    EXPECT_FALSE(readOnMainThread);
    EXPECT_EQ(readingQueue, platform::net::HttpClient::kReplyQueueName);
    EXPECT_EQ(events, (std::vector<std::string>{"reading", "main loop ran", "answered"}));
}

}  // namespace
