#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/net/HttpRequest.h"

namespace platform::net {

class HttpEngine;

// One request in flight, as the client hands it back. Holding it is optional: the client keeps the
// request running until it ends.
class HttpTask {
public:
    HttpTask(std::uint64_t identifier, HttpRequest request, std::weak_ptr<HttpEngine> engine);
    HttpTask(const HttpTask&) = delete;
    HttpTask& operator=(const HttpTask&) = delete;

    std::uint64_t identifier() const { return identifier_; }
    const HttpRequest& request() const { return request_; }

    // Stops the request. A request that has not ended yet then fails with the kind Cancelled;
    // one that has ended already is not changed. Safe from any thread, any number of times.
    void cancel();
    bool isCancelled() const { return cancelled_.load(); }
    // True once the request's outcome is known (its callback may still be on its way).
    bool isFinished() const { return finished_.load(); }

private:
    friend class HttpEngine;
    // Marks the outcome known; true only for the first call.
    bool markFinished() { return !finished_.exchange(true); }

    const std::uint64_t identifier_;
    const HttpRequest request_;
    std::weak_ptr<HttpEngine> engine_;
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> finished_{false};
};

}  // namespace platform::net
