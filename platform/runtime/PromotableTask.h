#pragma once
// PromotableTask: one piece of work for the global queue that can be moved to the front. Posted in
// its turn, it waits behind the tasks posted before it for a place; promoted while it still waits,
// it starts at once (GlobalQueue::asyncNow), as the work a person now waits for. It runs once,
// whichever start comes first. Thread-safe: posted from one thread, promoted from another.
#include <functional>
#include <memory>
#include <mutex>

namespace platform {

class PromotableTask : public std::enable_shared_from_this<PromotableTask> {
public:
    static std::shared_ptr<PromotableTask> create();

    // Queues the work: at once when `now` or when the task was promoted before, else in its turn.
    // A task takes one piece of work; a second post while the first waits replaces it.
    void post(std::function<void()> work, bool now);
    // From now on the work runs at once: started now if it waits for a place, started at once when
    // posted later; nothing once it has started.
    void promote();

    PromotableTask(const PromotableTask&) = delete;
    PromotableTask& operator=(const PromotableTask&) = delete;

private:
    PromotableTask() = default;
    // Runs the work if no other start has taken it.
    void runIfWaiting();

    std::mutex mutex_;
    std::function<void()> work_;  // empty once started
    bool promoted_ = false;
    bool startedNow_ = false;  // a start at once has been posted for the waiting work
};

}  // namespace platform
