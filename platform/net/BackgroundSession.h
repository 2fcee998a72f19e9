#pragma once
// The background transfer service: download transfers that go on while the application is
// suspended (its main loop stopped), and whose results outlive the process that started them.
//
// A session is named by an identifier and keeps a journal under
// {Library}/BackgroundTransfers/{identifier}/: per transfer an entry with its description, request
// (the address without its token), state and, once finished, its response, and a body file. Every
// file is replaced atomically, so a kill at any point leaves each entry whole. The journal is
// written on a queue of its own, never on the transfers' thread: a finished transfer's result is
// delivered once it is kept there. It waits in the journal until the main loop delivers it to the
// delegate (the body, then the completion; the writer then removes its files), or, when the
// process died first, until the next process opens a session of the same identifier. A transfer that was running when its process
// died ends with the error "interrupted". After delivering results that waited (those of an
// earlier process, or those that arrived while the application was not active), once nothing is
// left running and their files are removed, the session tells the delegate once that all events
// were delivered.
//
// Transfers run on an HTTP engine of the session's own, at most 2 connections per host, only over
// http and https. A transfer waits while there is no network, and one barred from mobile data
// waits while the device is on mobile data; each starts when the network allows it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/HttpError.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"

namespace platform::net {

class BackgroundSession;
struct BackgroundSessionCore;

// One download transfer of a session.
class BackgroundDownloadTask : public std::enable_shared_from_this<BackgroundDownloadTask> {
public:
    enum class State { Running = 0, Suspended = 1, Canceling = 2, Completed = 3 };

    std::uint64_t taskIdentifier() const { return identifier_; }
    // The request the transfer was made with. For a transfer of an earlier process: the journal's
    // copy (method, address without its token, headers; no body).
    const HttpRequest& originalRequest() const { return request_; }
    bool allowsCellularAccess() const { return allowsCellularAccess_; }

    std::string taskDescription() const;
    void setTaskDescription(std::string description);
    State state() const;
    // The response's status and headers once the transfer has one (its body goes to the delegate).
    std::optional<HttpResponse> response() const;
    std::optional<HttpError> error() const;

    // Starts a suspended transfer (it may then wait for a network it may use).
    void resume();
    // Stops the transfer; the delegate then hears its completion with the kind Cancelled. Nothing
    // for a transfer that has completed.
    void cancel();

    BackgroundDownloadTask(std::uint64_t identifier, HttpRequest request, bool allowsCellularAccess,
                           std::weak_ptr<BackgroundSessionCore> core);
    ~BackgroundDownloadTask();
    BackgroundDownloadTask(const BackgroundDownloadTask&) = delete;
    BackgroundDownloadTask& operator=(const BackgroundDownloadTask&) = delete;

private:
    friend struct BackgroundSessionCore;
    friend class BackgroundSession;
    const std::uint64_t identifier_;
    const HttpRequest request_;
    const bool allowsCellularAccess_;
    std::weak_ptr<BackgroundSessionCore> core_;

    // Guarded by the session's lock.
    std::string description_;
    State state_ = State::Suspended;
    std::optional<HttpResponse> response_;
    std::optional<HttpError> error_;
    bool started_ = false;      // handed to the engine
    bool inFlight_ = false;     // counted in transfersInFlight()
    bool journaled_ = false;    // has, or is to have, a journal entry
    bool kept_ = false;         // completed, and its result kept in the journal: ready for delivery
    bool fromJournal_ = false;  // made by an earlier process
    std::shared_ptr<std::string> body_;  // the response's body until delivered
    std::function<void()> stop_;  // cancels the engine's transfer
};

// What a session tells its owner, always on the main loop.
class BackgroundSessionDelegate {
public:
    virtual ~BackgroundSessionDelegate() = default;
    // A transfer received a response (any status); its body is in `location` until this returns.
    virtual void didFinishDownloadingToURL(BackgroundSession&, const std::shared_ptr<BackgroundDownloadTask>&,
                                           const std::filesystem::path& /*location*/) {}
    // The same, for a transfer of this process whose body is still in memory: `body` holds the
    // bytes of the file at `location`, handed over so that they are neither read again nor copied.
    // By default it calls didFinishDownloadingToURL.
    virtual void didFinishDownloading(BackgroundSession& session, const std::shared_ptr<BackgroundDownloadTask>& task,
                                      const std::filesystem::path& location, std::string /*body*/) {
        didFinishDownloadingToURL(session, task, location);
    }
    // A transfer ended: without an error after a response, else with the transport's error.
    virtual void didCompleteWithError(BackgroundSession&, const std::shared_ptr<BackgroundDownloadTask>&,
                                      const std::optional<HttpError>& /*error*/) {}
    // Every result that waited has been delivered and nothing is running.
    virtual void didFinishEventsForBackgroundURLSession(BackgroundSession&) {}
};

class BackgroundSession : public std::enable_shared_from_this<BackgroundSession> {
public:
    struct Configuration {
        std::string identifier;
        bool discretionary = false;  // never postponed by the service
        long maxConnectionsPerHost = 2;
    };

    // Opens the session of the configuration's identifier: reads its journal, ends the transfers an
    // earlier process left running with "interrupted", and queues the delivery of every result
    // that waits there. The delegate is held weakly.
    static std::shared_ptr<BackgroundSession> open(Configuration configuration,
                                                   std::weak_ptr<BackgroundSessionDelegate> delegate);
    // Identifiers whose journal holds results not yet handed back (finished transfers, or
    // transfers of a process that is gone). For the start-up of a process.
    static std::vector<std::string> pendingEventIdentifiers();
    // The journal folder of an identifier.
    static std::filesystem::path journalDirectory(const std::string& identifier);
    // Transfers of every session of the process that were handed to the engine and whose result
    // has not yet been handed to the delegate (nor dropped with their session): what a test waits
    // to come to nothing before it compares what the server received.
    static std::size_t transfersInFlight();

    ~BackgroundSession();
    BackgroundSession(const BackgroundSession&) = delete;
    BackgroundSession& operator=(const BackgroundSession&) = delete;

    const Configuration& configuration() const;
    // A suspended download transfer of the request: GET with its headers, or POST with its body.
    std::shared_ptr<BackgroundDownloadTask> downloadTaskWithRequest(HttpRequest request,
                                                                    bool allowsCellularAccess = true);
    // The transfers not yet delivered (also those read from the journal), by identifier.
    std::vector<std::shared_ptr<BackgroundDownloadTask>> tasks() const;
    // The same list, handed over on the main loop.
    void getTasksWithCompletionHandler(
        std::function<void(std::vector<std::shared_ptr<BackgroundDownloadTask>>)> completion) const;
    // Cancels every transfer and stops calling the delegate; the journal keeps nothing of them.
    void invalidateAndCancel();

    // An address without its token: the query parameters "token" and "tk" (any letter case) are
    // removed, name and value; the other parameters and the fragment stay in their order.
    static std::string addressWithoutToken(const std::string& address);

    explicit BackgroundSession(std::shared_ptr<BackgroundSessionCore> core);

private:
    std::shared_ptr<BackgroundSessionCore> core_;
};

}  // namespace platform::net
