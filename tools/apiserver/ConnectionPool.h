#pragma once
// The threads that serve the server's connections. A connection holds its thread while it idles or
// trickles its request, so the pool must be able to hold many; it starts with none and adds a
// thread whenever a connection waits and no thread is free, up to its most. Included only where
// the HTTP library is.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <httplib.h>

namespace apiserver {

class ConnectionPool : public httplib::TaskQueue {
public:
    explicit ConnectionPool(std::size_t maxThreads);
    ~ConnectionPool() override;
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;

    void enqueue(std::function<void()> job) override;
    // Runs the jobs already queued, then ends every thread.
    void shutdown() override;

    // Threads started so far, and those of them waiting for a job (tests).
    std::size_t threadCount();
    std::size_t idleThreadCount();

private:
    void work();

    const std::size_t maxThreads_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    std::size_t idle_ = 0;
    bool shuttingDown_ = false;
};

}  // namespace apiserver
