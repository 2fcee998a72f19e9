#include "tools/apiserver/IdleConnections.h"

#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using apiserver::IdleConnections;

// Both ends of a connection: the server's and its client's.
struct Connection {
    Connection() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0); }
    ~Connection() {
        ::close(ends[0]);
        ::close(ends[1]);
    }
    int server() const { return ends[0]; }
    // Whether the client finds its connection ended (it reads the end; it would block otherwise).
    bool clientSeesTheEnd() const {
        char byte = 0;
        return ::recv(ends[1], &byte, 1, MSG_DONTWAIT) == 0;
    }
    int ends[2] = {-1, -1};
};

TEST(IdleConnectionsTest, AStopEndsTheConnectionsWaitingForARequestAndNoOtherOne) {
    IdleConnections idle;
    Connection waiting, served, done;
    ASSERT_TRUE(idle.enter(waiting.server()));
    ASSERT_TRUE(idle.enter(done.server()));
    idle.leave(done.server());

    idle.closeAll();
    EXPECT_TRUE(waiting.clientSeesTheEnd());
    // A connection busy with a request, or one whose wait is over, is left to end by itself.
    EXPECT_FALSE(served.clientSeesTheEnd());
    EXPECT_FALSE(done.clientSeesTheEnd());
    // Once the server stops, a connection done with its request waits for no other.
    EXPECT_FALSE(idle.enter(served.server()));
}

TEST(IdleConnectionsTest, ASecondStartLetsConnectionsWaitAgain) {
    IdleConnections idle;
    idle.closeAll();
    idle.reopen();
    Connection next;
    EXPECT_TRUE(idle.enter(next.server()));
    EXPECT_FALSE(next.clientSeesTheEnd());
}

}  // namespace
