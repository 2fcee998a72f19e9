#pragma once
#include <string>

namespace platform::crypto {

// MD5 (RFC 1321) of the bytes, as 16 raw bytes or 32 lower-case hexadecimal digits.
std::string md5(const std::string& bytes);
std::string md5Hex(const std::string& bytes);
// Lower-case hexadecimal text of bytes.
std::string toHex(const std::string& bytes);

}  // namespace platform::crypto
