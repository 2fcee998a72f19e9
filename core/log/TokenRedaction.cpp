#include "core/log/TokenRedaction.h"

#include <array>
#include <cctype>
#include <string_view>

namespace {

bool endsValue(char c) { return c == '&' || c == '#' || std::isspace(static_cast<unsigned char>(c)); }

// The length of "name=" when the text at `at` starts with a token parameter's name, else 0.
std::size_t tokenNameLength(const std::string& text, std::size_t at) {
    static constexpr std::array<std::string_view, 2> kNames = {"token", "tk"};
    for (auto name : kNames) {
        if (at + name.size() >= text.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(text[at + i])) == name[i];
        if (same && text[at + name.size()] == '=') return name.size() + 1;
    }
    return 0;
}

}  // namespace

std::string removeTokenParameters(const std::string& text) {
    std::string s = text;
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        const std::size_t nameLength = (c == '?' || c == '&') ? tokenNameLength(s, i + 1) : 0;
        if (nameLength == 0) {
            out += c;
            ++i;
            continue;
        }
        std::size_t end = i + 1 + nameLength;
        while (end < s.size() && !endsValue(s[end])) ++end;
        // After a removed first parameter, the next one (if any) starts the query.
        if (c == '?' && end < s.size() && s[end] == '&') s[end] = '?';
        i = end;
    }
    return out;
}
