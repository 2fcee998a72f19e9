#pragma once
// The server's kept connections while they wait for their client's next request. A stopping server
// ends them at once: a client that keeps its connection open between requests would otherwise hold
// the stop for as long as the server lets a connection stay silent.
#include <mutex>
#include <set>

namespace apiserver {

class IdleConnections {
public:
    // The connection on `socket` starts waiting for a request; false once the server is stopping
    // (the connection then ends instead of waiting).
    bool enter(int socket);
    // It stopped waiting (a request came, or the wait ended).
    void leave(int socket);
    // From now on no connection waits: each one waiting is shut down, which ends its wait at once.
    void closeAll();
    // A new start of the server: connections may wait again.
    void reopen();

private:
    std::mutex mutex_;
    std::set<int> waiting_;
    bool closed_ = false;
};

}  // namespace apiserver
