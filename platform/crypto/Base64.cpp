#include "platform/crypto/Base64.h"

#include <algorithm>
#include <array>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define COMIC_BASE64_SSSE3 1
#endif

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

// The value of a character already moved to its place in a group of four (18, 12, 6 or 0 bits
// up), so that a whole group is four look-ups and three ORs; characters outside the alphabet give
// kOutside, which no OR of values in place can reach (bit 24 and above).
constexpr uint32_t kOutside = 0xFF000000u;

constexpr std::array<uint32_t, 256> makePlacedTable(int shift) {
    std::array<uint32_t, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[static_cast<std::size_t>(c)] = kTable[static_cast<std::size_t>(c)] < 0
                                                 ? kOutside
                                                 : static_cast<uint32_t>(kTable[static_cast<std::size_t>(c)]) << shift;
    return table;
}
constexpr auto kPlaced0 = makePlacedTable(18);
constexpr auto kPlaced1 = makePlacedTable(12);
constexpr auto kPlaced2 = makePlacedTable(6);
constexpr auto kPlaced3 = makePlacedTable(0);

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

#ifdef COMIC_BASE64_SSSE3
// Sixteen characters into twelve bytes with SSSE3 while every one of them is in the alphabet:
// each character's value is its code plus the offset of its range (A-Z, a-z, 0-9, "+", "/"),
// found by comparisons; pairs of values are then joined (multiply-adds) and the bytes put in
// order (a shuffle). Writes 16 bytes at `out` for every 12 it keeps, so `out` needs 4 bytes of
// room past the decoded bytes. Returns the characters read (a multiple of 16); stops before the
// first block holding a character outside the alphabet.
__attribute__((target("ssse3"))) std::size_t decodeBlocks(const unsigned char* in, std::size_t size, char*& out) {
    const auto within = [](__m128i c, char low, char high) {
        return _mm_and_si128(_mm_cmpgt_epi8(c, _mm_set1_epi8(static_cast<char>(low - 1))),
                             _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(high + 1)), c));
    };
    const __m128i joinPairs = _mm_set1_epi32(0x01400140);
    const __m128i joinQuads = _mm_set1_epi32(0x00011000);
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    std::size_t i = 0;
    for (; i + 16 <= size; i += 16) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        // Bytes from 0x80 up compare as negative numbers: in no range.
        const __m128i upper = within(c, 'A', 'Z');
        const __m128i lower = within(c, 'a', 'z');
        const __m128i digit = within(c, '0', '9');
        const __m128i plus = _mm_cmpeq_epi8(c, _mm_set1_epi8('+'));
        const __m128i slash = _mm_cmpeq_epi8(c, _mm_set1_epi8('/'));
        const __m128i valid = _mm_or_si128(_mm_or_si128(upper, lower), _mm_or_si128(_mm_or_si128(digit, plus), slash));
        if (_mm_movemask_epi8(valid) != 0xFFFF) break;
        __m128i offset = _mm_and_si128(upper, _mm_set1_epi8(-'A'));
        offset = _mm_or_si128(offset, _mm_and_si128(lower, _mm_set1_epi8(26 - 'a')));
        offset = _mm_or_si128(offset, _mm_and_si128(digit, _mm_set1_epi8(52 - '0')));
        offset = _mm_or_si128(offset, _mm_and_si128(plus, _mm_set1_epi8(62 - '+')));
        offset = _mm_or_si128(offset, _mm_and_si128(slash, _mm_set1_epi8(63 - '/')));
        const __m128i values = _mm_add_epi8(c, offset);
        const __m128i pairs = _mm_maddubs_epi16(values, joinPairs);  // a << 6 | b in 16 bits
        const __m128i quads = _mm_madd_epi16(pairs, joinQuads);      // ab << 12 | cd in 32 bits
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(quads, order));
        out += 12;
    }
    return i;
}

bool hasSsse3() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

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
    std::string result;
    result.reserve(size / 4 * 3 + 3);
    // Decoded a run of characters at a time into a small buffer and appended, so that no large
    // buffer is cleared first: room for a run's bytes and the 4 bytes past the end a block writes.
    constexpr std::size_t kRun = 4096;
    char run[kRun / 4 * 3 + 3 + 4];
    uint32_t bits = 0;
    int count = 0;
    std::size_t i = 0;
#ifdef COMIC_BASE64_SSSE3
    const bool blocks = hasSsse3();
#endif
    while (i < size) {
        const std::size_t end = std::min(size, i + kRun);
        char* out = run;
        while (i < end) {
            // Whole groups of four alphabet characters, the usual case: sixteen at a time where
            // the processor can, then four at a time.
            if (count == 0) {
#ifdef COMIC_BASE64_SSSE3
                if (blocks) i += decodeBlocks(in + i, end - i, out);
#endif
                while (i + 4 <= end) {
                    const uint32_t group =
                        kPlaced0[in[i]] | kPlaced1[in[i + 1]] | kPlaced2[in[i + 2]] | kPlaced3[in[i + 3]];
                    if (group & kOutside) break;
                    writeTriple(out, group);
                    out += 3;
                    i += 4;
                }
                if (i >= end) break;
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
        result.append(run, out);
    }
    if (count == 2) {
        result += static_cast<char>(bits >> 4 & 0xFF);
    } else if (count == 3) {
        result += static_cast<char>(bits >> 10 & 0xFF);
        result += static_cast<char>(bits >> 2 & 0xFF);
    }
    return result;
}

}  // namespace platform::crypto
