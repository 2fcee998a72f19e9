#include "core/net/BodyEnvelope.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <random>

#include "core/util/URLEscaping.h"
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
    if (envelope.size() < kHeaderSize) return std::nullopt;
    return Aes128Cbc::decrypt(std::string_view(envelope).substr(kHeaderSize), sixteenBytes(key), sixteenBytes(iv));
}

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Two base64 characters (12 bits) as a body value escapes them: "+" and "/" become "%2B" and
// "%2F", the other characters of the alphabet stay. Copied 8 bytes at a time.
struct EscapedPair {
    char text[7];
    std::uint8_t length;
};

constexpr std::array<EscapedPair, 4096> makeEscapedPairs() {
    std::array<EscapedPair, 4096> pairs{};
    for (int bits = 0; bits < 4096; ++bits) {
        EscapedPair& pair = pairs[bits];
        std::uint8_t n = 0;
        for (int sextet : {bits >> 6, bits & 63}) {
            const char c = kBase64Alphabet[sextet];
            if (c == '+' || c == '/') {
                pair.text[n++] = '%';
                pair.text[n++] = '2';
                pair.text[n++] = c == '+' ? 'B' : 'F';
            } else {
                pair.text[n++] = c;
            }
        }
        pair.length = n;
    }
    return pairs;
}
constexpr auto kEscapedPairs = makeEscapedPairs();

// Three bytes as four escaped base64 characters at `out`; returns the characters written. Writes
// up to 2 * sizeof(EscapedPair) bytes at `out`.
inline std::size_t writeEscapedTriple(const unsigned char* in, char* out) {
    const std::uint32_t n = std::uint32_t{in[0]} << 16 | std::uint32_t{in[1]} << 8 | in[2];
    const EscapedPair& high = kEscapedPairs[n >> 12];
    std::memcpy(out, &high, sizeof(EscapedPair));
    const EscapedPair& low = kEscapedPairs[n & 0xFFF];
    std::memcpy(out + high.length, &low, sizeof(EscapedPair));
    return std::size_t{high.length} + low.length;
}

// URLParameterEncodedString(Base64::encode(bytes)) in one pass over the bytes: the body of a
// sealed request, which is mostly base64 text. Written a run at a time into a small buffer and
// appended to the reserved text, so that no large buffer is cleared or copied.
std::string escapedBase64(const std::string& bytes) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t whole = bytes.size() / 3 * 3;
    // The last one or two bytes, with their "=" padding, through the general escapes.
    const std::string tail = URLParameterEncodedString(Base64::encode(bytes.substr(whole)));
    std::string text;
    // Base64 plus its escapes: about one character in 32 (two of the 64 values) adds two, so
    // room for twice that keeps the text from moving as it grows.
    text.reserve(whole / 3 * 4 + whole / 6 + tail.size());
    // A run of up to kRun bytes as escaped text takes at most four times its size, and the last
    // triple's copies write up to 2 * sizeof(EscapedPair) bytes.
    constexpr std::size_t kRun = 1020;
    char run[kRun * 4 + 2 * sizeof(EscapedPair)];
    for (std::size_t at = 0; at < whole;) {
        const std::size_t end = std::min(whole, at + kRun);
        char* out = run;
        std::size_t i = at;
        for (; i < end; i += 3) out += writeEscapedTriple(in + i, out);
        text.append(run, out);
        at = end;
    }
    text += tail;
    return text;
}

bool isUtf8(const std::string& bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Runs of ASCII, eight bytes at a time.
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
        if (i + extra >= bytes.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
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
    envelope.reserve(kHeaderSize + plain.size() + Aes128Cbc::kBlockSize);
    for (int shift = 0; shift < 32; shift += 8) envelope += static_cast<char>(length >> shift & 0xFF);
    if (!Aes128Cbc::encryptAppending(plain, sixteenBytes(key), sixteenBytes(iv), envelope)) return {};
    return escapedBase64(envelope);
}

std::optional<platform::Value> aesDecrypt(const std::string& text, const std::string& key, const std::string& iv) {
    if (text.empty()) return platform::Value("");
    auto plain = open(text, key, iv);
    if (!plain) return std::nullopt;
    platform::Value value = platform::parseJson(*plain);
    if (value.is_discarded()) return platform::Value(nullptr);
    return value;
}

std::optional<std::string> aesDecryptAESKey(const std::string& text, const std::string& key, const std::string& iv) {
    if (text.empty()) return std::nullopt;
    auto plain = open(text, key, iv);
    if (!plain || !isUtf8(*plain)) return std::nullopt;
    return plain;
}
