#include "tools/apiserver/ConnectionPool.h"

#include <atomic>
#include <chrono>
#include <future>

#include <gtest/gtest.h>

namespace {
using apiserver::ConnectionPool;

// Jobs that hold their thread until released.
struct Gate {
    std::promise<void> opened;
    std::shared_future<void> open = opened.get_future().share();
    std::atomic<int> started{0};
    std::atomic<int> finished{0};
    std::function<void()> job() {
        return [this] {
            ++started;
            open.wait();
            ++finished;
        };
    }
};

bool eventually(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(ConnectionPoolTest, StartsThreadsOnlyForJobsThatWaitUpToItsMost) {
    ConnectionPool pool(3);
    EXPECT_EQ(pool.threadCount(), 0u);
    // One job at a time needs one thread: each job is queued once the thread is free again.
    for (int i = 0; i < 5; ++i) {
        std::promise<void> done;
        pool.enqueue([&] { done.set_value(); });
        done.get_future().wait();
        ASSERT_TRUE(eventually([&] { return pool.idleThreadCount() == 1; }));
        EXPECT_EQ(pool.threadCount(), 1u);
    }
    // Jobs held at once get a thread each, up to the most; the rest wait their turn.
    Gate gate;
    for (int i = 0; i < 5; ++i) pool.enqueue(gate.job());
    ASSERT_TRUE(eventually([&] { return gate.started == 3; }));
    EXPECT_EQ(pool.threadCount(), 3u);
    gate.opened.set_value();
    ASSERT_TRUE(eventually([&] { return gate.finished == 5; }));
    EXPECT_EQ(pool.threadCount(), 3u);
}

TEST(ConnectionPoolTest, ShutdownRunsWhatWasQueuedThenRefusesMore) {
    std::atomic<int> ran{0};
    {
        ConnectionPool pool(1);
        Gate gate;
        pool.enqueue(gate.job());
        for (int i = 0; i < 4; ++i) pool.enqueue([&] { ++ran; });
        ASSERT_TRUE(eventually([&] { return gate.started == 1; }));
        gate.opened.set_value();
        pool.shutdown();
        EXPECT_EQ(ran, 4);
        pool.enqueue([&] { ++ran; });
    }
    EXPECT_EQ(ran, 4);
}

}  // namespace
