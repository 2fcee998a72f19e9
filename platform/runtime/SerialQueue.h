#pragma once
#include <functional>
#include <memory>
#include <string>

namespace platform {

// A named serial queue: its tasks run in order, one at a time, on a shared pool of worker threads.
// `sync` runs a task on the queue and waits for it; called from a task of the same queue it runs
// the task at once rather than deadlocking.
class SerialQueue {
public:
    explicit SerialQueue(std::string name);
    ~SerialQueue();  // waits for the tasks already queued
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& name() const;
    void async(std::function<void()> task);
    void sync(const std::function<void()>& task);
    // True when the calling thread is running a task of this queue.
    bool isCurrent() const;
    // Waits until every task queued so far has run (tests).
    void drain();

    // The name of the queue whose task the calling thread runs, or empty.
    static std::string currentName();

    struct State;

private:
    std::shared_ptr<State> state_;
};

// The global background queue: tasks run concurrently on the shared pool, at most one per
// processor at a time (kept in order until a place is free), so that a burst of work (pictures
// decoded as pages turn) does not grow the pool by a thread, and its memory by the thread's
// allocation arena, for each task waiting. Its tasks must not wait for one another.
class GlobalQueue {
public:
    static void async(std::function<void()> task);
    // Runs the task at once, on a place beyond the width if none is free: for the one piece of work
    // a person waits for (the page on screen), which must not queue behind tasks that may themselves
    // be waiting (decodings waiting for room in the decoders' memory). The width is kept again as
    // such tasks end.
    static void asyncNow(std::function<void()> task);
    // How many of its tasks may run at once.
    static unsigned width();
    // Waits until every task posted so far has run (tests).
    static void drain();
};

}  // namespace platform
