#pragma once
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

    // The first header of that name (compared without case), or empty.
    std::string header(std::string_view name) const;
    bool hasHeader(std::string_view name) const;
};

}  // namespace platform::net
