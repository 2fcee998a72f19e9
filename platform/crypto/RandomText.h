#pragma once
// Random values from the system's cryptographic random source, for identifiers and tokens that
// must not be guessed (never derived from the clock).
#include <cstddef>
#include <string>

namespace platform::crypto {

// `digits` lower-case hexadecimal digits.
std::string randomHex(std::size_t digits);

}  // namespace platform::crypto
