// The decoders' shared memory: a share is granted only while the others leave room for it, and
// decodings waiting for room are served in turn, the screen's before the background's.
#include <gtest/gtest.h>

#include <algorithm>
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
    // One waiting in a turn its asker may move.
    Decoding(DecoderMemoryBudget& budget, std::uint64_t bytes, std::shared_ptr<DecoderMemoryBudget::Turn> turn)
        : thread_([this, &budget, bytes, turn = std::move(turn)] {
              DecoderMemoryBudget::Share share;
              granted_ = budget.take(bytes, share, turn);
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


// Lets each decoding go as soon as it is granted, until all were: none is left waiting for good.
// The order they were granted in, when at most one fits at a time.
std::vector<std::size_t> releaseAsGranted(std::vector<std::unique_ptr<Decoding>>& decodings) {
    std::vector<std::size_t> order;
    std::vector<bool> released(decodings.size(), false);
    while (order.size() < decodings.size()) {
        std::size_t next = decodings.size();
        const bool some = waitFor([&] {
            for (std::size_t i = 0; i < decodings.size(); ++i)
                if (!released[i] && decodings[i]->granted()) return (next = i), true;
            return false;
        });
        if (!some) {
            ADD_FAILURE() << order.size() << " of " << decodings.size() << " granted; the others starve";
            break;
        }
        order.push_back(next);
        released[next] = true;
        decodings[next]->release();
    }
    return order;
}

// The page on screen asks while one decoding runs and pages and thumbnails of various sizes asked
// before it wait: it is granted as soon as the running one leaves it room (at once when it fits
// beside it), before every one that waited, and then those go on in their turn; the budget's whole
// is never exceeded.
TEST(DecoderMemoryBudgetTest, ThePageOnScreenGoesBeforeEveryDecodingQueuedEarlier) {
    struct Ask {
        std::uint64_t bytes;
        Priority priority;
    };
    struct Case {
        const char* name;
        std::uint64_t total;
        std::uint64_t running;
        std::vector<Ask> queued;
        std::uint64_t visible;
        bool grantedAtOnce;  // it fits beside the running decoding
        std::size_t grantedWithIt;  // the first waiting ones that fit beside it once the running one goes
    };
    const Case cases[] = {
        // Six 24-megapixel pages of a reader asked as pages for the screen, one decoding, and a
        // 12-megapixel page (in megabytes: picture and coefficients).
        {"a small page behind five large pages asked for the screen", 320, 168,
         {{168, Priority::Screen}, {168, Priority::Screen}, {168, Priority::Screen}, {168, Priority::Screen},
          {168, Priority::Screen}},
         84, true, 1},
        {"a small page behind five large pages made ahead", 320, 168,
         {{168, Priority::Background}, {168, Priority::Background}, {168, Priority::Background},
          {168, Priority::Background}, {168, Priority::Background}},
         84, true, 1},
        {"pages and thumbnails of many sizes, no room beside the running one", 100, 70,
         {{50, Priority::Screen}, {30, Priority::Background}, {10, Priority::Screen}, {90, Priority::Background}},
         60, false, 0},
        {"a small thumbnail next in line fits beside it", 100, 100,
         {{20, Priority::Background}, {90, Priority::Background}, {30, Priority::Background}},
         80, false, 1},
        {"a page as large as the whole behind pages as large", 100, 40,
         {{100, Priority::Screen}, {100, Priority::Screen}, {100, Priority::Screen}, {5, Priority::Background}},
         100, false, 0},
        {"nothing queued", 100, 90, {}, 50, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecoderMemoryBudget budget(c.total);
        auto running = std::make_unique<DecoderMemoryBudget::Share>();
        ASSERT_TRUE(budget.take(c.running, *running));
        std::vector<std::unique_ptr<Decoding>> queued;
        for (const Ask& ask : c.queued) {
            queued.push_back(std::make_unique<Decoding>(budget, ask.bytes, ask.priority));
            ASSERT_TRUE(waitFor([&] { return budget.waitingCount() == queued.size(); }));
        }
        auto visible = std::make_unique<Decoding>(budget, c.visible,
                                                  std::make_shared<DecoderMemoryBudget::Turn>(Priority::Visible));
        ASSERT_TRUE(waitFor([&] { return visible->granted() || budget.waitingCount() == queued.size() + 1; }));
        EXPECT_EQ(visible->granted(), c.grantedAtOnce);
        running.reset();
        ASSERT_TRUE(waitFor([&] { return visible->granted(); }));
        const std::size_t waitingAfter = c.queued.size() - c.grantedWithIt;
        ASSERT_TRUE(waitFor([&] {
            return budget.waitingCount() == waitingAfter &&
                   std::count_if(queued.begin(), queued.end(), [](const auto& d) { return d->granted(); }) ==
                       static_cast<std::ptrdiff_t>(c.grantedWithIt);
        }));
        for (std::size_t i = 0; i < queued.size(); ++i)
            if (queued[i]->granted()) EXPECT_LT(i, c.grantedWithIt) << "decoding " << i << " went past those before it";
        // Once the page is served, the others go on.
        visible->release();
        releaseAsGranted(queued);
        EXPECT_EQ(budget.waitingCount(), 0u);
        queued.clear();
        visible.reset();
        EXPECT_EQ(budget.heldBytes(), 0u);
        EXPECT_LE(budget.peakHeldBytes(), c.total);
    }
}

// A person turns on while pages wait: the page looked at last goes first, then the pages looked
// at before it (the latest first), then what was asked ahead of need, in the order it asked. A
// page made ahead that comes on screen moves to the front; the page left moves back among those
// made ahead, keeping its place there.
TEST(DecoderMemoryBudgetTest, TheLatestPageLookedAtGoesFirstAndTheOthersFollowInTurn) {
    DecoderMemoryBudget budget(100);
    auto full = std::make_unique<DecoderMemoryBudget::Share>();
    ASSERT_TRUE(budget.take(100, *full));
    using Turn = DecoderMemoryBudget::Turn;
    const auto pageOne = std::make_shared<Turn>(Priority::Visible);
    const auto pageTwo = std::make_shared<Turn>(Priority::Background);
    const auto pageThree = std::make_shared<Turn>(Priority::Background);
    const auto pageSix = std::make_shared<Turn>(Priority::Visible);
    std::vector<std::unique_ptr<Decoding>> decodings;
    const auto ask = [&](auto turnOrPriority) {
        decodings.push_back(std::make_unique<Decoding>(budget, 100, turnOrPriority));
        ASSERT_TRUE(waitFor([&] { return budget.waitingCount() == decodings.size(); }));
    };
    ask(pageOne);                 // 0: the page opened
    ask(pageTwo);                 // 1, 2: the pages after it, decoded ahead
    ask(pageThree);
    ask(Priority::Background);    // 3: a thumbnail
    ask(Priority::Screen);        // 4: an avatar
    ask(pageSix);                 // 5: a jump to page six
    ask(std::make_shared<Turn>(Priority::Visible));  // 6: a page looked at, its turn never moved
    // Back from page six to page three, which was decoded ahead; page one is left behind.
    pageOne->setPriority(Priority::Background);
    pageThree->setPriority(Priority::Visible);

    full.reset();
    const std::vector<std::size_t> expected{2, 6, 5, 4, 0, 1, 3};
    EXPECT_EQ(releaseAsGranted(decodings), expected);
    EXPECT_EQ(budget.peakHeldBytes(), 100u);
}

// A waiting page that comes on screen is granted at once when it fits: its move serves the line
// again, without waiting for a share to come back.
TEST(DecoderMemoryBudgetTest, APageThatComesOnScreenIsServedByTheMove) {
    DecoderMemoryBudget budget(100);
    auto running = std::make_unique<DecoderMemoryBudget::Share>();
    ASSERT_TRUE(budget.take(60, *running));
    Decoding large(budget, 50, Priority::Background);
    ASSERT_TRUE(waitFor([&] { return budget.waitingCount() == 1; }));
    const auto turn = std::make_shared<DecoderMemoryBudget::Turn>(Priority::Background);
    Decoding page(budget, 30, turn);
    ASSERT_TRUE(waitFor([&] { return budget.waitingCount() == 2; }));
    EXPECT_FALSE(page.granted()) << "it waits behind the large one made ahead";
    turn->setPriority(Priority::Visible);
    ASSERT_TRUE(waitFor([&] { return page.granted(); }));
    EXPECT_FALSE(large.granted());
    EXPECT_EQ(budget.heldBytes(), 90u);
    running.reset();
    EXPECT_TRUE(waitFor([&] { return large.granted(); }));
}

}  // namespace
