#include "tools/apiserver/IdleConnections.h"

#include <sys/socket.h>

namespace apiserver {

bool IdleConnections::enter(int socket) {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    waiting_.insert(socket);
    return true;
}

void IdleConnections::leave(int socket) {
    std::lock_guard lock(mutex_);
    waiting_.erase(socket);
}

void IdleConnections::closeAll() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    // The socket stays open (its connection's thread closes it): shutting it down only wakes the wait.
    for (int socket : waiting_) ::shutdown(socket, SHUT_RDWR);
}

void IdleConnections::reopen() {
    std::lock_guard lock(mutex_);
    closed_ = false;
}

}  // namespace apiserver
