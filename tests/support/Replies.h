#pragma once
// Waiting for the server's answers by what has happened, not by the clock: a loaded machine may take
// any time to answer, so a test waits until every request sent has been answered and its answer
// handled on the main loop (bounded, so that a request that never ends fails the test instead of
// hanging it).
#include <chrono>

#include "platform/net/BackgroundSession.h"
#include "platform/net/HttpClient.h"
#include "platform/runtime/MainLoop.h"
#include "tools/apiserver/ServerScript.h"

namespace testsupport {

// Runs the main loop until `quiet` holds and at least `atLeast` seconds have passed; false when
// `quiet` still fails after `bound` seconds.
template <typename Quiet>
bool settleWhile(Quiet quiet, double atLeast, double bound) {
    const auto began = std::chrono::steady_clock::now();
    const auto least = std::chrono::duration<double>(atLeast);
    return platform::MainLoop::instance().runUntil(
        [&] { return quiet() && std::chrono::steady_clock::now() - began >= least; }, bound);
}

// Runs the main loop until no HTTP request is in flight (every completion has run) and at least
// `atLeast` seconds have passed, in which work that the answers posted runs too; false when a
// request is still in flight after `bound` seconds.
inline bool settleReplies(double atLeast = 0, double bound = 60) {
    return settleWhile([] { return platform::net::HttpClient::shared().requestsInFlight() == 0; },
                       atLeast, bound);
}

// The same, and on until no background transfer is in flight either (each one handed to the engine
// has been answered and its result handed to the session's delegate): background transfers are
// not in the HTTP client's count.
inline bool settleRepliesAndTransfers(double atLeast = 0, double bound = 60) {
    return settleWhile(
        [] {
            return platform::net::HttpClient::shared().requestsInFlight() == 0 &&
                   platform::net::BackgroundSession::transfersInFlight() == 0;
        },
        atLeast, bound);
}

// A server delay that holds an answer until releaseHeld(): answers then come in the order a test
// needs, however long a loaded machine takes over the others.
inline constexpr double kHeld = 3600;

// Answers every held request and runs the main loop until every request sent has been answered
// and handled; false when one is still in flight after `bound` seconds.
inline bool releaseHeld(apiserver::ServerScript& script, double bound = 60) {
    script.interruptDelays();
    const bool answered = settleReplies(0, bound);
    script.allowDelays();
    return answered;
}

}  // namespace testsupport
