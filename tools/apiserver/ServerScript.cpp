/*
 * Keeps what tests script for a server and what that server has received, all behind one mutex.
 * For a request, record() logs it and hands out its one-shot delay, takeReply() looks for a
 * scripted answer, applyFaults() alters the reply, and delay() holds it on the shared condition
 * variable. Setting or clearing faults, and stopping, wakes the held replies, which then work out
 * anew whether they are due. The log is bounded by paths, by requests per path and by total bytes,
 * so record() also does the forgetting.
 */
#include "tools/apiserver/ServerScript.h"

#include <chrono>

namespace apiserver {
namespace {

// What a kept request holds, roughly: its texts, with the parsed body counted as its raw text again.
std::size_t bytesOf(const ApiRequest& request) {
    std::size_t bytes = sizeof(ApiRequest) + request.path.size() + request.action.size() + 2 * request.rawBody.size();
    for (const auto& [name, value] : request.query) bytes += name.size() + value.size();
    for (const auto& [name, value] : request.headers) bytes += name.size() + value.size();
    for (const auto& [name, field] : request.form) {
        bytes += name.size() + field.content.size() + field.fileName.size() + field.contentType.size();
    }
    return bytes;
}

}  // namespace

std::string ServerScript::normalised(const std::string& path) {
    if (!path.empty() && path.front() == '/') return path;
    return "/" + path;
}

void ServerScript::setReply(const std::string& path, ServerReply reply) {
    std::lock_guard lock(mutex_);
    standing_[normalised(path)] = std::move(reply);
}

void ServerScript::enqueueReply(const std::string& path, ServerReply reply) {
    std::lock_guard lock(mutex_);
    queued_[normalised(path)].push_back(std::move(reply));
}

void ServerScript::clearReply(const std::string& path) {
    std::lock_guard lock(mutex_);
    standing_.erase(normalised(path));
    queued_.erase(normalised(path));
}

void ServerScript::clear() {
    std::lock_guard lock(mutex_);
    standing_.clear();
    queued_.clear();
    faults_.clear();
    nextDelays_.clear();
    refused_.clear();
    paths_.clear();
    latestPaths_.clear();
    keptBytes_ = 0;
    total_ = 0;
    // Held replies wake and lose the part of their delay that came from faults. The stop flags are
    // not reset here.
    stopped_.notify_all();
}

void ServerScript::setFaults(const std::string& prefix, Faults faults) {
    {
        std::lock_guard lock(mutex_);
        // Setting faults again restarts the prefix's count at zero, so failEvery and truncateEvery
        // count from the next request.
        faults_[normalised(prefix)] = FaultState{faults, 0};
    }
    // Replies held by the prefix's delay are due by the new one.
    stopped_.notify_all();
}

void ServerScript::clearFaults() {
    {
        std::lock_guard lock(mutex_);
        faults_.clear();
        nextDelays_.clear();
    }
    stopped_.notify_all();
}

void ServerScript::delayNext(const std::string& path, double seconds) {
    std::lock_guard lock(mutex_);
    nextDelays_[normalised(path)].push_back(seconds);
}

void ServerScript::refuse(const std::string& what) {
    std::lock_guard lock(mutex_);
    refused_.insert(what);
}

void ServerScript::endRefusals() {
    std::lock_guard lock(mutex_);
    refused_.clear();
}

bool ServerScript::refuses(const ApiRequest& request) const {
    std::lock_guard lock(mutex_);
    for (const auto& what : refused_) {
        // An empty `what` refuses nothing: it is no path prefix, and requests without an action
        // are passed over.
        if (what.starts_with('/') ? request.path.starts_with(what) : (!request.action.empty() && request.action == what))
            return true;
    }
    return false;
}

void ServerScript::applyFaults(const std::string& path, ServerReply& reply) {
    std::lock_guard lock(mutex_);
    // Every matching prefix counts the request and adds its delay: with 1 s on "/" and 2 s on
    // "/comic", a request of "/comic/x" waits 3 s longer.
    for (auto& [prefix, state] : faults_) {
        if (!path.starts_with(prefix)) continue;
        const long long n = ++state.seen;
        const Faults& f = state.faults;
        reply.delaySeconds += f.delaySeconds;
        if (f.delaySeconds > 0) reply.heldBy.emplace_back(prefix, f.delaySeconds);
        // Failing wins over cutting short: with failEvery 2 and truncateEvery 3, of the first six
        // requests 2, 4 and 6 fail and only 3 is cut.
        if (f.failEvery > 0 && n % f.failEvery == 0) {
            const double delay = reply.delaySeconds;
            reply = ServerReply::text("Internal Server Error", 500);
            reply.delaySeconds = delay;
        } else if (f.truncateEvery > 0 && n % f.truncateEvery == 0) {
            reply.sentBytes = reply.body.size() / 2;
        }
    }
}

int ServerScript::requestCount(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = paths_.find(normalised(path));
    return it == paths_.end() ? 0 : it->second.count;
}

int ServerScript::totalRequests() const {
    std::lock_guard lock(mutex_);
    return total_;
}

std::optional<ApiRequest> ServerScript::lastRequest(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = paths_.find(normalised(path));
    if (it == paths_.end() || it->second.kept.empty()) return std::nullopt;
    return it->second.kept.back().request;
}

std::vector<ApiRequest> ServerScript::requests(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = paths_.find(normalised(path));
    if (it == paths_.end()) return {};
    std::vector<ApiRequest> list;
    list.reserve(it->second.kept.size());
    for (const auto& kept : it->second.kept) list.push_back(kept.request);
    return list;
}

double ServerScript::record(const ApiRequest& request) {
    std::lock_guard lock(mutex_);
    double delay = 0;
    if (auto it = nextDelays_.find(normalised(request.path)); it != nextDelays_.end() && !it->second.empty()) {
        delay = it->second.front();
        it->second.pop_front();
    }
    ++total_;
    auto found = paths_.find(request.path);
    if (found == paths_.end()) {
        // Room is made before the new path goes in, so there are never more than kKeptPaths; the
        // forgotten path's bytes leave the total with it.
        if (paths_.size() >= kKeptPaths) {
            auto forgotten = paths_.find(latestPaths_.back());
            for (const auto& old : forgotten->second.kept) keptBytes_ -= old.bytes;
            paths_.erase(forgotten);
            latestPaths_.pop_back();
        }
        latestPaths_.push_front(request.path);
        found = paths_.emplace(request.path, PathRecord{0, {}, latestPaths_.begin()}).first;
    } else {
        // Splicing moves the list node itself, so the iterator kept in the record stays valid.
        latestPaths_.splice(latestPaths_.begin(), latestPaths_, found->second.latest);
    }
    ++found->second.count;
    auto& kept = found->second.kept;
    kept.push_back(Kept{request, total_, bytesOf(request)});
    keptBytes_ += kept.back().bytes;
    if (kept.size() > kKeptPerPath) {
        keptBytes_ -= kept.front().bytes;
        kept.pop_front();
    }
    // The new request itself can be dropped: its body counts twice, so one of 16 MiB exceeds the
    // 32 MiB of kKeptBytes alone. Its path then has a count but no request to read.
    while (keptBytes_ > kKeptBytes && (dropOldestKept(false) || dropOldestKept(true))) {
    }
    return delay;
}

bool ServerScript::dropOldestKept(bool lastsToo) {
    std::deque<Kept>* oldest = nullptr;
    // Each queue is in arrival order, so comparing the fronts finds the oldest request overall.
    for (auto& [path, record] : paths_) {
        auto& kept = record.kept;
        if (kept.size() > (lastsToo ? 0u : 1u) && (!oldest || kept.front().serial < oldest->front().serial)) {
            oldest = &kept;
        }
    }
    if (!oldest) return false;
    keptBytes_ -= oldest->front().bytes;
    oldest->pop_front();
    return true;
}

// A queued reply is moved out and used up; a standing one is copied and stays. The path must
// already start with "/", as it is looked up as given.
std::optional<ServerReply> ServerScript::takeReply(const std::string& path) {
    std::lock_guard lock(mutex_);
    if (auto it = queued_.find(path); it != queued_.end() && !it->second.empty()) {
        ServerReply reply = std::move(it->second.front());
        it->second.pop_front();
        return reply;
    }
    if (auto it = standing_.find(path); it != standing_.end()) return it->second;
    return std::nullopt;
}

void ServerScript::delay(double seconds) {
    if (seconds <= 0) return;
    std::unique_lock lock(mutex_);
    // Only stopping ends this wait early; a wake for changed faults finds stopping_ false and
    // waits on.
    stopped_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return stopping_; });
}

bool ServerScript::delay(const ServerReply& reply) {
    using Clock = std::chrono::steady_clock;
    const auto held = Clock::now();
    std::unique_lock lock(mutex_);
    while (true) {
        double seconds = reply.delaySeconds;
        for (const auto& [prefix, added] : reply.heldBy) {
            // Swaps what the prefix added for what it adds now: a 5 s delay, all from one prefix,
            // becomes 5 - 5 + 1 = 1 s when that is lowered to 1, and 0 once its faults are
            // cleared.
            seconds -= added;
            if (auto it = faults_.find(prefix); it != faults_.end()) seconds += it->second.faults.delaySeconds;
        }
        if (seconds <= 0) return true;
        const auto due = held + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        // Checked before the stop flags, so a reply already due is sent even while stopping.
        if (Clock::now() >= due) return true;
        // Still held: let go at once, or dropped when the server stops.
        if (stopping_) return !dropping_;
        stopped_.wait_until(lock, due);
    }
}

void ServerScript::interruptDelays() {
    {
        std::lock_guard lock(mutex_);
        // Changed under the lock, so a waiter cannot miss it between its check and its wait.
        stopping_ = true;
    }
    stopped_.notify_all();
}

void ServerScript::allowDelays() {
    std::lock_guard lock(mutex_);
    stopping_ = false;
}

void ServerScript::stopDelays() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        dropping_ = true;
    }
    stopped_.notify_all();
}

void ServerScript::answerAgain() {
    std::lock_guard lock(mutex_);
    // stopping_ stays set, so after stopDelays() replies go out without delay until allowDelays()
    // is called too.
    dropping_ = false;
}

}  // namespace apiserver
