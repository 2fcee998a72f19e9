#include "platform/net/HttpRequest.h"

#include <algorithm>

namespace platform::net {

bool headerNameEquals(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

HttpRequest::HttpRequest(std::string url, std::string method) : url(std::move(url)), method(std::move(method)) {}

void HttpRequest::setHeader(std::string name, std::string value) {
    std::erase_if(headers, [&](const auto& h) { return headerNameEquals(h.first, name); });
    headers.emplace_back(std::move(name), std::move(value));
}

std::string HttpRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (headerNameEquals(key, name)) return value;
    }
    return {};
}

void HttpRequest::addFormField(std::string name, std::string value) {
    formParts.push_back(HttpFormPart{std::move(name), std::move(value), {}, {}});
}

void HttpRequest::addFormFile(std::string name, std::string fileName, std::string contentType, std::string data) {
    formParts.push_back(HttpFormPart{std::move(name), std::move(data), std::move(fileName), std::move(contentType)});
}

}  // namespace platform::net
