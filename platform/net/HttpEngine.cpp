#include "platform/net/HttpEngine.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/device/NetworkLink.h"
#include "platform/net/CurlTransfer.h"

namespace platform::net {
namespace {

// How long after a transfer starts or ends the worker keeps polling without sleeping: a reply from
// a nearby server often comes within it, and waking a sleeping thread costs tens of microseconds.
constexpr auto kPollWindow = std::chrono::milliseconds(1);

// How long the idle worker sleeps before looking again on its own; new work wakes it at once.
std::atomic<int> idleSleepMs{1000};

constexpr const char* kNoNetwork = "the device has no network connection";

}  // namespace

struct HttpEngine::Impl {
    std::mutex mutex;
    // Set with every change below, so the worker sees new work without taking the lock.
    std::atomic<bool> hasWork{false};
    std::deque<std::unique_ptr<CurlTransfer>> incoming;
    std::vector<std::uint64_t> cancelled;
    bool stopping = false;
    std::uint64_t nextId = 1;
    long maxPerHost = 4;
    bool maxPerHostChanged = true;

    CURLM* multi = nullptr;
    // Owned by the worker thread once added to the multi handle.
    std::map<std::uint64_t, std::unique_ptr<CurlTransfer>> running;
    std::thread worker;

    // What the network link's listener reaches: the engine until it stops (the listener may still
    // run once it is removed).
    struct LinkWake {
        std::mutex mutex;
        Impl* impl = nullptr;
    };
    std::shared_ptr<LinkWake> linkWake = std::make_shared<LinkWake>();
    std::uint64_t linkListener = 0;

    // True while the worker polls without sleeping; it then sees `hasWork` by itself.
    std::atomic<bool> polling{false};

    // Called after setting `hasWork`. Either this sees the worker about to sleep and wakes it, or
    // the worker sees `hasWork` before it sleeps (both sides use sequentially consistent order).
    void wake() {
        if (multi && !polling.load()) curl_multi_wakeup(multi);
    }

    static void deliver(CurlTransfer& transfer, HttpResult result) {
        if (!transfer.task()->markFinished()) return;
        if (transfer.deliver()) transfer.deliver()(std::move(result));
    }

    void start(std::unique_ptr<CurlTransfer> transfer) {
        if (transfer->task()->isCancelled()) {
            deliver(*transfer, failed(HttpErrorKind::Cancelled, "cancelled before it started"));
            return;
        }
        if (!platform::NetworkLink::isConnected()) {
            deliver(*transfer, failed(HttpErrorKind::NotConnected, kNoNetwork));
            return;
        }
        if (auto error = transfer->configure()) {
            HttpResult result;
            result.error = std::move(error);
            deliver(*transfer, std::move(result));
            return;
        }
        if (CURLMcode rc = curl_multi_add_handle(multi, transfer->handle()); rc != CURLM_OK) {
            deliver(*transfer, failed(HttpErrorKind::Other, curl_multi_strerror(rc)));
            return;
        }
        running.emplace(transfer->task()->identifier(), std::move(transfer));
    }

    void stop(std::uint64_t id) {
        auto it = running.find(id);
        if (it == running.end()) return;  // ended already, or not started yet (it checks the flag)
        std::unique_ptr<CurlTransfer> transfer = std::move(it->second);
        running.erase(it);
        curl_multi_remove_handle(multi, transfer->handle());
        deliver(*transfer, failed(HttpErrorKind::Cancelled, "cancelled"));
    }

    static HttpResult failed(HttpErrorKind kind, std::string underlying) {
        HttpResult result;
        result.error = HttpError::make(kind, std::move(underlying));
        return result;
    }

    // Without a network every running transfer ends at once.
    void failAllRunning() {
        auto ending = std::move(running);
        running.clear();
        for (auto& [id, transfer] : ending) {
            curl_multi_remove_handle(multi, transfer->handle());
            deliver(*transfer, failed(HttpErrorKind::NotConnected, kNoNetwork));
        }
    }

    // True when a transfer ended.
    bool collectFinished() {
        bool any = false;
        int waiting = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &waiting)) {
            if (message->msg != CURLMSG_DONE) continue;
            CurlTransfer* raw = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &raw);
            const CURLcode code = message->data.result;
            if (!raw) continue;
            auto it = running.find(raw->task()->identifier());
            if (it == running.end()) continue;
            std::unique_ptr<CurlTransfer> transfer = std::move(it->second);
            running.erase(it);
            curl_multi_remove_handle(multi, transfer->handle());
            HttpResult result = transfer->finish(code);
            deliver(*transfer, std::move(result));
            any = true;
        }
        return any;
    }

    void loop() {
        using Steady = std::chrono::steady_clock;
        auto lastBusy = Steady::now();
        bool performNow = true;
        while (true) {
            std::deque<std::unique_ptr<CurlTransfer>> arrived;
            std::vector<std::uint64_t> toCancel;
            if (hasWork.exchange(false)) {
                std::lock_guard lock(mutex);
                if (stopping) break;
                arrived.swap(incoming);
                toCancel.swap(cancelled);
                if (maxPerHostChanged) {
                    curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, maxPerHost);
                    maxPerHostChanged = false;
                }
                performNow = true;
            }
            for (auto& transfer : arrived) start(std::move(transfer));
            for (std::uint64_t id : toCancel) stop(id);
            if (!running.empty() && !platform::NetworkLink::isConnected()) failAllRunning();
            if (performNow) {
                int active = 0;
                curl_multi_perform(multi, &active);
                if (collectFinished() || !arrived.empty()) lastBusy = Steady::now();
            }
            if (Steady::now() - lastBusy < kPollWindow) {
                // Polling without sleeping: libcurl is driven only when a socket is ready or one of
                // its timers is due.
                polling.store(true);
                int ready = 0;
                curl_multi_poll(multi, nullptr, 0, 0, &ready);
                long dueInMs = -1;
                curl_multi_timeout(multi, &dueInMs);
                performNow = ready > 0 || dueInMs == 0;
                if (!performNow && !hasWork.load()) std::this_thread::yield();
            } else {
                polling.store(false);
                if (hasWork.load()) continue;
                curl_multi_poll(multi, nullptr, 0, idleSleepMs.load(), nullptr);
                performNow = true;
            }
        }
        shutDown();
    }

    // Ends every transfer left: synchronous callers are woken with Cancelled; asynchronous ones are
    // dropped, as their main loop may already be gone.
    void shutDown() {
        std::deque<std::unique_ptr<CurlTransfer>> left;
        {
            std::lock_guard lock(mutex);
            left.swap(incoming);
        }
        for (auto& [id, transfer] : running) {
            curl_multi_remove_handle(multi, transfer->handle());
            left.push_back(std::move(transfer));
        }
        running.clear();
        for (auto& transfer : left) {
            if (transfer->synchronous()) deliver(*transfer, failed(HttpErrorKind::Cancelled, "client stopped"));
        }
    }
};

void HttpEngine::setIdleSleepMilliseconds(int milliseconds) { idleSleepMs.store(milliseconds); }

HttpEngine::HttpEngine() : impl_(std::make_unique<Impl>()) {
    ensureCurlInitialized();
    impl_->multi = curl_multi_init();
    impl_->worker = std::thread([impl = impl_.get()] { impl->loop(); });
    // A cut link wakes the worker, which ends what is running.
    impl_->linkWake->impl = impl_.get();
    impl_->linkListener = platform::NetworkLink::addListener([weak = std::weak_ptr(impl_->linkWake)](bool) {
        auto link = weak.lock();
        if (!link) return;
        std::lock_guard lock(link->mutex);
        if (!link->impl) return;
        link->impl->hasWork.store(true);
        link->impl->wake();
    });
}

HttpEngine::~HttpEngine() {
    platform::NetworkLink::removeListener(impl_->linkListener);
    {
        std::lock_guard lock(impl_->linkWake->mutex);
        impl_->linkWake->impl = nullptr;
    }
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
        impl_->hasWork.store(true);
    }
    impl_->wake();
    if (impl_->worker.joinable()) impl_->worker.join();
    curl_multi_cleanup(impl_->multi);
}

std::uint64_t HttpEngine::nextIdentifier() {
    std::lock_guard lock(impl_->mutex);
    return impl_->nextId++;
}

void HttpEngine::submit(std::shared_ptr<HttpTask> task, std::string userAgent, bool synchronous, Deliver deliver) {
    auto transfer = std::make_unique<CurlTransfer>(std::move(task), std::move(userAgent), synchronous, std::move(deliver));
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->stopping) {
            if (synchronous) Impl::deliver(*transfer, Impl::failed(HttpErrorKind::Cancelled, "client stopped"));
            return;
        }
        impl_->incoming.push_back(std::move(transfer));
        impl_->hasWork.store(true);
    }
    impl_->wake();
}

void HttpEngine::cancel(std::uint64_t identifier) {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->cancelled.push_back(identifier);
        impl_->hasWork.store(true);
    }
    impl_->wake();
}

void HttpEngine::setMaxConnectionsPerHost(long count) {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->maxPerHost = count;
        impl_->maxPerHostChanged = true;
        impl_->hasWork.store(true);
    }
    impl_->wake();
}

}  // namespace platform::net
