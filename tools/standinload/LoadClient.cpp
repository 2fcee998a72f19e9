/*
 * Speaks HTTP/1.1 to the local machine over blocking sockets. httpRequest makes one complete
 * exchange on a connection of its own, while TricklingConnection holds a connection open with a
 * header that never ends. Both connect and send through the same two helpers, which report socket
 * failures by return value: a request that gets no reply ends with status 0, a lost trickling
 * connection with false.
 */
#include "tools/standinload/LoadClient.h"

#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace standinload {
namespace {

using Clock = std::chrono::steady_clock;

// Returns a descriptor the caller must close, or -1. The timeout applies to each single send or
// receive, so a reply that keeps arriving in pieces may take longer in total.
int connectLoopback(int port, std::chrono::seconds timeout) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    timeval wait{static_cast<time_t>(timeout.count()), 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool sendAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // send may take just part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed peer into an error instead of a SIGPIPE that would end the process.
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

HttpAnswer httpRequest(int port, const std::string& method, const std::string& target, const std::string& body,
                       const std::string& contentType, std::chrono::seconds timeout) {
    HttpAnswer answer;
    const auto started = Clock::now();
    const int fd = connectLoopback(port, timeout);
    if (fd >= 0) {
        // Asking the server to close lets the loop below read to the end of the stream without
        // parsing a length.
        std::string head = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
        if (!contentType.empty()) head += "Content-Type: " + contentType + "\r\n";
        if (method != "GET") head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        // A server that refuses the body at once may close before it is all sent: the answer
        // still counts.
        sendAll(fd, head + "\r\n" + body);
        std::string received;
        char buffer[16384];
        for (;;) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            // End of stream, error and timeout all stop the reading; whatever arrived by then is
            // still examined.
            if (n <= 0) break;
            received.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(fd);
        // "HTTP/1.1 " takes 9 characters and the status the next 3, hence at least 12.
        if (received.rfind("HTTP/1.1 ", 0) == 0 && received.size() >= 12) {
            answer.status = std::stoi(received.substr(9, 3));
            const auto end = received.find("\r\n\r\n");
            if (end != std::string::npos) answer.body = received.substr(end + 4);
        }
    }
    answer.took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
    return answer;
}

std::string multipartForm(const std::vector<std::pair<std::string, std::string>>& fields, const std::string& fileField,
                          const std::string& fileName, const std::string& fileBytes, std::string& contentType) {
    // The boundary is fixed, so no field or file may contain it.
    const std::string boundary = "----standinload7MA4YWxkTrZu0gW";
    contentType = "multipart/form-data; boundary=" + boundary;
    std::string body;
    for (const auto& [name, value] : fields)
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    // The file part is written even for empty bytes, as openSession uses it; the trailing "--"
    // closes the form.
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + fileField + "\"; filename=\"" + fileName +
            "\"\r\nContent-Type: image/jpeg\r\n\r\n" + fileBytes + "\r\n--" + boundary + "--\r\n";
    return body;
}

TricklingConnection::TricklingConnection(int port) : fd_(connectLoopback(port, std::chrono::seconds(5))) {
    // No blank line is sent, so the request stays incomplete and each trickled byte lengthens the
    // X-Slow value.
    if (fd_ >= 0 && !sendAll(fd_, "GET /comic/getpicpackagelist HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ")) {
        ::close(fd_);
        fd_ = -1;
    }
}

TricklingConnection::~TricklingConnection() {
    if (fd_ >= 0) ::close(fd_);
}

bool TricklingConnection::trickle() {
    if (fd_ < 0) return false;
    pollfd entry{fd_, POLLIN, 0};
    // A zero timeout only looks, without waiting. Anything readable means the server answered or
    // closed before the request was complete, and both count as cut off.
    if (::poll(&entry, 1, 0) > 0 || !sendAll(fd_, "s")) {
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    return true;
}

}  // namespace standinload
