#pragma once
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tools/apiserver/ApiRequest.h"
#include "tools/apiserver/ServerReply.h"

namespace apiserver {

// What tests script and read: replies set for a path (ahead of every handler), and the requests
// received per path. Paths are URL paths such as "/comic/comicsdetail_v2" (a missing leading "/" is
// added). Safe from any thread.
class ServerScript {
public:
    // Every request of the path gets this reply, until cleared.
    void setReply(const std::string& path, ServerReply reply);
    // The next request of the path gets this reply, once; replies queued this way come first, in order.
    void enqueueReply(const std::string& path, ServerReply reply);
    // Drops the path's scripted replies.
    void clearReply(const std::string& path);
    // Drops every scripted reply, every fault and delay, and every record.
    void clear();

    // Faults of every request whose path starts with a prefix, for a slow or failing server: each
    // such request waits `delaySeconds` more before its reply; of every `failEvery` of them
    // (counted per prefix) the last is answered 500, and of every `truncateEvery` the last has its
    // body cut in half after headers that announce the whole length. 0 turns a fault off.
    struct Faults {
        double delaySeconds = 0;
        int failEvery = 0;
        int truncateEvery = 0;
    };
    void setFaults(const std::string& prefix, Faults faults);
    void clearFaults();  // the one-shot delays too
    // The next request of the path waits `seconds` before its reply (whoever answers it), once;
    // delays queued this way go to the path's next requests in order.
    void delayNext(const std::string& path, double seconds);

    // Requests received on the path (scripted or not), since the start or the last clear.
    int requestCount(const std::string& path) const;
    int totalRequests() const;
    std::optional<ApiRequest> lastRequest(const std::string& path) const;
    // The path's most recent requests in arrival order (the last 50 are kept).
    std::vector<ApiRequest> requests(const std::string& path) const;

    // Server use: records a request, and takes the scripted reply for its path if there is one.
    void record(const ApiRequest& request);
    std::optional<ServerReply> takeReply(const std::string& path);
    // Server use: changes the reply to a request of `path` as its faults say.
    void applyFaults(const std::string& path, ServerReply& reply);
    // Server use: waits for a scripted delay; returns early when the server stops.
    void delay(double seconds);
    void interruptDelays();
    void allowDelays();

    static std::string normalised(const std::string& path);

private:
    static constexpr std::size_t kKeptPerPath = 50;
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::map<std::string, std::deque<ServerReply>> queued_;
    std::map<std::string, ServerReply> standing_;
    struct FaultState {
        Faults faults;
        long long seen = 0;
    };
    std::map<std::string, FaultState> faults_;
    std::map<std::string, std::deque<double>> nextDelays_;
    std::map<std::string, int> counts_;
    std::map<std::string, std::deque<ApiRequest>> received_;
    int total_ = 0;
};

}  // namespace apiserver
