/*
 * Upper-cases the platform digest's hex text.
 */
#include "core/net/MD5String.h"

#include <cctype>

#include "platform/crypto/Digest.h"

std::string MD5String(const std::string& text) {
    std::string hex = platform::crypto::md5Hex(text);
    // The unsigned cast keeps toupper's argument within its defined range.
    for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return hex;
}
