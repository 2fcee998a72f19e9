/*
 * Tests how work is put off, ordered and handed between threads: the main loop with its manual
 * clock and timers, the serial and global queues, promotable tasks and the notification centre.
 * Loop tasks run on the test's own thread, when a test calls runPending, advance or runUntil, so a
 * test decides when they happen. Queue tasks run beside the test, which therefore drains the
 * queue, or waits on atomics, before it reads what they wrote. The loop, the global queue and the
 * default centre are shared by the process, so tests cancel, drain or drop what they started
 * there.
 */
#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/runtime/Clock.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/PromotableTask.h"
#include "platform/runtime/SerialQueue.h"
#include "tests/support/TestEnvironment.h"

using platform::MainLoop;

class MainLoopTest : public testsupport::PlatformTest {};

TEST_F(MainLoopTest, DelayedTasksFireInDueOrderOnlyWhenTheManualClockReachesThem) {
    std::vector<int> order;
    auto& loop = MainLoop::instance();
    loop.postAfter(2.0, [&] { order.push_back(2); });
    loop.postAfter(1.0, [&] { order.push_back(1); });
    loop.postAfter(1.0, [&] { order.push_back(11); });  // same due time: posting order
    loop.post([&] { order.push_back(0); });
    // Runs what is due without moving the clock, so the three delayed tasks stay where they are.
    loop.runPending();
    EXPECT_EQ(order, (std::vector<int>{0}));
    loop.advance(0.999);
    EXPECT_EQ(order, (std::vector<int>{0}));
    // 0.999 and 0.001 must add up to the full second: a sum falling short by a rounding error
    // would leave both one-second tasks waiting.
    loop.advance(0.001);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 11}));
    loop.advance(5);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 11, 2}));
}

// One advance of 10 seconds must stop at each due time on its way: the action reads 3, and the
// clock stands at 10 only once advance has returned.
TEST_F(MainLoopTest, ClockDuringATimerIsItsDueTime) {
    auto start = platform::Clock::monotonic();
    double seen = 0;
    MainLoop::instance().postAfter(3.0, [&] { seen = platform::Clock::monotonic() - start; });
    MainLoop::instance().advance(10);
    // The clock is seconds since the machine started: a difference of two readings carries the
    // rounding of numbers that large (about 1e-12 after a few hours), not of 3 and 10.
    EXPECT_NEAR(seen, 3.0, 1e-9);
    EXPECT_NEAR(platform::Clock::monotonic() - start, 10.0, 1e-9);
}

TEST_F(MainLoopTest, CancelledTaskNeverRuns) {
    bool ran = false;
    auto id = MainLoop::instance().postAfter(1, [&] { ran = true; });
    MainLoop::instance().cancel(id);
    MainLoop::instance().advance(2);
    EXPECT_FALSE(ran);
}

TEST_F(MainLoopTest, RepeatingTimerFiresUntilInvalidatedOrDestroyed) {
    int fired = 0;
    auto timer = platform::Timer::scheduled(60, true, [&] { ++fired; });
    // Due at 60, 120 and 180 seconds: a firing that falls exactly on the end of the advance
    // counts, which makes three.
    MainLoop::instance().advance(180);
    EXPECT_EQ(fired, 3);
    timer->invalidate();
    MainLoop::instance().advance(180);
    EXPECT_EQ(fired, 3);

    int other = 0;
    auto second = platform::Timer::scheduled(1, true, [&] { ++other; });
    MainLoop::instance().advance(1);
    // Letting go of the last pointer ends the timer, so an owner that drops it needs no
    // invalidate, and one that wants it to go on must keep it.
    second.reset();
    MainLoop::instance().advance(5);
    EXPECT_EQ(other, 1);
}

TEST_F(MainLoopTest, TimerMayInvalidateItselfFromItsAction) {
    int fired = 0;
    // Declared apart from its assignment because the action captures it by reference. The action
    // first runs inside advance, when the pointer is already set.
    std::shared_ptr<platform::Timer> timer;
    timer = platform::Timer::scheduled(1, true, [&] {
        if (++fired == 2) timer->invalidate();
    });
    MainLoop::instance().advance(10);
    EXPECT_EQ(fired, 2);
}

TEST_F(MainLoopTest, PostsFromOtherThreadsArriveOnTheLoopThread) {
    std::atomic<int> count{0};
    std::thread::id loopThread = std::this_thread::get_id();
    bool allOnLoop = true;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 100; ++i) MainLoop::instance().post([&] {
                if (std::this_thread::get_id() != loopThread) allOnLoop = false;
                ++count;
            });
        });
    }
    // The loop's thread is blocked in these joins, so post must return without waiting for its
    // task to run. Afterwards all 4 * 100 tasks are queued or done.
    for (auto& t : threads) t.join();
    EXPECT_TRUE(runUntil([&] { return count == 400; }));
    EXPECT_TRUE(allOnLoop);
}

namespace {
// Processor time used by the calling thread alone: a sleeping thread adds nothing to it, which
// tells sleeping from spinning.
double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}
}  // namespace

TEST_F(MainLoopTest, AnExpectedPostRunsOnTheLoopWhenItComes) {
    MainLoop::ExpectedPost expected;
    std::atomic<bool> ran{false};
    bool onLoop = false;
    std::thread poster([&] {
        // A short delay, so that the loop is likely to be waiting already when the post comes from
        // the other thread.
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        MainLoop::instance().post([&] {
            onLoop = MainLoop::instance().isMainThread();
            ran = true;
        });
    });
    EXPECT_TRUE(runUntil([&] { return ran.load(); }, 5));
    poster.join();
    EXPECT_TRUE(onLoop);
}

TEST_F(MainLoopTest, AnExpectedPostThatDoesNotComeLetsTheLoopSleep) {
    // The loop checks for the post for a moment, then sleeps until the time-out like any wait.
    MainLoop::ExpectedPost expected;
    MainLoop::instance().post([] {});
    const double cpuBefore = threadCpuSeconds();
    const auto started = std::chrono::steady_clock::now();
    // The condition never holds, so the wait lasts its full 0.3 seconds and reports failure.
    EXPECT_FALSE(runUntil([] { return false; }, 0.3));
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_GE(elapsed, 0.29);
    // A loop that kept checking through the whole wait would use about 0.3 seconds of processor
    // time.
    EXPECT_LT(threadCpuSeconds() - cpuBefore, 0.1);
}

TEST_F(MainLoopTest, WallClockMovesWithTheManualClock) {
    auto before = platform::Clock::now();
    MainLoop::instance().advance(86400);
    // The cast cuts fractions off, so a clock even one tick short of the day would read 86399.
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(platform::Clock::now() - before).count(), 86400);
}

class SerialQueueTest : public testsupport::PlatformTest {};

TEST_F(SerialQueueTest, TasksRunInOrderOneAtATime) {
    platform::SerialQueue queue("test.serial");
    std::vector<int> order;
    std::atomic<int> running{0};
    bool overlapped = false;
    for (int i = 0; i < 200; ++i) {
        queue.async([&, i] {
            // fetch_add gives the count before the addition: anything but 0 means another task of
            // this queue is still inside.
            if (running.fetch_add(1) != 0) overlapped = true;
            order.push_back(i);
            running.fetch_sub(1);
        });
    }
    // order is a plain vector that the tasks fill, so it may be read only once the queue has run
    // them all.
    queue.drain();
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(order[i], i);
    EXPECT_FALSE(overlapped);
}

TEST_F(SerialQueueTest, SyncWaitsForEarlierTasksAndNestedSyncDoesNotDeadlock) {
    platform::SerialQueue queue("test.sync");
    std::vector<int> order;
    queue.async([&] { order.push_back(1); });
    queue.sync([&] {
        order.push_back(2);
        EXPECT_TRUE(queue.isCurrent());
        EXPECT_EQ(platform::SerialQueue::currentName(), "test.sync");
        // Already on the queue, this call has to run its task in place: queued behind the task
        // that waits for it, it would never start.
        queue.sync([&] { order.push_back(3); });
    });
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(queue.isCurrent());
}

TEST_F(SerialQueueTest, ManySyncCallersFromManyThreadsAllComplete) {
    platform::SerialQueue queue("test.contended");
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            // counter is a plain int on purpose: only the queue's one-at-a-time rule keeps
            // increments from being lost, 8 * 200 = 1600.
            for (int i = 0; i < 200; ++i) queue.sync([&] { ++counter; });
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(counter, 1600);
}

TEST_F(SerialQueueTest, GlobalQueueRunsEverything) {
    std::atomic<int> n{0};
    for (int i = 0; i < 50; ++i) platform::GlobalQueue::async([&] { ++n; });
    platform::GlobalQueue::drain();
    EXPECT_EQ(n, 50);
}

// Every place of the global queue taken by a task that waits: a task asked with `async` waits for
// a place, one asked with `asyncNow` runs at once; the queue keeps its width again afterwards.
TEST_F(SerialQueueTest, AGlobalTaskAskedNowRunsWhileEveryPlaceIsTaken) {
    const unsigned width = platform::GlobalQueue::width();
    std::atomic<bool> release{false};
    std::atomic<unsigned> holding{0}, running{0}, most{0};
    // Wraps a task so that it counts itself while it works and records in most the highest number
    // seen at work together.
    const auto counted = [&](auto work) {
        return [&, work] {
            const unsigned now = ++running;
            // Raises most to now. A failed exchange reloads seen, so the loop ends either with now
            // stored or once another thread has stored as much or more.
            for (unsigned seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {}
            work();
            --running;
        };
    };
    for (unsigned i = 0; i < width; ++i)
        platform::GlobalQueue::async(counted([&] {
            ++holding;
            while (!release) std::this_thread::yield();
        }));
    // One deadline for all the waits below: a queue that never gets there fails an expectation
    // instead of hanging the test.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (holding < width && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    ASSERT_EQ(holding, width);
    std::atomic<bool> queued{false}, now{false};
    // Asked before the urgent task, so the urgent one has to overtake it.
    platform::GlobalQueue::async(counted([&] { queued = true; }));
    platform::GlobalQueue::asyncNow(counted([&] { now = true; }));
    while (!now && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    EXPECT_TRUE(now);
    EXPECT_FALSE(queued) << "every place is still taken";
    release = true;
    platform::GlobalQueue::drain();
    EXPECT_TRUE(queued);
    // The tasks holding every place plus the one asked now: asyncNow goes one beyond the width and
    // takes no place from the others.
    EXPECT_EQ(most, width + 1);
    // The width holds again: as many waiting tasks as places, and one more, never run together
    // beyond it.
    most = 0;
    // Closed again before new tasks are asked, or they would run straight through without holding
    // their places.
    release = false;
    holding = 0;
    for (unsigned i = 0; i < width + 1; ++i)
        platform::GlobalQueue::async(counted([&] {
            ++holding;
            while (!release) std::this_thread::yield();
        }));
    while (holding < width && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    // One task more than there are places was asked, so holding would pass width if the extra one
    // had been let in.
    EXPECT_EQ(holding, width);
    release = true;
    platform::GlobalQueue::drain();
    EXPECT_EQ(most, width);
}

// A task posted in its turn while every place of the global queue is taken: promoted before it is
// posted, while it waits, or never, it runs at once in the first two and once a place is free in the
// last, and in every order exactly once.
TEST_F(SerialQueueTest, APromotedTaskRunsAtOnceWhileEveryPlaceIsTakenAndOnlyOnce) {
    enum class Promoted { BeforePosting, WhileWaiting, Never };
    for (const Promoted promoted : {Promoted::BeforePosting, Promoted::WhileWaiting, Promoted::Never}) {
        SCOPED_TRACE(static_cast<int>(promoted));
        const unsigned width = platform::GlobalQueue::width();
        std::atomic<bool> release{false};
        std::atomic<unsigned> holding{0};
        for (unsigned i = 0; i < width; ++i)
            platform::GlobalQueue::async([&] {
                ++holding;
                while (!release) std::this_thread::yield();
            });
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (holding < width && std::chrono::steady_clock::now() < until) std::this_thread::yield();
        ASSERT_EQ(holding, width);

        std::atomic<int> runs{0};
        const auto task = platform::PromotableTask::create();
        // Nothing is posted yet, so the task has to remember the promotion until post gives it its
        // work.
        if (promoted == Promoted::BeforePosting) task->promote();
        task->post([&] { ++runs; }, false);
        // The work already waits in the queue here. It must run now, and its old turn, when a
        // place comes free, must not run it a second time.
        if (promoted == Promoted::WhileWaiting) task->promote();
        if (promoted != Promoted::Never) {
            while (runs == 0 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
            EXPECT_EQ(runs, 1) << "the promoted task waits for a place";
        }
        EXPECT_EQ(holding, width) << "every place is still taken";
        release = true;
        platform::GlobalQueue::drain();
        // Promoted again once it ran: nothing more.
        task->promote();
        platform::GlobalQueue::drain();
        // Read after the drain, when a leftover turn would have shown itself as a second run.
        EXPECT_EQ(runs, 1);
    }
}

class NotificationCenterTest : public testsupport::PlatformTest {};

TEST_F(NotificationCenterTest, ObserversGetNotificationsUntilTheirTokenIsGone) {
    auto& centre = platform::NotificationCenter::defaultCenter();
    int a = 0, b = 0;
    auto tokenA = centre.addObserver("N1", [&](const platform::Notification& n) {
        ++a;
        // The object travels as a std::any and must be asked for by its exact type: posted as int,
        // any other type would make the cast throw.
        EXPECT_EQ(std::any_cast<int>(n.object), 5);
    });
    auto tokenB = centre.addObserver("N2", [&](const platform::Notification&) { ++b; });
    centre.post("N1", 5);
    // Checked with no turn of the loop in between: a post from the loop's own thread reaches its
    // observers before it returns.
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    tokenA.reset();
    centre.post("N1", 5);
    EXPECT_EQ(a, 1);
}

// At exit, an object made before the centre (and so destroyed after it) still holds its token.
TEST_F(NotificationCenterTest, ATokenThatOutlivesItsCentreRemovesNothing) {
    // Declared outside the block that holds the centre, so the token is still there when the
    // centre is destroyed.
    std::unique_ptr<platform::NotificationCenter::Token> token;
    {
        auto centre = std::make_unique<platform::NotificationCenter>();
        token = centre->addObserver("gone", [](const platform::Notification&) {});
    }
    token.reset();  // Under AddressSanitizer, touching the destroyed centre here fails the test.
    SUCCEED();
}

TEST_F(NotificationCenterTest, PostFromAnotherThreadIsDeliveredOnTheLoop) {
    auto& centre = platform::NotificationCenter::defaultCenter();
    std::thread::id seenOn;
    bool got = false;
    auto token = centre.addObserver("Bg", [&](const platform::Notification& n) {
        seenOn = std::this_thread::get_id();
        got = n.userInfo && n.userInfo->at("k") == 1;
    });
    std::thread([&] {
        // info ends with this thread, and the loop can deliver only after the join below, so the
        // centre can't rely on the pointer it was given: the observer has to read a copy.
        nlohmann::json info = {{"k", 1}};
        centre.post("Bg", {}, &info);
    }).join();
    EXPECT_TRUE(runUntil([&] { return got; }));
    EXPECT_EQ(seenOn, std::this_thread::get_id());
}

TEST_F(MainLoopTest, ManualTimeMovesInExactSteps) {
    auto before = platform::Clock::now();
    // The steps add up to 3539 + 1 + 86400 = 89940 seconds. Most have no exact binary form, so
    // cutting each down to clock ticks could lose a little every time, and the comparison allows
    // not one microsecond.
    for (double step : {3539.0, 0.999, 0.001, 86399.7, 0.3}) MainLoop::instance().advance(step);
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::microseconds>(platform::Clock::now() - before).count(),
              (3539LL + 1 + 86400) * 1000000);
}
