/*
 * Holds the agent's start state in one process-wide record, built on first use and guarded by its
 * own mutex. A start writes the key once, and the getters return copies taken under the lock.
 */
#include "platform/sdk/PerformanceAgent.h"

#include <mutex>

namespace platform {
namespace {

struct AgentState {
    std::mutex mutex;
    bool started = false;
    std::string appKey;
    int requests = 0;
};
AgentState& agentState() {
    static AgentState s;
    return s;
}

}  // namespace

void PerformanceAgent::startWithAppID(const std::string& appKey) {
    auto& s = agentState();
    std::lock_guard lock(s.mutex);
    // Counted before the early return, so ignored starts show too: two starts give 2 requests and
    // the first key.
    ++s.requests;
    if (s.started) return;
    s.started = true;
    s.appKey = appKey;
}

bool PerformanceAgent::isStarted() {
    auto& s = agentState();
    std::lock_guard lock(s.mutex);
    return s.started;
}

std::string PerformanceAgent::appKey() {
    auto& s = agentState();
    std::lock_guard lock(s.mutex);
    return s.appKey;
}

int PerformanceAgent::startRequests() {
    auto& s = agentState();
    std::lock_guard lock(s.mutex);
    return s.requests;
}

void PerformanceAgent::resetForTesting() {
    auto& s = agentState();
    std::lock_guard lock(s.mutex);
    s.started = false;
    s.appKey.clear();
    s.requests = 0;
}

}  // namespace platform
