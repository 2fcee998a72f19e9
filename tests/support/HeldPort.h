#pragma once
// A loopback port held by another program, as a person's other software holds one: a listening
// socket that takes every connection and closes it at once, counting them. The embedded server
// finds such a port taken; a client sending there gets no answer, and the count shows it sent.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <thread>

namespace testsupport {

// A socket listening on 127.0.0.1:`port` (0: a free one), not blocking, and the port it holds in
// `bound`; -1 when the port can't be had.
inline int listenOnLoopback(int port, int& bound) {
    const int listening = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // A connection of an ended program may still linger on the port.
    int yes = 1;
    ::setsockopt(listening, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    socklen_t length = sizeof address;
    if (::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listening, 64) != 0 ||
        ::getsockname(listening, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listening);
        return -1;
    }
    bound = ntohs(address.sin_port);
    return listening;
}

class HeldPort {
public:
    // `port` 0 holds a free one.
    explicit HeldPort(int port = 0) {
        socket_ = listenOnLoopback(port, port_);
        if (socket_ >= 0) taker_ = std::thread([this] { takeConnections(); });
    }
    ~HeldPort() {
        stop_ = true;
        if (taker_.joinable()) taker_.join();
        if (socket_ >= 0) ::close(socket_);
    }
    HeldPort(const HeldPort&) = delete;
    HeldPort& operator=(const HeldPort&) = delete;

    bool held() const { return socket_ >= 0; }
    int port() const { return port_; }
    // Connections made to the port since it was held.
    int connections() const { return connections_; }

private:
    void takeConnections() {
        while (!stop_) {
            pollfd ready{socket_, POLLIN, 0};
            if (::poll(&ready, 1, 50) <= 0) continue;
            for (int c; (c = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
                ++connections_;
                ::close(c);
            }
        }
    }

    int socket_ = -1;
    int port_ = 0;
    std::atomic<int> connections_{0};
    std::atomic<bool> stop_{false};
    std::thread taker_;
};

}  // namespace testsupport
