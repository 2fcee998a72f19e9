#pragma once
#include <optional>
#include <string>

namespace apiserver {

// The server's side of the sealed body envelope: 16 random capital letters, the plain length as a
// 32-bit little-endian number, then the AES-128-CBC (PKCS#7) cipher text, all as base64 on one line.
// Requests arrive with that base64 text percent-escaped; replies carry it unescaped in "info".
class SealedEnvelope {
public:
    static constexpr std::size_t kHeaderSize = 20;

    // The 16 key bytes of a key or initialisation vector text: its bytes cut after 16, padded with
    // zero bytes.
    static std::string keyBytes(const std::string& text);
    // The envelope of `plain` as base64 text.
    static std::string seal(const std::string& plain, const std::string& key, const std::string& iv);
    // The plain bytes of an envelope's base64 text. The letters and the length field are not
    // checked. Nothing when it decodes to fewer than 20 bytes or does not decrypt.
    static std::optional<std::string> open(const std::string& base64Text, const std::string& key,
                                           const std::string& iv);
    // The plain bytes of a sealed request body (percent-escaped base64 text).
    static std::optional<std::string> openRequestBody(const std::string& body, const std::string& key,
                                                      const std::string& iv);
};

}  // namespace apiserver
