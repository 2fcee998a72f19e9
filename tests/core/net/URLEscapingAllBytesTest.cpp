// Every byte value through the escapes, against their definitions written out step by step.
#include "core/util/URLEscaping.h"

#include <gtest/gtest.h>

namespace {

bool unreserved(unsigned char c) {
    // The tilde is left out, although RFC 3986 counts it as unreserved, so the expected text has
    // %7E for it.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_';
}

std::string percent(unsigned char c) {
    // Upper-case digits, high half first: 0xE4 gives %E4. Taking the byte as unsigned keeps both
    // indexes within 0 to 15.
    static const char* digits = "0123456789ABCDEF";
    return std::string{'%', digits[c >> 4], digits[c & 15]};
}

TEST(URLEscapingAllBytesTest, EveryByteValueEscapesAsDefined) {
    std::string all;
    // The text starts with a zero byte, so an escape that stops at the end of a C string would
    // lose everything.
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    std::string query, parameter, whole;
    for (unsigned char c : all) {
        const std::string escaped = unreserved(c) ? std::string(1, static_cast<char>(c)) : percent(c);
        query += escaped;
        parameter += (c == '\\' || c == '"' ? percent('\\') : "") + escaped;
        // In this text "%" is followed by "&", which is no hexadecimal digit, so even the whole
        // escape must turn it into %25.
        const bool wholeEscapes = c >= 0x80 || std::string("`#%^{}[]|\"<> ").find(static_cast<char>(c)) != std::string::npos;
        whole += wholeEscapes ? percent(c) : std::string(1, static_cast<char>(c));
    }
    EXPECT_EQ(URLQueryValueEncodedString(all), query);
    EXPECT_EQ(URLParameterEncodedString(all), parameter);
    EXPECT_EQ(URLWholeEncodedString(all), whole);
    // Repeated, so that the output length is counted right over long texts.
    EXPECT_EQ(URLParameterEncodedString(all + all + all), parameter + parameter + parameter);
}

TEST(URLEscapingAllBytesTest, WholeEscapeKeepsExistingEscapesOnlyWhenComplete) {
    // In "%%41" the first percent is followed by "%4", so it alone becomes %25 and the second one
    // starts a complete escape.
    const std::pair<std::string, std::string> cases[] = {
        {"%41", "%41"}, {"%4", "%254"}, {"%", "%25"}, {"a%zz", "a%25zz"}, {"%4g%41", "%254g%41"}, {"%%41", "%25%41"},
    };
    for (const auto& [text, escaped] : cases) EXPECT_EQ(URLWholeEncodedString(text), escaped) << text;
}

}  // namespace
