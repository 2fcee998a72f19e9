#pragma once
// One libcurl easy transfer made from an HttpRequest: it owns the handle, the header list, the form
// body and the received bytes. Internal to platform/net; the only header that includes curl.
#include <curl/curl.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/HttpEngine.h"
#include "platform/net/HttpResult.h"
#include "platform/net/HttpTask.h"
#include "platform/net/ProxyChoice.h"

namespace platform::net {

// Runs curl_global_init once per process.
void ensureCurlInitialized();

class CurlTransfer {
public:
    CurlTransfer(std::shared_ptr<HttpTask> task, std::string userAgent, bool synchronous,
                 HttpEngine::Deliver deliver);
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    // Sets every option of the request on the handle; an error when the request can't be made.
    std::optional<HttpError> configure();
    // The outcome once libcurl reports the transfer done with `code`.
    HttpResult finish(CURLcode code);

    CURL* handle() const { return easy_; }
    const std::shared_ptr<HttpTask>& task() const { return task_; }
    bool synchronous() const { return synchronous_; }
    HttpEngine::Deliver& deliver() { return deliver_; }

private:
    static size_t onBody(char* data, size_t size, size_t count, void* self);
    static size_t onHeader(char* data, size_t size, size_t count, void* self);
    // Every connection's socket, opened only where the route lets it go.
    static curl_socket_t openSocket(void* self, curlsocktype purpose, curl_sockaddr* address);
    HttpError errorFor(CURLcode code) const;

    std::shared_ptr<HttpTask> task_;
    std::string userAgent_;
    bool synchronous_;
    // Runs as work of the generation that started the transfer (see WorkOrigin.h).
    HttpEngine::Deliver deliver_;
    std::uint64_t origin_;
    CURL* easy_ = nullptr;
    curl_slist* headerList_ = nullptr;
    curl_mime* mime_ = nullptr;
    std::string method_;
    std::string destination_;  // where the request's address is sent
    ProxyChoice proxy_;        // the proxy the transfer goes through
    HttpResponse response_;
    std::size_t delivered_ = 0;  // body bytes received so far
    unsigned long bodyCrc_ = 0;  // CRC-32 of those bytes, when the request asks for it
    bool tooLarge_ = false;
    bool bodyRefused_ = false;  // the request's body handler refused a piece
    char errorText_[CURL_ERROR_SIZE] = {};
};

}  // namespace platform::net
