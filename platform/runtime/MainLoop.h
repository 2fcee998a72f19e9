#pragma once
#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

// The main loop: one thread owns screens, models and callbacks, and every asynchronous result comes
// back here. Any thread may `post`; only the loop's thread runs the tasks.
class MainLoop {
public:
    using Task = std::function<void()>;
    using TimerId = std::uint64_t;

    static MainLoop& instance();

    // Queues a task to run on the main loop. Safe from any thread.
    void post(Task task);
    // Runs a task after the given delay on the loop's clock; returns an id that `cancel` takes.
    TimerId postAfter(double seconds, Task task);
    // Cancels a delayed task that has not run yet. Unknown ids are ignored.
    void cancel(TimerId id);

    // Runs every task that is ready now (posted tasks and due timers); returns how many ran.
    int runPending();
    // Runs the loop until `done` answers true or `timeoutSeconds` of real time pass; returns `done()`.
    // Waits for posts from other threads in between. In manual-clock mode delayed tasks fire only
    // when the test advances the clock.
    bool runUntil(const std::function<bool()>& done, double timeoutSeconds = 5.0);
    // Runs until `quit` is called.
    void run();
    void quit();

    // Manual clock: moves time forward, firing every delayed task that falls due, in time order,
    // with the clock set to each task's due time while it runs.
    void advance(double seconds);

    // True on the thread that runs the loop (the first thread that ran it, or the thread that made
    // the instance when it has not run yet).
    bool isMainThread() const;
    // Makes the calling thread the loop's thread (tests that run several loops one after another).
    void adoptCurrentThread();

    // Drops every queued task and timer (tests, between cases).
    void reset();

    // Held while another thread is expected to post soon (a network reply on its way). While one is
    // held and the loop was busy within the last millisecond, the loop keeps checking for posts for
    // the rest of that millisecond before it sleeps: waking a sleeping thread costs tens of
    // microseconds, a large share of a fast exchange with a nearby server.
    class ExpectedPost {
    public:
        ExpectedPost();
        ~ExpectedPost();
        ExpectedPost(const ExpectedPost&) = delete;
        ExpectedPost& operator=(const ExpectedPost&) = delete;
    };

    // Number of delayed tasks waiting.
    std::size_t pendingTimers() const;

    ~MainLoop();

private:
    MainLoop();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A timer owned by its creator: it fires on the main loop after its interval, again and again when
// repeating, until `invalidate` or its destruction. The callback never runs after either.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    static std::shared_ptr<Timer> scheduled(double interval, bool repeats, std::function<void()> action);
    ~Timer();
    void invalidate();
    bool isValid() const;
    double interval() const { return interval_; }
    // Fires the action now, as the platform's `fire` does (a one-shot timer is then invalid).
    void fire();

    Timer(double interval, bool repeats, std::function<void()> action);

private:
    void schedule();
    double interval_;
    bool repeats_;
    bool valid_ = true;
    std::function<void()> action_;
    MainLoop::TimerId pending_ = 0;
};

}  // namespace platform
