/*
 * Serves one socket to the HTTP library through a single receive buffer, counting the bytes handed
 * out for each request. The expected order is awaitRequest(), setReadDeadline(), the head's reads,
 * allowBody(), then the body's reads. Bytes received beyond one request stay buffered for the
 * next. A thread-local pointer, set by Serving, lets code deeper in the call reach the stream.
 */
#include "tools/apiserver/RequestStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace apiserver {
namespace {

constexpr std::size_t kBufferSize = 16 * 1024;

thread_local RequestStream* servingStream = nullptr;

// An address of another family gives an empty ip and leaves the port untouched.
void addressOf(const sockaddr_storage& address, std::string& ip, int& port) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    }
    ip = text;
}

}  // namespace

RequestStream::RequestStream(socket_t sock, std::chrono::milliseconds readTimeout, std::chrono::milliseconds writeTimeout)
    : sock_(sock), readTimeout_(readTimeout), writeTimeout_(writeTimeout), buffer_(kBufferSize) {}

// The end time is fixed once, so a wait interrupted by a signal resumes with only the time left. A
// hang-up or error also counts as ready, and the following recv or send then reports it.
bool RequestStream::poll(short events, std::chrono::milliseconds wait) const {
    pollfd entry{sock_, events, 0};
    const auto end = Clock::now() + wait;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        const int result = ::poll(&entry, 1, static_cast<int>(std::max<long long>(0, left.count())));
        if (result > 0) return (entry.revents & (events | POLLHUP | POLLERR)) != 0;
        if (result == 0 || errno != EINTR) return false;
    }
}

bool RequestStream::awaitRequest(std::chrono::milliseconds idle) {
    if (bufferStart_ < bufferEnd_) return true;  // the next request came with the last one
    deadline_ = Clock::time_point::max();
    return poll(POLLIN, idle);
}

// Resets the state of the previous request but keeps the buffer, which may already hold the start
// of this one.
void RequestStream::setReadDeadline(Clock::time_point deadline) {
    deadline_ = deadline;
    requestBytes_ = 0;
    requestBudget_ = kMaxHeadBytes;
    readFailed_ = false;
    handled_ = false;
    replyStatus_ = 0;
}

// Counts from the bytes already handed out: after a 500-byte head, allowing 1000 sets the budget
// to 1500.
void RequestStream::allowBody(std::size_t bytes) { requestBudget_ = requestBytes_ + bytes; }

RequestStream* RequestStream::current() { return servingStream; }

RequestStream::Serving::Serving(RequestStream& stream) { servingStream = &stream; }

// Clears the pointer rather than restoring an earlier one, so Serving objects must not be nested
// on a thread.
RequestStream::Serving::~Serving() { servingStream = nullptr; }

bool RequestStream::is_readable() const {
    auto wait = readTimeout_;
    if (deadline_ != Clock::time_point::max()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
        if (left.count() <= 0) return false;
        // With a 10 s silence limit and 3 s left to the deadline, the wait is 3 s.
        wait = std::min(wait, left);
    }
    return poll(POLLIN, wait);
}

bool RequestStream::is_writable() const { return poll(POLLOUT, writeTimeout_); }

ssize_t RequestStream::read(char* ptr, size_t size) {
    if (requestBytes_ >= requestBudget_) {
        readFailed_ = true;
        return -1;
    }
    if (bufferStart_ == bufferEnd_) {
        if (!is_readable()) {
            readFailed_ = true;
            return -1;
        }
        ssize_t received = 0;
        do {
            received = ::recv(sock_, buffer_.data(), buffer_.size(), 0);
        } while (received < 0 && errno == EINTR);
        if (received <= 0) {
            readFailed_ = true;
            return received;
        }
        bufferStart_ = 0;
        bufferEnd_ = static_cast<std::size_t>(received);
    }
    // With 4096 bytes asked for, 1000 buffered and 300 left in the budget, 300 are copied and 700
    // stay buffered.
    const std::size_t count = std::min({size, bufferEnd_ - bufferStart_, requestBudget_ - requestBytes_});
    requestBytes_ += count;
    std::memcpy(ptr, buffer_.data() + bufferStart_, count);
    bufferStart_ += count;
    return static_cast<ssize_t>(count);
}

void RequestStream::endConnection() {
    ended_ = true;
    ::shutdown(sock_, SHUT_RDWR);
}

ssize_t RequestStream::write(const char* ptr, size_t size) {
    if (ended_ || !is_writable()) return -1;
    ssize_t sent = 0;
    do {
        // May send less than `size`; the caller must go by the returned count. MSG_NOSIGNAL turns
        // a closed peer into an error instead of a process-ending SIGPIPE.
        sent = ::send(sock_, ptr, size, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent;
}

void RequestStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0) addressOf(address, ip, port);
}

void RequestStream::get_local_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0) addressOf(address, ip, port);
}

}  // namespace apiserver
