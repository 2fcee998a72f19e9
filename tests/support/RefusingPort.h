#pragma once
// A loopback port that refuses every connection at once: a socket bound to it that never listens.
// No other program can take the port while it is held, so an address on it names a server that
// can't be reached, and a client learns it at once, without a name server or a time-out. Tests use
// it where an address is only stored, shown or meant to fail: a host name there would send the
// program to the machine's name server.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace testsupport {

class RefusingPort {
public:
    RefusingPort() {
        socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            if (socket_ >= 0) ::close(socket_);
            socket_ = -1;
            return;
        }
        port_ = ntohs(address.sin_port);
    }
    ~RefusingPort() {
        if (socket_ >= 0) ::close(socket_);
    }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    bool held() const { return socket_ >= 0; }
    int port() const { return port_; }

private:
    int socket_ = -1;
    int port_ = 0;
};

// The test program's refusing port, held from its first use until the program ends.
inline const RefusingPort& refusingPort() {
    static const RefusingPort port;
    return port;
}

// "http://127.0.0.1:PORT/" on the program's refusing port, followed by `path`.
inline std::string unreachableAddress(const std::string& path = "") {
    return "http://127.0.0.1:" + std::to_string(refusingPort().port()) + "/" + path;
}

}  // namespace testsupport
