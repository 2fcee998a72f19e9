#pragma once
// The HTTP client's transfer engine: one worker thread that runs every transfer through libcurl's
// multi interface. Internal to platform/net.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/net/HttpResult.h"
#include "platform/net/HttpTask.h"

namespace platform::net {

class HttpEngine : public std::enable_shared_from_this<HttpEngine> {
public:
    // Receives the outcome on the worker thread, exactly once per submitted task (unless the engine
    // is destroyed first: then only synchronous tasks hear of it, with the kind Cancelled).
    using Deliver = std::function<void(HttpResult)>;

    HttpEngine();
    ~HttpEngine();  // stops the worker; transfers still running end there
    HttpEngine(const HttpEngine&) = delete;
    HttpEngine& operator=(const HttpEngine&) = delete;

    std::uint64_t nextIdentifier();
    void submit(std::shared_ptr<HttpTask> task, std::string userAgent, bool synchronous, Deliver deliver);
    void cancel(std::uint64_t identifier);
    void setMaxConnectionsPerHost(long count);

    // The idle worker's own wake-up period (1 s by default). Tests lengthen it, so that a request
    // whose wake-up was missed waits visibly long instead of just under a second.
    static void setIdleSleepMilliseconds(int milliseconds);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::net
