// The stand-in's script of one-shot delays: a delay queued for a path goes to the request of that
// path that arrives next, even when a later one is answered first.
#include <gtest/gtest.h>

#include <string>

#include "tools/apiserver/ServerScript.h"

namespace {
using apiserver::ApiRequest;
using apiserver::ServerReply;
using apiserver::ServerScript;

ApiRequest requestOf(const std::string& path) {
    ApiRequest request;
    request.path = path;
    return request;
}

// The wait a request's reply gets: its delay taken on arrival plus what its path's faults add.
double waitOf(ServerScript& script, double takenOnArrival, const std::string& path) {
    ServerReply reply = ServerReply::text("{}");
    reply.delaySeconds += takenOnArrival;
    script.applyFaults(path, reply);
    return reply.delaySeconds;
}

TEST(ServerScriptTest, AOneShotDelayGoesToTheRequestThatArrivedFirst) {
    ServerScript script;
    script.delayNext("/comic/topics", 600);
    script.delayNext("/comic/topics", 2);
    // Page 2 arrives, then page 3; page 3's answer is ready first (page 2's takes longer to make).
    const double page2 = script.record(requestOf("/comic/topics"));
    const double page3 = script.record(requestOf("/comic/topics"));
    const double page4 = script.record(requestOf("/comic/topics"));
    EXPECT_EQ(waitOf(script, page3, "/comic/topics"), 2);
    EXPECT_EQ(waitOf(script, page2, "/comic/topics"), 600);
    EXPECT_EQ(waitOf(script, page4, "/comic/topics"), 0);
    // Another path's requests take none of them.
    script.delayNext("/comic/topics", 5);
    EXPECT_EQ(script.record(requestOf("/comic/other")), 0);
    EXPECT_EQ(script.record(requestOf("/comic/topics")), 5);
}

}  // namespace
