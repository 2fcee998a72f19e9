#pragma once
// Plain HTTP/1.1 over loopback sockets, for the load cases: whole requests with a time-out, and
// connections that send their request a byte at a time.
#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace standinload {

struct HttpAnswer {
    int status = 0;  // 0: no answer (refused, closed or timed out)
    std::string body;
    std::chrono::milliseconds took{0};
};

// Sends one request (Connection: close) and reads the whole answer; `timeout` bounds each wait for
// more of it.
HttpAnswer httpRequest(int port, const std::string& method, const std::string& target, const std::string& body = {},
                       const std::string& contentType = {}, std::chrono::seconds timeout = std::chrono::seconds(60));

// A multipart/form-data body of text fields and one file part; `contentType` receives the header.
std::string multipartForm(const std::vector<std::pair<std::string, std::string>>& fields, const std::string& fileField,
                          const std::string& fileName, const std::string& fileBytes, std::string& contentType);

// A connection that started a request and sends its head one byte at a time.
class TricklingConnection {
public:
    explicit TricklingConnection(int port);
    ~TricklingConnection();
    TricklingConnection(const TricklingConnection&) = delete;
    TricklingConnection& operator=(const TricklingConnection&) = delete;

    // Sends one more byte; false once the server has answered or closed the connection.
    bool trickle();

private:
    int fd_ = -1;
};

}  // namespace standinload
