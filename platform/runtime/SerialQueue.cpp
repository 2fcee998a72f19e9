/*
 * Runs serial queues and the global queue on the shared worker pool. A serial queue keeps its
 * tasks in a State and lets one thread at a time work on them, as marked by `running`: a pool
 * worker or, for sync on an idle queue, the caller. The global queue counts the places in use and
 * parks tasks beyond its width in a waiting list, from which places refill as they finish. Tasks
 * given to the async methods run under the generation of whoever queued them.
 */
#include "platform/runtime/SerialQueue.h"

#include <condition_variable>
#include <deque>
#include <future>
#include <algorithm>
#include <thread>
#include <mutex>

#include "platform/runtime/WorkOrigin.h"
#include "platform/runtime/WorkerPool.h"

namespace platform {

struct SerialQueue::State : std::enable_shared_from_this<SerialQueue::State> {
    std::string name;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> tasks;
    bool running = false;

    void scheduleLocked() {
        // The caller holds the mutex. A second drain job while one is running would let two tasks
        // overlap and lose their order.
        if (running || tasks.empty()) return;
        running = true;
        WorkerPool::instance().submit([self = shared_from_this()] { self->drainTasks(); });
    }
    void drainTasks();
};

namespace {
thread_local SerialQueue::State* tlsCurrent = nullptr;

struct CurrentScope {
    // Put back at the end because scopes nest: a task of one queue may call sync on another idle
    // queue, whose task then runs on the same thread.
    SerialQueue::State* previous;
    explicit CurrentScope(SerialQueue::State* s) : previous(tlsCurrent) { tlsCurrent = s; }
    ~CurrentScope() { tlsCurrent = previous; }
};
}  // namespace

void SerialQueue::State::drainTasks() {
    CurrentScope scope(this);
    std::unique_lock lock(mutex);
    while (!tasks.empty()) {
        auto task = std::move(tasks.front());
        tasks.pop_front();
        lock.unlock();
        task();
        // Destroys what the task captured while the mutex is free, since a destructor may call
        // into this queue.
        task = nullptr;
        lock.lock();
    }
    // Cleared under the same lock that found the list empty, so a task added afterwards schedules
    // a new drain.
    running = false;
    changed.notify_all();
}

SerialQueue::SerialQueue(std::string name) : state_(std::make_shared<State>()) {
    state_->name = std::move(name);
}

SerialQueue::~SerialQueue() { drain(); }

const std::string& SerialQueue::name() const { return state_->name; }

void SerialQueue::async(std::function<void()> task) {
    // What the task hands to the main loop belongs to the generation of whoever queued it.
    auto carried = carriedWork(std::move(task));
    std::lock_guard lock(state_->mutex);
    state_->tasks.push_back(std::move(carried));
    state_->scheduleLocked();
}

void SerialQueue::sync(const std::function<void()>& task) {
    if (isCurrent()) {
        task();
        return;
    }
    {
        // When the queue is idle, the caller's thread runs the task itself, as the platform does.
        std::unique_lock lock(state_->mutex);
        if (!state_->running && state_->tasks.empty()) {
            // Claims the queue for this thread: tasks added meanwhile only line up, since
            // scheduleLocked returns while this is set.
            state_->running = true;
            lock.unlock();
            {
                CurrentScope scope(state_.get());
                task();
            }
            lock.lock();
            // Must come before scheduleLocked, which would otherwise leave the tasks that lined up
            // without a worker.
            state_->running = false;
            state_->scheduleLocked();
            state_->changed.notify_all();
            return;
        }
    }
    std::promise<void> done;
    auto finished = done.get_future();
    // Capturing by reference works because this call does not return before the task has finished
    // with the locals.
    async([&] {
        task();
        done.set_value();
    });
    finished.wait();
}

bool SerialQueue::isCurrent() const {
    return tlsCurrent == state_.get();
}

void SerialQueue::drain() {
    // A task waiting for its own queue would wait for itself to end.
    if (isCurrent()) return;
    std::unique_lock lock(state_->mutex);
    state_->changed.wait(lock, [&] { return !state_->running && state_->tasks.empty(); });
}

std::string SerialQueue::currentName() { return tlsCurrent ? tlsCurrent->name : std::string(); }

namespace {

struct GlobalPlaces {
    std::mutex mutex;
    std::deque<std::function<void()>> waiting;
    unsigned running = 0;
};

GlobalPlaces& globalPlaces() {
    static GlobalPlaces places;
    return places;
}

// One place of the global queue on a pool worker: runs its task, then the tasks that waited for a
// place, until none is left.
void runPlace(std::function<void()> task) {
    auto& places = globalPlaces();
    while (task) {
        task();
        task = nullptr;
        std::lock_guard lock(places.mutex);
        // A place beyond the width gives itself up even when tasks wait. With a width of 4 and 5
        // running, the first to finish leaves 4; the next finds 4, which is not over the width,
        // and takes the front waiting task.
        if (places.waiting.empty() || places.running > GlobalQueue::width()) {
            --places.running;
            return;
        }
        task = std::move(places.waiting.front());
        places.waiting.pop_front();
    }
}

}  // namespace

unsigned GlobalQueue::width() {
    // The library may report 0 processors when it cannot tell, so the width is at least 2.
    static const unsigned width = std::max(2u, std::thread::hardware_concurrency());
    return width;
}

void GlobalQueue::async(std::function<void()> task) {
    task = carriedWork(std::move(task));
    auto& places = globalPlaces();
    {
        std::lock_guard lock(places.mutex);
        if (places.running >= width()) {
            // No job is submitted: the places already running take it up as they finish.
            places.waiting.push_back(std::move(task));
            return;
        }
        ++places.running;
    }
    WorkerPool::instance().submit([task = std::move(task)]() mutable { runPlace(std::move(task)); });
}

void GlobalQueue::asyncNow(std::function<void()> task) {
    task = carriedWork(std::move(task));
    auto& places = globalPlaces();
    {
        std::lock_guard lock(places.mutex);
        // Counted without a look at the width, so that runPlace can see the excess and shrink
        // back.
        ++places.running;
    }
    WorkerPool::instance().submit([task = std::move(task)]() mutable { runPlace(std::move(task)); });
}

void GlobalQueue::drain() { WorkerPool::instance().waitIdle(); }

}  // namespace platform
