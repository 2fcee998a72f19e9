/*
 * Packs plain bytes into the base64 envelope and unpacks them again. A 20-byte header, of letters
 * and plain length, goes ahead of the cipher text on sealing and is cut off unread on opening.
 * Both directions derive the key and the initialisation vector the same way, so equal texts on
 * both sides are enough for a round trip.
 */
#include "tools/apiserver/SealedEnvelope.h"

#include <cstdint>
#include <random>

#include "platform/crypto/Aes128Cbc.h"
#include "platform/crypto/Base64.h"
#include "tools/apiserver/PercentCoding.h"

namespace apiserver {
namespace {

using platform::crypto::Aes128Cbc;
using platform::crypto::Base64;

std::string randomLetters(std::size_t count) {
    // One generator per thread, so sealing on several threads needs no lock.
    thread_local std::mt19937 engine{std::random_device{}()};
    std::uniform_int_distribution<int> letter('A', 'Z');
    std::string out(count, 'A');
    for (char& c : out) c = static_cast<char>(letter(engine));
    return out;
}

}  // namespace

std::string SealedEnvelope::keyBytes(const std::string& text) {
    std::string bytes = text.substr(0, Aes128Cbc::kKeySize);
    bytes.resize(Aes128Cbc::kKeySize, '\0');
    return bytes;
}

std::string SealedEnvelope::seal(const std::string& plain, const std::string& key, const std::string& iv) {
    auto cipher = Aes128Cbc::encrypt(plain, keyBytes(key), keyBytes(iv));
    std::string envelope = randomLetters(16);
    const auto length = static_cast<std::uint32_t>(plain.size());
    // Lowest byte first: a length of 300 (0x12C) is written as 2C 01 00 00.
    for (int shift = 0; shift < 32; shift += 8) envelope.push_back(static_cast<char>((length >> shift) & 0xFF));
    envelope += cipher.value_or(std::string{});
    return Base64::encode(envelope);
}

std::optional<std::string> SealedEnvelope::open(const std::string& base64Text, const std::string& key,
                                                const std::string& iv) {
    std::string envelope = Base64::decode(base64Text);
    // A header with no cipher text after it, exactly 20 bytes, gives nothing too.
    if (envelope.size() <= kHeaderSize) return std::nullopt;
    return Aes128Cbc::decrypt(envelope.substr(kHeaderSize), keyBytes(key), keyBytes(iv));
}

std::optional<std::string> SealedEnvelope::openRequestBody(const std::string& body, const std::string& key,
                                                           const std::string& iv) {
    return open(percentDecode(body), key, iv);
}

}  // namespace apiserver
