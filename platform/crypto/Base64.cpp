#include "platform/crypto/Base64.h"

#include <array>
#include <cstdint>

namespace platform::crypto {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> makeTable() {
    std::array<int8_t, 256> table{};
    for (auto& t : table) t = -1;
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    return table;
}
constexpr auto kTable = makeTable();

inline void writeQuad(char* out, uint32_t n) {
    out[0] = kAlphabet[n >> 18 & 63];
    out[1] = kAlphabet[n >> 12 & 63];
    out[2] = kAlphabet[n >> 6 & 63];
    out[3] = kAlphabet[n & 63];
}

inline void writeTriple(char* out, uint32_t bits) {
    out[0] = static_cast<char>(bits >> 16 & 0xFF);
    out[1] = static_cast<char>(bits >> 8 & 0xFF);
    out[2] = static_cast<char>(bits & 0xFF);
}

}  // namespace

std::string Base64::encode(const std::string& bytes) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    std::string result((size + 2) / 3 * 4, '\0');
    char* out = result.data();
    std::size_t i = 0;
    for (; i + 3 <= size; i += 3, out += 4) {
        writeQuad(out, uint32_t{in[i]} << 16 | uint32_t{in[i + 1]} << 8 | in[i + 2]);
    }
    const std::size_t rest = size - i;
    if (rest == 1) {
        writeQuad(out, uint32_t{in[i]} << 16);
        out[2] = out[3] = '=';
    } else if (rest == 2) {
        writeQuad(out, uint32_t{in[i]} << 16 | uint32_t{in[i + 1]} << 8);
        out[3] = '=';
    }
    return result;
}

std::string Base64::decode(const std::string& text) {
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::string result(size / 4 * 3 + 3, '\0');
    char* out = result.data();
    uint32_t bits = 0;
    int count = 0;
    std::size_t i = 0;
    while (i < size) {
        // Whole groups of four alphabet characters, the usual case, four at a time.
        if (count == 0 && i + 4 <= size) {
            const int8_t a = kTable[in[i]], b = kTable[in[i + 1]], c = kTable[in[i + 2]], d = kTable[in[i + 3]];
            if ((a | b | c | d) >= 0) {
                writeTriple(out, uint32_t(a) << 18 | uint32_t(b) << 12 | uint32_t(c) << 6 | uint32_t(d));
                out += 3;
                i += 4;
                continue;
            }
        }
        // One character at a time around characters outside the alphabet, which are skipped.
        const int8_t v = kTable[in[i++]];
        if (v < 0) continue;
        bits = bits << 6 | static_cast<uint32_t>(v);
        if (++count == 4) {
            writeTriple(out, bits);
            out += 3;
            bits = 0;
            count = 0;
        }
    }
    if (count == 2) {
        *out++ = static_cast<char>(bits >> 4 & 0xFF);
    } else if (count == 3) {
        *out++ = static_cast<char>(bits >> 10 & 0xFF);
        *out++ = static_cast<char>(bits >> 2 & 0xFF);
    }
    result.resize(static_cast<std::size_t>(out - result.data()));
    return result;
}

}  // namespace platform::crypto
