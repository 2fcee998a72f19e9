#include "core/util/NSStringAdditions.h"

#include "platform/crypto/Digest.h"
#include "platform/foundation/DateFormat.h"

namespace {

// Length in bytes of the white space or line break that starts at `pos`, or 0.
std::size_t spaceAt(const std::string& s, std::size_t pos) {
    auto byte = [&](std::size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
    unsigned char c = byte(pos);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
    if (c == 0xC2 && (byte(pos + 1) == 0x85 || byte(pos + 1) == 0xA0)) return 2;  // NEL, no-break space
    if (c == 0xE1 && byte(pos + 1) == 0x9A && byte(pos + 2) == 0x80) return 3;     // U+1680
    if (c == 0xE2 && byte(pos + 1) == 0x80) {
        unsigned char d = byte(pos + 2);
        if ((d >= 0x80 && d <= 0x8A) || d == 0xA8 || d == 0xA9 || d == 0xAF) return 3;  // U+2000–200A, 2028, 2029, 202F
    }
    if (c == 0xE2 && byte(pos + 1) == 0x81 && byte(pos + 2) == 0x9F) return 3;  // U+205F
    if (c == 0xE3 && byte(pos + 1) == 0x80 && byte(pos + 2) == 0x80) return 3;  // U+3000 ideographic space
    return 0;
}

// Length of the white space or line break that ends just before `end`, or 0.
std::size_t spaceBefore(const std::string& s, std::size_t end) {
    for (std::size_t len = 1; len <= 3 && len <= end; ++len) {
        if (spaceAt(s, end - len) == len) return len;
    }
    return 0;
}

}  // namespace

std::optional<platform::Clock::WallTime> date(const std::string& text) {
    if (text.empty()) return platform::Clock::now();
    return platform::DateFormat::parse(text, "yyyy-MM-dd HH:mm:ss");
}

bool contains(const std::string& text, const std::string& part) {
    return !part.empty() && text.find(part) != std::string::npos;
}

std::string md5(const std::string& text) {
    return platform::crypto::md5Hex(text.substr(0, text.find('\0')));
}

std::string trim(const std::string& text) {
    std::size_t begin = 0;
    while (std::size_t n = spaceAt(text, begin)) begin += n;
    std::size_t end = text.size();
    while (end > begin) {
        std::size_t n = spaceBefore(text, end);
        if (n == 0) break;
        end -= n;
    }
    return text.substr(begin, end - begin);
}
