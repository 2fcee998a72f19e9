#include "core/util/UIColorHex.h"


#include "core/util/NSStringAdditions.h"

namespace {

// The text as one entry per character: ASCII characters in upper case, every other character as
// a marker that is no hexadecimal digit (only ASCII matters to the reading below).
std::u32string characters(const std::string& text) {
    std::u32string out;
    for (unsigned char c : text) {
        if (c < 0x80) out += static_cast<char32_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        else if ((c & 0xC0) != 0x80) out += U'\uFFFD';
    }
    return out;
}

// Two characters read as hexadecimal up to the first one that is no hexadecimal digit.
int readPair(const std::u32string& text, std::size_t start) {
    int value = 0;
    for (std::size_t i = start; i < start + 2; ++i) {
        char32_t c = text[i];
        int d = (c >= U'0' && c <= U'9') ? static_cast<int>(c - U'0') : (c >= U'A' && c <= U'F') ? static_cast<int>(c - U'A' + 10) : -1;
        if (d < 0) break;
        value = value * 16 + d;
    }
    return value;
}

}  // namespace

platform::Color colorWithHexString(const std::string& color, double alpha) {
    std::u32string text = characters(trim(color));
    if (text.size() < 6) return platform::Color::clear();
    if (text.rfind(U"0X", 0) == 0) text.erase(0, 2);
    if (text.rfind(U"#", 0) == 0) text.erase(0, 1);
    if (text.size() != 6) return platform::Color::clear();
    return platform::Color::rgb(readPair(text, 0), readPair(text, 2), readPair(text, 4), alpha);
}

platform::Color colorWithHexString(const std::string& color) { return colorWithHexString(color, 1.0); }
