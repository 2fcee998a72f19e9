#include "core/util/URLEscaping.h"

#include <cctype>
#include <cstring>

namespace {

void appendEscaped(std::string& out, unsigned char c) {
    static const char* digits = "0123456789ABCDEF";
    out += '%';
    out += digits[c >> 4];
    out += digits[c & 15];
}

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_';
}

std::string escapeAllButUnreserved(const std::string& text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        if (isUnreserved(c))
            out += static_cast<char>(c);
        else
            appendEscaped(out, c);
    }
    return out;
}

bool isHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

std::string URLParameterEncodedString(const std::string& text) {
    std::string withBackslashes;
    withBackslashes.reserve(text.size());
    for (char c : text) {
        if (c == '\\') withBackslashes += '\\';
        withBackslashes += c;
    }
    std::string quoted;
    quoted.reserve(withBackslashes.size());
    for (char c : withBackslashes) {
        if (c == '"') quoted += '\\';
        quoted += c;
    }
    return escapeAllButUnreserved(quoted);
}

std::string URLQueryValueEncodedString(const std::string& text) { return escapeAllButUnreserved(text); }

std::string URLWholeEncodedString(const std::string& text) {
    static const char* escaped = "`#%^{}[]|\"<> ";
    std::string out;
    out.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c == '%' && i + 2 < text.size() && isHexDigit(text[i + 1]) && isHexDigit(text[i + 2])) {
            out += '%';
        } else if (c >= 0x80 || (c != 0 && std::strchr(escaped, c) != nullptr)) {
            appendEscaped(out, c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}
