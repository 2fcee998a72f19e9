// The decoders' shared memory: a share is granted only while the others leave room for it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/graphics/DecoderMemoryBudget.h"

namespace {

using platform::DecoderMemoryBudget;

// Waits for `done`, for at most `seconds`.
template <class Done>
bool waitFor(Done done, double seconds = 10) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::yield();
    }
    return true;
}

TEST(DecoderMemoryBudgetTest, ASecondLargeShareWaitsForTheFirstToGoAndAnOversizedOneIsRefused) {
    DecoderMemoryBudget budget(160);
    DecoderMemoryBudget::Share oversized;
    EXPECT_FALSE(budget.take(161, oversized));
    EXPECT_EQ(budget.heldBytes(), 0u);

    auto first = std::make_unique<DecoderMemoryBudget::Share>();
    ASSERT_TRUE(budget.take(100, *first));
    std::atomic<bool> asking{false}, granted{false};
    std::thread second([&] {
        DecoderMemoryBudget::Share share;
        asking = true;
        if (budget.take(100, share)) granted = true;
        EXPECT_EQ(budget.heldBytes(), 100u);
    });
    ASSERT_TRUE(waitFor([&] { return asking.load(); }));
    // Small shares still fit beside the first.
    {
        DecoderMemoryBudget::Share small;
        EXPECT_TRUE(budget.take(60, small));
        EXPECT_FALSE(granted) << "160 bytes are held";
    }
    EXPECT_FALSE(granted) << "the first share still holds 100 of 160";
    first.reset();
    EXPECT_TRUE(waitFor([&] { return granted.load(); }));
    second.join();
    EXPECT_EQ(budget.heldBytes(), 0u);
}

}  // namespace
