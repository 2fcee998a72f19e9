#pragma once
#include <functional>
#include <memory>

namespace platform {

// The shared pool of worker threads behind serial queues and the global queue. It grows when every
// worker is busy (a task may wait on another queue); idle workers stay for later work and are
// joined when the process ends.
class WorkerPool {
public:
    static WorkerPool& instance();
    void submit(std::function<void()> job);
    // Waits until no job is queued or running.
    void waitIdle();
    // Whether no job is queued or running now.
    bool isIdle() const;
    ~WorkerPool();

private:
    WorkerPool();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
