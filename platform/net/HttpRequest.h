#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::net {

struct HttpResponse;

// One part of a multipart/form-data body: a text field, or a file when it has a file name.
struct HttpFormPart {
    std::string name;
    std::string data;
    std::string fileName;     // empty for a plain field
    std::string contentType;  // empty: none for a field, "application/octet-stream" for a file
};

// What to send: method, address, headers and either a raw body or multipart form parts, with the
// request's time-out and the cap on the response body's size.
struct HttpRequest {
    static constexpr std::size_t kDefaultMaxResponseBytes = 64u * 1024u * 1024u;

    std::string url;
    std::string method = "GET";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;                    // sent as it is (POST and other methods that carry one)
    std::vector<HttpFormPart> formParts; // not empty: the body is multipart/form-data of these
    double timeoutSeconds = 60.0;        // the whole transfer; 0 or less: none
    std::size_t maxResponseBytes = kDefaultMaxResponseBytes;  // 0: no cap
    bool followRedirects = true;
    // The transfer takes the CRC-32 of the body piece by piece as it arrives, while each piece is
    // fresh in memory (HttpResponse::bodyCrc32), instead of the receiver reading the body again.
    bool takesBodyCrc32 = false;
    // Download progress, on the main loop after each piece of the body: the bytes received so far
    // and those the reply announced (-1 when it announced none). Not called once cancelled.
    std::function<void(std::uint64_t received, std::int64_t expected)> onProgress;
    // When set, the body goes here piece by piece as it arrives, on the transfer thread, instead of
    // into the response: `head` holds the status and headers of the final reply. Returning false
    // ends the transfer with a failure. The size cap counts the bytes handed over.
    std::function<bool(const HttpResponse& head, std::string_view data)> onBody;         // only to http and https addresses, at most 10

    HttpRequest() = default;
    explicit HttpRequest(std::string url, std::string method = "GET");

    // Sets a header, replacing one of the same name (names compare without case).
    void setHeader(std::string name, std::string value);
    // The value of a header, or empty.
    std::string header(std::string_view name) const;
    void addFormField(std::string name, std::string value);
    void addFormFile(std::string name, std::string fileName, std::string contentType, std::string data);
};

// Header names compare without regard to ASCII case.
bool headerNameEquals(std::string_view a, std::string_view b);

// The longest header value a request carries.
constexpr std::size_t kMaxHeaderValueBytes = 8192;
// Why a header can't go into a request as it is, empty when it can: a name that is not a token, or
// a value holding a line break (it would end the header and start one of the sender's choosing), a
// NUL or another control byte (tab aside), or longer than kMaxHeaderValueBytes. Every request is
// checked before it goes out; what is kept on disk and later sent is checked with it when read.
std::string headerFieldProblem(std::string_view name, std::string_view value);

}  // namespace platform::net
