#include "platform/runtime/MainLoop.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "platform/runtime/Clock.h"
#include "platform/runtime/WorkOrigin.h"

namespace platform {
namespace {

using SteadyTime = std::chrono::steady_clock;

// How long after its last work the loop keeps checking for an expected post instead of sleeping.
constexpr auto kPollWindow = std::chrono::milliseconds(1);

// Process-wide and never destroyed, so an expectation may end during exit in any order.
std::atomic<int> expectedPosts{0};
std::atomic<SteadyTime::rep> lastBusy{0};

// The generation whose work this thread carries; 0 when it carries none.
thread_local std::uint64_t carriedGeneration = 0;

// The loop's generation: it begins at 1 and `reset` moves it on. Process-wide, as the loop is.
std::atomic<std::uint64_t> loopGeneration{1};

void markBusy() { lastBusy.store(SteadyTime::now().time_since_epoch().count(), std::memory_order_relaxed); }

}  // namespace

MainLoop::ExpectedPost::ExpectedPost() {
    expectedPosts.fetch_add(1, std::memory_order_relaxed);
    markBusy();
}

MainLoop::ExpectedPost::~ExpectedPost() { expectedPosts.fetch_sub(1, std::memory_order_relaxed); }

struct MainLoop::Impl {
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<Task> tasks;
    // Tasks of an earlier generation posted after their generation ended: destroyed unrun, on the
    // loop's thread, as a task's captures expect.
    std::deque<Task> dropped;
    // Delayed tasks by (due time, id): ids keep equal due times in the order they were posted.
    std::map<std::pair<long long, TimerId>, Task> timers;
    std::map<TimerId, long long> dueById;
    TimerId nextId = 1;
    std::thread::id owner = std::this_thread::get_id();
    bool quitting = false;
    // Counts posts, so that a waiting loop can see one without taking the lock.
    std::atomic<std::uint64_t> posts{0};

    // While a post is expected and the loop was busy a moment ago, checks for a post until `until`
    // or the end of the window. True when a post came or `until` was reached.
    bool pollForPost(std::uint64_t seen, SteadyTime::time_point until) {
        if (expectedPosts.load(std::memory_order_relaxed) <= 0) return false;
        const auto windowEnd = SteadyTime::time_point(SteadyTime::duration(lastBusy.load(std::memory_order_relaxed))) +
                               kPollWindow;
        const auto end = std::min(until, windowEnd);
        while (SteadyTime::now() < end) {
            if (posts.load(std::memory_order_acquire) != seen) return true;
            if (expectedPosts.load(std::memory_order_relaxed) <= 0) return false;
            std::this_thread::yield();
        }
        return end == until;
    }

    bool popReady(Task& out, long long now) {
        std::lock_guard lock(mutex);
        if (!tasks.empty()) {
            out = std::move(tasks.front());
            tasks.pop_front();
            return true;
        }
        if (!timers.empty() && timers.begin()->first.first <= now) {
            auto it = timers.begin();
            out = std::move(it->second);
            dueById.erase(it->first.second);
            timers.erase(it);
            return true;
        }
        return false;
    }
};

MainLoop::MainLoop() : impl_(std::make_unique<Impl>()) {}
MainLoop::~MainLoop() = default;

MainLoop& MainLoop::instance() {
    static MainLoop loop;
    return loop;
}

std::uint64_t currentWorkOrigin() {
    if (carriedGeneration != 0 && !MainLoop::instance().isMainThread()) return carriedGeneration;
    return loopGeneration.load();
}

WorkOrigin::WorkOrigin(std::uint64_t generation) : previous_(carriedGeneration) { carriedGeneration = generation; }

WorkOrigin::~WorkOrigin() { carriedGeneration = previous_; }

void MainLoop::post(Task task) {
    const std::uint64_t from = currentWorkOrigin();
    {
        std::lock_guard lock(impl_->mutex);
        if (from != loopGeneration.load()) {
            impl_->dropped.push_back(std::move(task));
        } else {
            impl_->tasks.push_back(std::move(task));
        }
        impl_->posts.fetch_add(1, std::memory_order_release);
    }
    impl_->wake.notify_all();
}

MainLoop::TimerId MainLoop::postAfter(double seconds, Task task) {
    TimerId id;
    const std::uint64_t from = currentWorkOrigin();
    {
        std::lock_guard lock(impl_->mutex);
        id = impl_->nextId++;
        if (from != loopGeneration.load()) {
            impl_->dropped.push_back(std::move(task));
            return id;
        }
        long long due = Clock::monotonicMicros() + (seconds > 0 ? Clock::toMicros(seconds) : 0);
        impl_->timers.emplace(std::make_pair(due, id), std::move(task));
        impl_->dueById[id] = due;
    }
    impl_->wake.notify_all();
    return id;
}

void MainLoop::cancel(TimerId id) {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->dueById.find(id);
    if (it == impl_->dueById.end()) return;
    impl_->timers.erase(std::make_pair(it->second, id));
    impl_->dueById.erase(it);
}

int MainLoop::runPending() {
    int ran = 0;
    // Only tasks queued before this pass started run now, so a task that posts itself again
    // does not keep the pass going for ever.
    std::size_t budget;
    std::deque<Task> dropped;
    {
        std::lock_guard lock(impl_->mutex);
        dropped.swap(impl_->dropped);
        budget = impl_->tasks.size() + impl_->timers.size();
    }
    dropped.clear();
    long long now = Clock::monotonicMicros();
    Task task;
    while (budget-- > 0 && impl_->popReady(task, now)) {
        task();
        task = nullptr;
        ++ran;
    }
    return ran;
}

bool MainLoop::runUntil(const std::function<bool()>& done, double timeoutSeconds) {
    using namespace std::chrono;
    auto deadline = steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(timeoutSeconds));
    while (true) {
        const std::uint64_t seen = impl_->posts.load(std::memory_order_acquire);
        if (runPending() > 0) markBusy();
        if (done()) return true;
        if (steady_clock::now() >= deadline) return done();
        std::unique_lock lock(impl_->mutex);
        auto until = deadline;
        if (!impl_->timers.empty() && !Clock::isManual()) {
            long long wait = impl_->timers.begin()->first.first - Clock::monotonicMicros();
            auto timerAt = steady_clock::now() + microseconds(wait > 0 ? wait : 0);
            if (timerAt < until) until = timerAt;
        }
        // Wake at least every 10 ms so that predicates on other threads' state are seen.
        auto cap = steady_clock::now() + milliseconds(10);
        if (cap < until) until = cap;
        lock.unlock();
        if (impl_->pollForPost(seen, until)) continue;
        lock.lock();
        impl_->wake.wait_until(lock, until, [&] { return !impl_->tasks.empty() || !impl_->dropped.empty(); });
    }
}

void MainLoop::run() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->quitting = false;
    }
    runUntil([this] {
        std::lock_guard lock(impl_->mutex);
        return impl_->quitting;
    }, 1e12);
}

void MainLoop::quit() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->quitting = true;
    }
    impl_->wake.notify_all();
}

void MainLoop::advance(double seconds) {
    long long target = Clock::monotonicMicros() + (seconds > 0 ? Clock::toMicros(seconds) : 0);
    while (true) {
        runPending();
        Task task;
        long long due;
        {
            std::lock_guard lock(impl_->mutex);
            if (impl_->timers.empty() || impl_->timers.begin()->first.first > target) break;
            auto it = impl_->timers.begin();
            due = it->first.first;
            task = std::move(it->second);
            impl_->dueById.erase(it->first.second);
            impl_->timers.erase(it);
        }
        long long now = Clock::monotonicMicros();
        if (due > now) Clock::advanceManual(static_cast<double>(due - now) / 1e6);
        task();
    }
    long long now = Clock::monotonicMicros();
    if (target > now) Clock::advanceManual(static_cast<double>(target - now) / 1e6);
    runPending();
}

bool MainLoop::isMainThread() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->owner == std::this_thread::get_id();
}

void MainLoop::adoptCurrentThread() {
    std::lock_guard lock(impl_->mutex);
    impl_->owner = std::this_thread::get_id();
}

void MainLoop::reset() {
    std::deque<Task> tasks;
    std::deque<Task> dropped;
    std::map<std::pair<long long, TimerId>, Task> timers;
    {
        std::lock_guard lock(impl_->mutex);
        tasks.swap(impl_->tasks);
        dropped.swap(impl_->dropped);
        timers.swap(impl_->timers);
        impl_->dueById.clear();
        impl_->quitting = false;
        // What work of the ending generation hands back from now on is dropped (see WorkOrigin.h).
        loopGeneration.fetch_add(1);
    }
    // The dropped tasks are destroyed outside the lock: their captures may post again.
}

std::size_t MainLoop::pendingTimers() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->timers.size();
}

// ---- Timer ----

Timer::Timer(double interval, bool repeats, std::function<void()> action)
    : interval_(interval), repeats_(repeats), action_(std::move(action)) {}

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, std::function<void()> action) {
    auto timer = std::make_shared<Timer>(interval, repeats, std::move(action));
    timer->schedule();
    return timer;
}

Timer::~Timer() {
    if (pending_) MainLoop::instance().cancel(pending_);
}

void Timer::schedule() {
    std::weak_ptr<Timer> weak = weak_from_this();
    pending_ = MainLoop::instance().postAfter(interval_, [weak] {
        auto self = weak.lock();
        if (!self || !self->valid_) return;
        self->pending_ = 0;
        self->fire();
    });
}

void Timer::fire() {
    if (!valid_) return;
    auto keep = weak_from_this().lock();  // the action may drop the owner's reference
    auto action = action_;
    if (repeats_) {
        if (!pending_ && keep) schedule();
    } else {
        invalidate();
    }
    if (action) action();
}

void Timer::invalidate() {
    valid_ = false;
    if (pending_) {
        MainLoop::instance().cancel(pending_);
        pending_ = 0;
    }
}

bool Timer::isValid() const { return valid_; }

}  // namespace platform
