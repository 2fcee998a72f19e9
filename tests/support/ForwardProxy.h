/*
 * Relays plain HTTP using one thread that accepts connections and one worker thread for each
 * connection. A worker reads the whole request, works out the target, connects, sends the
 * rewritten request and copies the answer back until the server closes. Waiting for data is done
 * in polls of 50 ms, so that every thread soon notices stop_ when the proxy is destroyed. The list
 * of targets is shared between the workers and the test and is guarded by the mutex.
 */
#pragma once
// A forward HTTP proxy on a loopback port of its own, as a person's proxy program is (`http_proxy`):
// it takes requests in absolute form ("GET http://HOST:PORT/PATH HTTP/1.1"), connects to HOST:PORT
// and passes the request on and the answer back, one request per connection. It looks no name up:
// a host is a numeric address or one of the names it is given (name → numeric address); any
// other is answered 502. It counts the requests it passed on and where each went.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/HeldPort.h"

namespace testsupport {

class ForwardProxy {
public:
    explicit ForwardProxy(std::map<std::string, std::string> names = {}) : names_(std::move(names)) {
        // Port 0 lets the system choose; port_ is filled in before the thread starts. If listening
        // fails, no thread runs and started() is false.
        socket_ = listenOnLoopback(0, port_);
        if (socket_ >= 0) taker_ = std::thread([this] { takeConnections(); });
    }
    ~ForwardProxy() {
        stop_ = true;
        // The taker is joined before the workers, because it may still add to workers_; the socket
        // is closed last, when nobody polls it.
        if (taker_.joinable()) taker_.join();
        for (auto& worker : workers_) worker.join();
        if (socket_ >= 0) ::close(socket_);
    }
    ForwardProxy(const ForwardProxy&) = delete;
    ForwardProxy& operator=(const ForwardProxy&) = delete;

    bool started() const { return socket_ >= 0; }
    int port() const { return port_; }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // "HOST:PORT" of every request passed on, in order.
    std::vector<std::string> targets() const {
        std::lock_guard lock(mutex_);
        return targets_;
    }

private:
    void takeConnections() {
        while (!stop_) {
            pollfd ready{socket_, POLLIN, 0};
            if (::poll(&ready, 1, 50) <= 0) continue;
            // The listening socket does not block, so this takes every waiting connection and ends
            // when accept4 returns -1. Finished workers stay in the vector until the destructor
            // joins them.
            for (int c; (c = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;)
                workers_.emplace_back([this, c] { serve(c); });
        }
    }

    // Reads until `text` holds `until` (true), or the peer ends or the proxy stops (false).
    bool readUntil(int fd, std::string& text, const std::string& until) {
        return readWhile(fd, text, [&] { return text.find(until) == std::string::npos; });
    }
    bool readAtLeast(int fd, std::string& text, std::size_t size) {
        return readWhile(fd, text, [&] { return text.size() < size; });
    }
    template <typename More>
    bool readWhile(int fd, std::string& text, More more) {
        char buffer[8192];
        // The condition is tested before reading: a body that came along with the headers needs no
        // further read, which could otherwise wait for data that never comes.
        while (more()) {
            pollfd ready{fd, POLLIN, 0};
            if (stop_) return false;
            if (::poll(&ready, 1, 50) <= 0) continue;
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) return false;
            text.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }

    static void sendAll(int fd, const std::string& text) {
        for (std::size_t sent = 0; sent < text.size();) {
            // A send may take only part of the text, hence the loop. MSG_NOSIGNAL turns a vanished
            // peer into an error instead of a SIGPIPE that would end the test program.
            const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<std::size_t>(n);
        }
    }

    // `name` must be given in lower case. Positions found in the lowered copy hold in `head` too,
    // as lowering keeps the length. The 3 covers the line break before the name and the colon
    // after it.
    static std::string headerValue(const std::string& head, const std::string& name) {
        std::string lower = head;
        for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const auto at = lower.find("\r\n" + name + ":");
        if (at == std::string::npos) return {};
        const auto begin = head.find_first_not_of(' ', at + 3 + name.size());
        return head.substr(begin, head.find("\r\n", begin) - begin);
    }

    void serve(int client) {
        std::string request;
        if (!readUntil(client, request, "\r\n\r\n")) return finish(client);
        const std::size_t headEnd = request.find("\r\n\r\n") + 4;
        const std::string head = request.substr(0, headEnd);
        std::string body = request.substr(headEnd);
        // Without the header the text is empty and strtoul gives 0, so no body is waited for.
        const std::size_t bodyLength = std::strtoul(headerValue(head, "content-length").c_str(), nullptr, 10);
        if (!readAtLeast(client, body, bodyLength)) return finish(client);
        // "METHOD http://HOST[:PORT]/PATH VERSION"
        const auto space = head.find(' ');
        const auto space2 = head.find(' ', space + 1);
        const std::string method = head.substr(0, space);
        const std::string target = head.substr(space + 1, space2 - space - 1);
        const std::string version = head.substr(space2 + 1, head.find("\r\n") - space2 - 1);
        if (!target.starts_with("http://")) return refuse(client);
        const auto pathAt = target.find('/', 7);
        const std::string authority = target.substr(7, pathAt == std::string::npos ? std::string::npos : pathAt - 7);
        const std::string path = pathAt == std::string::npos ? "/" : target.substr(pathAt);
        const auto colon = authority.rfind(':');
        std::string host = colon == std::string::npos ? authority : authority.substr(0, colon);
        const int port = colon == std::string::npos ? 80 : std::atoi(authority.c_str() + colon + 1);
        // The mapped address serves only for connecting; targets_ records the authority as the
        // client wrote it.
        if (const auto known = names_.find(host); known != names_.end()) host = known->second;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) return refuse(client);
        const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(server);
            return refuse(client);
        }
        {
            std::lock_guard lock(mutex_);
            targets_.push_back(authority);
        }
        // The request passed on in origin form, its connection closed after the answer.
        std::string passed = method + " " + path + " " + version + "\r\n";
        // The head ends in a blank line. After the last header `at` is two short of the end, so
        // the loop stops before that blank line.
        for (std::size_t at = head.find("\r\n") + 2; at + 2 < head.size();) {
            const std::size_t end = head.find("\r\n", at);
            std::string line = head.substr(at, end - at);
            at = end + 2;
            std::string name = line.substr(0, line.find(':'));
            for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // The client's connection headers are replaced by a single "Connection: close". The
            // copying below ends when the server closes, so a connection kept open would hold the
            // worker there.
            if (name == "connection" || name == "proxy-connection" || name == "keep-alive") continue;
            passed += line + "\r\n";
        }
        passed += "Connection: close\r\n\r\n" + body;
        sendAll(server, passed);
        char buffer[16384];
        for (;;) {
            pollfd ready{server, POLLIN, 0};
            if (stop_) break;
            if (::poll(&ready, 1, 50) <= 0) continue;
            const ssize_t n = ::read(server, buffer, sizeof buffer);
            if (n <= 0) break;
            sendAll(client, std::string(buffer, static_cast<std::size_t>(n)));
        }
        ::close(server);
        finish(client);
    }

    void refuse(int client) {
        sendAll(client, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        finish(client);
    }
    static void finish(int client) {
        ::shutdown(client, SHUT_RDWR);
        ::close(client);
    }

    std::map<std::string, std::string> names_;
    int socket_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread taker_;
    std::vector<std::thread> workers_;  // only the taker adds to it
    // Mutable so that targets(), which is const, can lock it.
    mutable std::mutex mutex_;
    std::vector<std::string> targets_;
};

}  // namespace testsupport
