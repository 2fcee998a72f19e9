/*
 * Fills a request's header list and form parts, and judges whether a header field can go out.
 * Setting and looking up headers share one comparison that ignores case, so a list filled through
 * setHeader holds a name once, however it was written. Setting doesn't judge the field:
 * headerFieldProblem is a separate call that reports the first problem it meets.
 */
#include "platform/net/HttpRequest.h"

#include <algorithm>
#include <string>

namespace platform::net {

bool headerNameEquals(std::string_view a, std::string_view b) {
    // Only A to Z are folded, so the locale plays no part and bytes above 127 must match exactly.
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    // Sizes are compared first, as this form of std::equal would read past the end of a shorter b.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

std::string headerFieldProblem(std::string_view name, std::string_view value) {
    // RFC 9110 token characters.
    auto tokenChar = [](unsigned char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
    };
    if (name.find_first_of("\r\n") != std::string_view::npos) return "a header name holds a line break";
    if (name.empty() || !std::all_of(name.begin(), name.end(), [&](char c) { return tokenChar(static_cast<unsigned char>(c)); })) {
        return "a header name is not a token";
    }
    const std::string named = "the value of the header " + std::string(name);
    if (value.find_first_of("\r\n") != std::string_view::npos) return named + " holds a line break";
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed and be
        // refused as below 0x20.
        if ((byte < 0x20 && byte != '\t') || byte == 0x7f) return named + " holds a control byte";
    }
    if (value.size() > kMaxHeaderValueBytes) return named + " is longer than " + std::to_string(kMaxHeaderValueBytes) + " bytes";
    return {};
}

HttpRequest::HttpRequest(std::string url, std::string method) : url(std::move(url)), method(std::move(method)) {}

void HttpRequest::setHeader(std::string name, std::string value) {
    // A replaced header loses its place: setting A, B and then a leaves B, a.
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
