#pragma once
// AES-128 in CBC mode with PKCS#7 padding.
#include <optional>
#include <string>
#include <string_view>

namespace platform::crypto {

class Aes128Cbc {
public:
    static constexpr std::size_t kKeySize = 16;
    static constexpr std::size_t kBlockSize = 16;

    // The cipher text: the plain length rounded up to the next multiple of 16 (a full block of
    // padding when it already is one). Nothing when the key or IV is not exactly 16 bytes.
    static std::optional<std::string> encrypt(std::string_view plain, const std::string& key, const std::string& iv);
    // The same cipher text appended to `out` (which keeps its bytes before it); false, with `out`
    // unchanged, where encrypt gives nothing.
    static bool encryptAppending(std::string_view plain, const std::string& key, const std::string& iv,
                                 std::string& out);
    // The plain bytes. Nothing when the key or IV is not 16 bytes, the cipher text is empty or not
    // a multiple of 16 bytes, or the padding is wrong.
    static std::optional<std::string> decrypt(std::string_view cipher, const std::string& key, const std::string& iv);
};

}  // namespace platform::crypto
