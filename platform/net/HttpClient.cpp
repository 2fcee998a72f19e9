#include "platform/net/HttpClient.h"

#include <condition_variable>

#include "platform/net/CurlTransfer.h"
#include "platform/net/HttpEngine.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/SerialQueue.h"
#include "platform/runtime/WorkerPool.h"

namespace platform::net {

HttpClient& HttpClient::shared() {
    static HttpClient client;
    return client;
}

void HttpClient::initializeLibrary() { ensureCurlInitialized(); }

namespace {
// One request's place in the count of requests in flight, from its start until its hand-over to
// the main loop has run (or was dropped).
class InFlight {
public:
    explicit InFlight(std::shared_ptr<std::atomic<std::size_t>> count) : count_(std::move(count)) { count_->fetch_add(1); }
    ~InFlight() { count_->fetch_sub(1); }
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;

private:
    std::shared_ptr<std::atomic<std::size_t>> count_;
};

// The worker pool behind the reply queue, made before the client so that it is destroyed after it.
std::unique_ptr<SerialQueue> makeReplyQueue() {
    WorkerPool::instance();
    return std::make_unique<SerialQueue>(HttpClient::kReplyQueueName);
}
}  // namespace

HttpClient::HttpClient() : replies_(makeReplyQueue()), engine_(std::make_shared<HttpEngine>()) {}

HttpClient::~HttpClient() = default;

std::shared_ptr<HttpTask> HttpClient::start(HttpRequest request, Completion completion, Failure failure) {
    auto task = std::make_shared<HttpTask>(engine_->nextIdentifier(), std::move(request), engine_);
    // The main loop is told a reply is on its way until the transfer has been handed back.
    auto deliver = [completion = std::move(completion), failure = std::move(failure),
                    expected = std::make_shared<MainLoop::ExpectedPost>(),
                    inFlight = std::make_shared<InFlight>(inFlight_)](HttpResult result) mutable {
        // The callbacks move into the main-loop task, so they are also destroyed on the main loop.
        MainLoop::instance().post([completion = std::move(completion), failure = std::move(failure),
                                   result = std::move(result), inFlight = std::move(inFlight)]() {
            if (result.error) {
                if (failure) failure(*result.error);
            } else if (completion) {
                completion(result.response);
            }
        });
    };
    engine_->submit(task, userAgent(), false, std::move(deliver));
    return task;
}

std::shared_ptr<HttpTask> HttpClient::startReading(HttpRequest request, Reader read) {
    auto task = std::make_shared<HttpTask>(engine_->nextIdentifier(), std::move(request), engine_);
    // Runs on the engine's worker, which must not wait for a long reading: a large body is queued.
    // A small one (or a failure) is read there at once when no earlier outcome waits on the queue:
    // handing it over costs more than reading it, and the order of outcomes stays the same.
    auto deliver = [read = std::move(read), queue = replies_.get(), queued = queuedReadings_,
                    expected = std::make_shared<MainLoop::ExpectedPost>(),
                    inFlight = std::make_shared<InFlight>(inFlight_)](HttpResult result) mutable {
        auto readAndPost = [](Reader& read, HttpResult result, std::shared_ptr<InFlight> inFlight) {
            std::function<void()> then = read ? read(std::move(result)) : nullptr;
            // The reader moves into the main-loop task, so what it holds is also destroyed there.
            MainLoop::instance().post([read = std::move(read), then = std::move(then), inFlight = std::move(inFlight)]() {
                if (then) then();
            });
        };
        const bool small = result.error || result.response.body.size() <= kInlineReadingBytes;
        if (small && queued->load() == 0) {
            readAndPost(read, std::move(result), std::move(inFlight));
            return;
        }
        queued->fetch_add(1);
        queue->async([read = std::move(read), expected = std::move(expected), result = std::move(result), queued,
                      inFlight = std::move(inFlight), readAndPost]() mutable {
            readAndPost(read, std::move(result), std::move(inFlight));
            queued->fetch_sub(1);
        });
    };
    engine_->submit(task, userAgent(), false, std::move(deliver));
    return task;
}

HttpResult HttpClient::sendSynchronously(HttpRequest request) {
    struct Waiter {
        std::mutex mutex;
        std::condition_variable done;
        std::optional<HttpResult> result;
    };
    auto waiter = std::make_shared<Waiter>();
    auto task = std::make_shared<HttpTask>(engine_->nextIdentifier(), std::move(request), engine_);
    engine_->submit(task, userAgent(), true, [waiter](HttpResult result) {
        {
            std::lock_guard lock(waiter->mutex);
            waiter->result = std::move(result);
        }
        waiter->done.notify_all();
    });
    std::unique_lock lock(waiter->mutex);
    waiter->done.wait(lock, [&] { return waiter->result.has_value(); });
    return std::move(*waiter->result);
}

void HttpClient::setUserAgent(std::string userAgent) {
    std::lock_guard lock(mutex_);
    userAgent_ = std::move(userAgent);
}

std::string HttpClient::userAgent() const {
    std::lock_guard lock(mutex_);
    return userAgent_;
}

void HttpClient::setMaxConnectionsPerHost(long count) { engine_->setMaxConnectionsPerHost(count); }

}  // namespace platform::net
