// The decoders' shared memory: a share is granted only while the others leave room for it, and
// decodings waiting for room are served in turn, the screen's before the background's.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics/DecoderMemoryBudget.h"

namespace {

using platform::DecoderMemoryBudget;
using Priority = DecoderMemoryBudget::Priority;

// Waits for `done`, for at most `seconds`.
template <class Done>
bool waitFor(Done done, double seconds = 30) {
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
    // Small shares fit beside the first while nobody waits.
    {
        DecoderMemoryBudget::Share small;
        EXPECT_TRUE(budget.take(60, small));
    }
    std::atomic<bool> granted{false};
    std::thread second([&] {
        DecoderMemoryBudget::Share share;
        if (budget.take(100, share)) granted = true;
        EXPECT_EQ(budget.heldBytes(), 100u);
    });
    ASSERT_TRUE(waitFor([&] { return budget.waitingCount() == 1; }));
    EXPECT_FALSE(granted) << "the first share still holds 100 of 160";
    first.reset();
    EXPECT_TRUE(waitFor([&] { return granted.load(); }));
    second.join();
    EXPECT_EQ(budget.heldBytes(), 0u);
}

// One decoding waiting for its share on a thread of its own, holding it until told to let go.
class Decoding {
public:
    Decoding(DecoderMemoryBudget& budget, std::uint64_t bytes, Priority priority)
        : thread_([this, &budget, bytes, priority] {
              DecoderMemoryBudget::Share share;
              granted_ = budget.take(bytes, share, priority);
              waitFor([&] { return release_.load(); }, 600);
          }) {}
    ~Decoding() {
        release();
        thread_.join();
    }
    bool granted() const { return granted_; }
    void release() { release_ = true; }

private:
    std::atomic<bool> granted_{false}, release_{false};
    std::thread thread_;
};

// Two thumbnails and two screen pages wait behind a full budget, in the order thumbnail of 60,
// thumbnail of 30, page of 60, page of 10: the pages go first, in their order, and the small
// thumbnail does not go past the large one that asked before it, though it would fit.
TEST(DecoderMemoryBudgetTest, WaitingDecodingsGoInTurnTheScreensBeforeTheBackgrounds) {
    DecoderMemoryBudget budget(100);
    auto full = std::make_unique<DecoderMemoryBudget::Share>();
    ASSERT_TRUE(budget.take(100, *full));
    struct Ask {
        std::uint64_t bytes;
        Priority priority;
    };
    const std::array<Ask, 4> asks{{{60, Priority::Background}, {30, Priority::Background}, {60, Priority::Screen},
                                   {10, Priority::Screen}}};
    std::vector<std::unique_ptr<Decoding>> decodings;
    for (const Ask& ask : asks) {
        decodings.push_back(std::make_unique<Decoding>(budget, ask.bytes, ask.priority));
        ASSERT_TRUE(waitFor([&] { return budget.waitingCount() == decodings.size(); }));
    }
    Decoding &bigThumbnail = *decodings[0], &smallThumbnail = *decodings[1], &bigPage = *decodings[2],
             &smallPage = *decodings[3];

    full.reset();
    // Both pages are granted at once, when the full share goes; the thumbnails wait in turn.
    ASSERT_TRUE(waitFor([&] { return bigPage.granted() && smallPage.granted(); }));
    EXPECT_EQ(budget.waitingCount(), 2u);
    EXPECT_EQ(budget.heldBytes(), 70u) << "the small thumbnail fits the 30 left but waits behind the large one";
    EXPECT_FALSE(bigThumbnail.granted());
    EXPECT_FALSE(smallThumbnail.granted());

    bigPage.release();
    ASSERT_TRUE(waitFor([&] { return bigThumbnail.granted() && smallThumbnail.granted(); }));
    EXPECT_EQ(budget.waitingCount(), 0u);
    EXPECT_EQ(budget.heldBytes(), 100u);
    decodings.clear();
    EXPECT_EQ(budget.heldBytes(), 0u);
}

// A page asking while thumbnails wait goes before them, behind the page that asked before it.
TEST(DecoderMemoryBudgetTest, APageGoesBeforeThumbnailsThatAskedFirst) {
    DecoderMemoryBudget budget(100);
    auto full = std::make_unique<DecoderMemoryBudget::Share>();
    ASSERT_TRUE(budget.take(100, *full));
    std::vector<std::unique_ptr<Decoding>> thumbnails;
    for (int i = 0; i < 3; ++i) {
        thumbnails.push_back(std::make_unique<Decoding>(budget, 100, Priority::Background));
        ASSERT_TRUE(waitFor([&] { return budget.waitingCount() == thumbnails.size(); }));
    }
    Decoding firstPage(budget, 100, Priority::Screen);
    ASSERT_TRUE(waitFor([&] { return budget.waitingCount() == 4; }));
    Decoding secondPage(budget, 100, Priority::Screen);
    ASSERT_TRUE(waitFor([&] { return budget.waitingCount() == 5; }));

    full.reset();
    ASSERT_TRUE(waitFor([&] { return firstPage.granted(); }));
    EXPECT_FALSE(secondPage.granted());
    firstPage.release();
    ASSERT_TRUE(waitFor([&] { return secondPage.granted(); }));
    for (const auto& thumbnail : thumbnails) EXPECT_FALSE(thumbnail->granted());
    secondPage.release();
    // Then the thumbnails, in the order they asked.
    for (std::size_t i = 0; i < thumbnails.size(); ++i) {
        ASSERT_TRUE(waitFor([&] { return thumbnails[i]->granted(); })) << "thumbnail " << i;
        for (std::size_t later = i + 1; later < thumbnails.size(); ++later) EXPECT_FALSE(thumbnails[later]->granted());
        thumbnails[i]->release();
    }
}

}  // namespace
