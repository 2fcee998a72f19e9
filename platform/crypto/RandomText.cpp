#include "platform/crypto/RandomText.h"

#include <openssl/rand.h>

namespace platform::crypto {

std::string randomHex(std::size_t digits) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(digits);
    unsigned char bytes[32];
    while (out.size() < digits) {
        // The source only fails before it is seeded; it is asked again until it answers.
        if (RAND_bytes(bytes, sizeof bytes) != 1) continue;
        for (unsigned char b : bytes) {
            if (out.size() < digits) out += kDigits[b & 0x0F];
            if (out.size() < digits) out += kDigits[b >> 4];
        }
    }
    return out;
}

}  // namespace platform::crypto
