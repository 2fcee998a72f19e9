#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <set>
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
    // The next request of the path to arrive waits `seconds` before its reply (whoever answers it),
    // once; delays queued this way go to the path's next requests in their order of arrival, however
    // long each takes to answer.
    void delayNext(const std::string& path, double seconds);

    // A server that refuses: every request of the API action `what` (plain or sealed), or, when
    // `what` starts with "/", every request whose path starts with it, is refused without being
    // acted on, until the refusals are ended. Refusals are not faults: clearFaults keeps them.
    void refuse(const std::string& what);
    void endRefusals();
    bool refuses(const ApiRequest& request) const;

    // Requests received on the path (scripted or not), since the start or the last clear. Counts
    // and requests are kept for the kKeptPaths paths requested latest: a path not requested while
    // that many others were is forgotten.
    int requestCount(const std::string& path) const;
    static constexpr std::size_t kKeptPaths = 1000;
    int totalRequests() const;
    std::optional<ApiRequest> lastRequest(const std::string& path) const;
    // The path's most recent requests in arrival order: the last kKeptPerPath, while all the
    // requests kept, bodies included, come to no more than kKeptBytes (the oldest go first, a
    // path's last request only when the others are not enough).
    std::vector<ApiRequest> requests(const std::string& path) const;
    static constexpr std::size_t kKeptPerPath = 50;
    static constexpr std::size_t kKeptBytes = 32u * 1024u * 1024u;

    // Server use: records a request and returns the one-shot delay it takes on arrival (0 when none
    // is queued for its path); takes the scripted reply for its path if there is one.
    double record(const ApiRequest& request);
    std::optional<ServerReply> takeReply(const std::string& path);
    // Server use: changes the reply to a request of `path` as its faults say.
    void applyFaults(const std::string& path, ServerReply& reply);
    // Server use: waits for a scripted delay; returns early when the server stops.
    void delay(double seconds);
    // Server use: waits before a reply is sent: its delay, with what its prefixes' faults added
    // as those delays are now, counted from the call; a delay changed meanwhile (lowered once
    // what a test needed held has happened) takes effect at once. Returns early when held replies
    // are let go or the server stops; false when the server stops: the reply is then not sent, as
    // a server that goes away sends none (a reply held at a program's end must not reach a
    // transfer that outlives it, as a page its next start would store).
    bool delay(const ServerReply& reply);
    // Every reply held now goes out at once, and so does every later one, until allowDelays.
    void interruptDelays();
    void allowDelays();
    // The server stops: every reply held now, and every later one, is dropped unsent, until
    // answerAgain (a start of the server).
    void stopDelays();
    void answerAgain();

    static std::string normalised(const std::string& path);

private:
    struct Kept {
        ApiRequest request;
        long long serial = 0;  // arrival order over every path
        std::size_t bytes = 0;
    };
    // Drops the oldest kept request, passing over the last one of each path unless `lastsToo`;
    // false when there was none to drop.
    bool dropOldestKept(bool lastsToo);

    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    bool dropping_ = false;  // the server stops: held replies are dropped
    std::map<std::string, std::deque<ServerReply>> queued_;
    std::map<std::string, ServerReply> standing_;
    struct FaultState {
        Faults faults;
        long long seen = 0;
    };
    std::map<std::string, FaultState> faults_;
    std::map<std::string, std::deque<double>> nextDelays_;
    std::set<std::string> refused_;
    struct PathRecord {
        int count = 0;
        std::deque<Kept> kept;
        std::list<std::string>::iterator latest;  // its place in latestPaths_
    };
    std::map<std::string, PathRecord> paths_;
    std::list<std::string> latestPaths_;  // requested latest first
    std::size_t keptBytes_ = 0;
    int total_ = 0;
};

}  // namespace apiserver
