/*
 * Shares one job list among worker threads that are started on demand. submit queues a job and
 * adds a thread when the free ones cannot cover the list; each worker takes the front job and runs
 * it with the mutex released. The busy count and the list together tell whether the pool is idle.
 */
#include "platform/runtime/WorkerPool.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

struct WorkerPool::Impl {
    std::mutex mutex;
    std::condition_variable work;
    std::condition_variable idle;
    std::deque<std::function<void()>> jobs;
    std::vector<std::thread> threads;
    int busy = 0;
    bool stopping = false;

    void loop() {
        std::unique_lock lock(mutex);
        while (true) {
            work.wait(lock, [&] { return stopping || !jobs.empty(); });
            // Checks the list rather than `stopping`, so jobs still queued at shutdown run first.
            if (jobs.empty()) return;  // stopping
            auto job = std::move(jobs.front());
            jobs.pop_front();
            ++busy;
            lock.unlock();
            job();
            // Frees the job's captures before it stops counting as busy, so waitIdle does not
            // return ahead of their destructors.
            job = nullptr;
            lock.lock();
            --busy;
            if (busy == 0 && jobs.empty()) idle.notify_all();
        }
    }
};

WorkerPool::WorkerPool() : impl_(std::make_unique<Impl>()) {}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->work.notify_all();
    for (auto& t : impl_->threads) {
        if (t.joinable()) t.join();
    }
}

WorkerPool& WorkerPool::instance() {
    static WorkerPool pool;
    return pool;
}

void WorkerPool::submit(std::function<void()> job) {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->jobs.push_back(std::move(job));
        // A woken worker counts as free until it takes a job, so the whole list is compared. With
        // 3 threads, 2 busy and 2 jobs queued, free is 1 and a fourth thread starts.
        int free = static_cast<int>(impl_->threads.size()) - impl_->busy;
        if (free < static_cast<int>(impl_->jobs.size())) {
            impl_->threads.emplace_back([impl = impl_.get()] { impl->loop(); });
        }
    }
    // Woken after the lock is let go, so the worker does not wake only to wait for it.
    impl_->work.notify_one();
}

void WorkerPool::waitIdle() {
    std::unique_lock lock(impl_->mutex);
    impl_->idle.wait(lock, [&] { return impl_->busy == 0 && impl_->jobs.empty(); });
}

bool WorkerPool::isIdle() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->busy == 0 && impl_->jobs.empty();
}

}  // namespace platform
