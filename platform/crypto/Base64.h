#pragma once
// Base64 with the standard alphabet (A-Z, a-z, 0-9, "+", "/") and "=" padding.
#include <string>

namespace platform::crypto {

class Base64 {
public:
    // The bytes as base64 text on one line, without line breaks.
    static std::string encode(const std::string& bytes);
    // The same text as a form value carries it: "+", "/" and "=" written as %2B, %2F and %3D.
    static std::string encodeEscaped(const std::string& bytes);
    // The bytes of a base64 text. Characters outside the alphabet (line breaks, spaces, "=") are
    // skipped; a trailing group of one character, which holds no whole byte, is dropped.
    static std::string decode(const std::string& text);
};

}  // namespace platform::crypto
