/*
 * Readers that turn loosely typed values into text fields and 64-bit ids, plus a plain text
 * replacement. The id reader for values hands strings to the one for text, so both follow the same
 * digit rules, and input that doesn't fit gives nothing rather than a rounded or cut-off number.
 */
#include "core/store/ModelText.h"

#include <charconv>
#include <cmath>

#include "core/util/ValuePath.h"

namespace modeltext {

void takeText(const platform::Value& dict, const char* key, std::optional<std::string>& field) {
    auto it = dict.find(key);
    if (it == dict.end()) {
        field.reset();
    } else if (it->is_null()) {
        field = std::string();
    } else {
        field = textOfValue(*it);
    }
}

std::optional<long long> decimalId(const std::string& text) {
    if (text.empty()) return std::nullopt;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (*begin == '-') {
        if (text.size() == 1) return std::nullopt;
    }
    long long value = 0;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // The whole text must be used up: "12a" stops at the "a" and gives nothing, as does a number
    // too large for long long.
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::optional<long long> decimalId(const platform::Value& value) {
    if (value.is_number_integer()) return value.get<long long>();
    if (value.is_number_unsigned()) {
        auto u = value.get<unsigned long long>();
        if (u > static_cast<unsigned long long>(INT64_MAX)) return std::nullopt;
        return static_cast<long long>(u);
    }
    if (value.is_number_float()) {
        double d = value.get<double>();
        // The bound lies just under 2^63 (about 9.223e18), so the cast below can't overflow; 12.0
        // gives 12, 12.5 nothing.
        if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) >= 9.2e18) return std::nullopt;
        return static_cast<long long>(d);
    }
    if (value.is_string()) return decimalId(value.get_ref<const std::string&>());
    return std::nullopt;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    // An empty `from` is found at every position, so the loop would never end.
    if (from.empty()) return text;
    std::size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        // Goes on after the inserted text, so a `to` that contains `from` isn't replaced again:
        // "a" to "aa" turns "aba" into "aabaa".
        pos += to.size();
    }
    return text;
}

}  // namespace modeltext
