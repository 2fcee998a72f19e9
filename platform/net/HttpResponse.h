#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::net {

// What came back: the final response's status, its headers in arrival order, its body and the
// address it came from (after redirects).
struct HttpResponse {
    long status = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string url;
    // The CRC-32 of `body`, when the request asked for it (HttpRequest::takesBodyCrc32).
    std::optional<std::uint32_t> bodyCrc32;

    // The first header of that name (compared without case), or empty.
    std::string header(std::string_view name) const;
    bool hasHeader(std::string_view name) const;
};

}  // namespace platform::net
