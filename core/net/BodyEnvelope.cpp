/*
 * Seals request bodies and opens replies through one byte layout, a 20-byte clear header followed
 * by cipher text. Sealing builds header and cipher text in a single buffer, then encodes it; both
 * opening functions share `open` and differ in how they read the plain bytes, one as JSON, the
 * other as UTF-8 text. Both directions pass key and IV through `sixteenBytes`, so equal texts give
 * equal cipher parameters.
 */
#include "core/net/BodyEnvelope.h"

#include <cstdint>
#include <cstring>
#include <random>

#include "platform/crypto/Aes128Cbc.h"
#include "platform/crypto/Base64.h"
#include "platform/foundation/JsonParse.h"
#include "platform/foundation/Value.h"

using platform::crypto::Aes128Cbc;
using platform::crypto::Base64;

namespace {

constexpr std::size_t kLetterCount = 16;
constexpr std::size_t kHeaderSize = kLetterCount + 4;

// UTF-8 bytes cut after 16, padded with zero bytes.
std::string sixteenBytes(const std::string& text) {
    // The cut counts bytes, not characters: a 20-byte text loses its last 4, a 5-byte text gains
    // 11 zeros.
    std::string bytes = text.substr(0, Aes128Cbc::kKeySize);
    bytes.resize(Aes128Cbc::kKeySize, '\0');
    return bytes;
}

std::string randomCapitals() {
    thread_local std::mt19937 engine{std::random_device{}()};
    std::uniform_int_distribution<int> letter(0, 25);
    std::string letters;
    for (std::size_t i = 0; i < kLetterCount; ++i) letters += static_cast<char>('A' + letter(engine));
    return letters;
}

std::optional<std::string> open(const std::string& text, const std::string& key, const std::string& iv) {
    std::string envelope = Base64::decode(text);
    // Guards the `substr` below, which throws when its start lies past the end; exactly 20 bytes
    // pass on as empty cipher text.
    if (envelope.size() < kHeaderSize) return std::nullopt;
    return Aes128Cbc::decrypt(std::string_view(envelope).substr(kHeaderSize), sixteenBytes(key), sixteenBytes(iv));
}

bool isUtf8(const std::string& bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Runs of ASCII, thirty-two bytes at a time, then eight.
        std::uint64_t words[4];
        // A byte outside ASCII has its top bit set, so one mask over the OR of four words tests 32
        // bytes. `memcpy` permits reading at unaligned positions.
        while (i + 32 <= bytes.size() && (std::memcpy(words, bytes.data() + i, 32),
                                          ((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080ull) == 0)) {
            i += 32;
        }
        std::uint64_t word;
        while (i + 8 <= bytes.size() && (std::memcpy(&word, bytes.data() + i, 8), (word & 0x8080808080808080ull) == 0)) {
            i += 8;
        }
        if (i >= bytes.size()) break;
        auto c = static_cast<unsigned char>(bytes[i]);
        std::size_t extra;
        uint32_t code;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            // C0 and C1 are left out above because they could only begin overlong two-byte forms,
            // so the later range check needs no case for them.
            extra = 1;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        // The last continuation byte sits at `i + extra`, so a sequence cut off by the end of the
        // text fails before it is read.
        if (i + extra >= bytes.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            code = code << 6 | (next & 0x3F);
        }
        // Overlong forms, surrogates and values beyond U+10FFFF.
        if ((extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

}  // namespace

std::string aesEncrypt(const std::string& plain, const std::string& key, const std::string& iv) {
    const auto length = static_cast<uint32_t>(plain.size());
    std::string envelope = randomCapitals();
    // Padding adds 1 to 16 bytes, so one spare block covers the largest envelope.
    envelope.reserve(kHeaderSize + plain.size() + Aes128Cbc::kBlockSize);
    // Lowest byte first: a length of 300 (0x12C) is written as 2C 01 00 00.
    for (int shift = 0; shift < 32; shift += 8) envelope += static_cast<char>(length >> shift & 0xFF);
    // An empty result signals failed encryption; a sealed envelope is never empty, even for empty
    // plain bytes, because of its header.
    if (!Aes128Cbc::encryptAppending(plain, sixteenBytes(key), sixteenBytes(iv), envelope)) return {};
    return Base64::encodeEscaped(envelope);
}

std::optional<platform::Value> aesDecrypt(const std::string& text, const std::string& key, const std::string& iv) {
    if (text.empty()) return platform::Value("");
    auto plain = open(text, key, iv);
    if (!plain) return std::nullopt;
    platform::Value value = platform::parseJson(*plain);
    // A reply that is the JSON literal null gives the same result, so callers can't tell the two
    // apart.
    if (value.is_discarded()) return platform::Value(nullptr);
    return value;
}

std::optional<std::string> aesDecryptAESKey(const std::string& text, const std::string& key, const std::string& iv) {
    if (text.empty()) return std::nullopt;
    auto plain = open(text, key, iv);
    if (!plain || !isUtf8(*plain)) return std::nullopt;
    return plain;
}
