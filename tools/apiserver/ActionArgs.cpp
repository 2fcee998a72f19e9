/*
 * Turns request parameters into checked values. The id, number and paging readers all go through
 * text, which picks the JSON body or the query, and then through parseDecimal. Absent and
 * malformed values look alike after decimal, so page calls text itself to tell them apart.
 */
#include "tools/apiserver/ActionArgs.h"

#include <algorithm>

#include "platform/foundation/DecimalText.h"

namespace apiserver::args {

std::optional<std::string> text(const ApiRequest& request, const std::string& key) {
    const nlohmann::json* source = nullptr;
    // An object body hides the query completely: a key missing from it is not looked up there.
    if (request.body.is_object()) source = &request.body;
    if (source) {
        auto it = source->find(key);
        if (it == source->end() || it->is_null()) return std::nullopt;
        if (it->is_string()) return it->get<std::string>();
        if (it->is_number_integer()) return std::to_string(it->get<long long>());
        return it->dump();
    }
    auto it = request.query.find(key);
    if (it == request.query.end()) return std::nullopt;
    return it->second;
}

std::optional<long long> sessionUser(const ApiRequest& request) {
    auto user = decimal(request, "userid");
    // Zero is refused before the comparison, so a session whose userid is 0 can't match a request
    // for user 0.
    if (!user || *user == 0 || !request.session || request.session->userid != *user) return std::nullopt;
    return user;
}

bool withinUtf16Units(const std::string& text, std::size_t limit) {
    std::size_t units = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) == 0x80) continue;  // continuation byte
        // A lead byte from 0xF0 up starts a four-byte character, a surrogate pair in UTF-16: "é"
        // (C3 A9) adds 1, an emoji (F0 ...) adds 2.
        units += c >= 0xF0 ? 2 : 1;
        if (units > limit) return false;
    }
    return true;
}

std::optional<long long> parseDecimal(const std::string& text) { return platform::decimalValue(text); }

std::optional<long long> decimal(const ApiRequest& request, const std::string& key) {
    auto value = text(request, key);
    return value ? parseDecimal(*value) : std::nullopt;
}

long long number(const ApiRequest& request, const std::string& key, long long fallback) {
    return decimal(request, key).value_or(fallback);
}

std::optional<Page> page(const ApiRequest& request, const PagingRule& rule) {
    Page out;
    out.number = rule.firstNumber;
    out.size = rule.defaultSize;
    if (auto number = text(request, rule.numberKey)) {
        auto value = parseDecimal(*number);
        // Bounding the distance from the first page also bounds the product below.
        if (!value || *value < rule.firstNumber || *value - rule.firstNumber >= kMaxPages) return std::nullopt;
        out.number = *value;
    }
    if (auto size = text(request, rule.sizeKey)) {
        auto value = parseDecimal(*size);
        if (!value || *value < 1) return std::nullopt;
        out.size = std::min(*value, rule.maxSize);
    }
    // With first page 1, page 3 of size 20 starts at index 40. The size is the one already cut to
    // the maximum.
    out.firstIndex = static_cast<std::size_t>(out.number - rule.firstNumber) * static_cast<std::size_t>(out.size);
    return out;
}

std::string host(const ApiRequest& request) {
    std::string host = request.header("host");
    return host.empty() ? "127.0.0.1" : host;
}

}  // namespace apiserver::args
