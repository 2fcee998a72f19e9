#include "platform/crypto/Digest.h"

#include <openssl/evp.h>

namespace platform::crypto {

std::string md5(const std::string& bytes) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), out, &len, EVP_md5(), nullptr) != 1) return {};
    return std::string(reinterpret_cast<char*>(out), len);
}

std::string toHex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

std::string md5Hex(const std::string& bytes) { return toHex(md5(bytes)); }

}  // namespace platform::crypto
