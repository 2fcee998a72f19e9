#pragma once
// One served connection as the HTTP library reads and writes it, with a deadline for each request:
// from the moment a request starts to arrive, its head and body must arrive whole within the
// server's time, however steadily the client trickles them. The library's own connection reading
// only limits the silence between two bytes. A request's head (its first line and headers) may
// take at most kMaxHeadBytes, its body only what the handler allows: the library reads a line as
// long as it runs. Included only where the HTTP library is.
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include <httplib.h>

namespace apiserver {

class RequestStream : public httplib::Stream {
public:
    using Clock = std::chrono::steady_clock;

    // `readTimeout`: the longest silence between two bytes; `writeTimeout`: the longest wait for
    // the client to take more of a reply.
    RequestStream(socket_t sock, std::chrono::milliseconds readTimeout, std::chrono::milliseconds writeTimeout);

    // Waits up to `idle` for the next request to start; false when none does (or the client left).
    bool awaitRequest(std::chrono::milliseconds idle);
    static constexpr std::size_t kMaxHeadBytes = 64 * 1024;

    // A new request starts: from now on, reads fail once `deadline` has passed, and past
    // kMaxHeadBytes until the handler allows a body.
    void setReadDeadline(Clock::time_point deadline);
    // The request's head has been read: `bytes` more may follow as its body.
    void allowBody(std::size_t bytes);
    // Whether a read of this request failed (time-out, limit, the client gone).
    bool readFailed() const { return readFailed_; }
    // The status of the reply written to this request (0: none yet).
    void noteReplyStatus(int status) { replyStatus_ = status; }
    int replyStatus() const { return replyStatus_; }
    // Ends the connection without a reply: nothing more is written, and the client finds it closed.
    void endConnection();
    // The request reached a handler whole (its body read to the end).
    void noteHandled() { handled_ = true; }
    bool handled() const { return handled_; }
    // The stream this thread is serving, or null.
    static RequestStream* current();
    // Makes `stream` the current one of this thread while it lives.
    class Serving {
    public:
        explicit Serving(RequestStream& stream);
        ~Serving();
        Serving(const Serving&) = delete;
        Serving& operator=(const Serving&) = delete;
    };

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return sock_; }

private:
    // Waits for `events` on the socket up to `wait`; true when they came.
    bool poll(short events, std::chrono::milliseconds wait) const;

    socket_t sock_;
    std::chrono::milliseconds readTimeout_;
    std::chrono::milliseconds writeTimeout_;
    Clock::time_point deadline_ = Clock::time_point::max();
    std::vector<char> buffer_;
    std::size_t bufferStart_ = 0;
    std::size_t bufferEnd_ = 0;
    std::size_t requestBytes_ = 0;
    std::size_t requestBudget_ = kMaxHeadBytes;
    bool readFailed_ = false;
    bool ended_ = false;
    bool handled_ = false;
    int replyStatus_ = 0;
};

}  // namespace apiserver
