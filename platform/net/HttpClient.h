#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/net/HttpError.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"
#include "platform/net/HttpResult.h"
#include "platform/net/HttpTask.h"

namespace platform::net {

class HttpEngine;

// The HTTP client: transfers run on one worker thread of its own; asynchronous requests report
// their completion or failure on the main loop. Only http and https addresses are fetched, also
// across redirects. Every response that arrives, whatever its status, is a completion; failures are
// transport failures (see HttpErrorKind).
class HttpClient {
public:
    using Completion = std::function<void(const HttpResponse&)>;
    using Failure = std::function<void(const HttpError&)>;

    // The process's client.
    static HttpClient& shared();
    // Prepares the transfer library; call it early in the program entry, before other threads
    // start. Clients call it themselves as well (once per process).
    static void initializeLibrary();

    HttpClient();
    // Stops the worker: requests still running end without calling back.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a request; exactly one of the callbacks (either may be empty) runs later on the main
    // loop. The returned task can cancel the request.
    std::shared_ptr<HttpTask> start(HttpRequest request, Completion completion, Failure failure);
    // Runs a request and waits for its outcome on the calling thread; the main loop is not
    // involved. For work that already runs on a background queue, never on the main loop.
    HttpResult sendSynchronously(HttpRequest request);

    // The User-Agent header of every request that sets none of its own.
    void setUserAgent(std::string userAgent);
    std::string userAgent() const;
    // At most this many connections to one host at a time (4 at start); the rest wait.
    void setMaxConnectionsPerHost(long count);

private:
    std::shared_ptr<HttpEngine> engine_;
    mutable std::mutex mutex_;
    std::string userAgent_;
};

}  // namespace platform::net
