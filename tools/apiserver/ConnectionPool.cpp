#include "tools/apiserver/ConnectionPool.h"

#include <algorithm>

namespace apiserver {

ConnectionPool::ConnectionPool(std::size_t maxThreads) : maxThreads_(std::max<std::size_t>(1, maxThreads)) {}

ConnectionPool::~ConnectionPool() { shutdown(); }

void ConnectionPool::enqueue(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (shuttingDown_) return;
        jobs_.push_back(std::move(job));
        // Threads are started only when the waiting jobs outnumber the free ones, so an idle
        // server holds no more threads than it ever needed at once.
        if (jobs_.size() > idle_ && threads_.size() < maxThreads_) threads_.emplace_back([this] { work(); });
    }
    ready_.notify_one();
}

void ConnectionPool::shutdown() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        shuttingDown_ = true;
        threads.swap(threads_);
    }
    ready_.notify_all();
    for (auto& thread : threads) thread.join();
}

std::size_t ConnectionPool::threadCount() {
    std::lock_guard lock(mutex_);
    return threads_.size();
}

std::size_t ConnectionPool::idleThreadCount() {
    std::lock_guard lock(mutex_);
    return idle_;
}

void ConnectionPool::work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            ++idle_;
            ready_.wait(lock, [this] { return !jobs_.empty() || shuttingDown_; });
            --idle_;
            if (jobs_.empty()) return;  // shutting down with nothing left to run
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

}  // namespace apiserver
