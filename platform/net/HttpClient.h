#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/net/HttpError.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"
#include "platform/net/HttpResult.h"
#include "platform/net/HttpTask.h"

namespace platform {
class SerialQueue;
}  // namespace platform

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
    // Reads an outcome off the main loop and gives back what then runs on the main loop (may be
    // empty: nothing runs).
    using Reader = std::function<std::function<void()>(HttpResult)>;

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
    // Starts a request whose outcome is read off the main loop: `read` runs on the client's reply
    // queue (one background serial queue, so outcomes are read one at a time in the order they
    // arrive), and the task it gives back runs on the main loop. For replies that take a while to
    // read (parsing a large body), so that the main loop goes on meanwhile. A failure or a body of
    // at most kInlineReadingBytes is read on the transfer thread itself when no outcome waits on
    // the queue, which saves a thread hop on every small reply.
    std::shared_ptr<HttpTask> startReading(HttpRequest request, Reader read);
    // Runs a request and waits for its outcome on the calling thread; the main loop is not
    // involved. For work that already runs on a background queue, never on the main loop.
    HttpResult sendSynchronously(HttpRequest request);

    // Asynchronous requests started and not yet handed back: their callbacks (or the task a reader
    // gave back) have not run on the main loop yet. A request that ends without calling back (the
    // client stopped) counts no longer either.
    std::size_t requestsInFlight() const { return inFlight_->load(); }

    // The User-Agent header of every request that sets none of its own.
    void setUserAgent(std::string userAgent);
    std::string userAgent() const;
    // At most this many connections to one host at a time (4 at start); the rest wait.
    void setMaxConnectionsPerHost(long count);

    // The name of the queue that reads outcomes for `startReading`.
    static constexpr const char* kReplyQueueName = "HttpClient_reply_queue";
    static constexpr std::size_t kInlineReadingBytes = 16 * 1024;

private:
    // Declared before the engine, so that it outlives the engine's worker that feeds it.
    std::unique_ptr<SerialQueue> replies_;
    // Outcomes handed to the reply queue and not read yet.
    std::shared_ptr<std::atomic<int>> queuedReadings_ = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<HttpEngine> engine_;
    // Counts the requests in flight; each holds a share until its hand-over is done.
    std::shared_ptr<std::atomic<std::size_t>> inFlight_ = std::make_shared<std::atomic<std::size_t>>(0);
    mutable std::mutex mutex_;
    std::string userAgent_;
};

}  // namespace platform::net
