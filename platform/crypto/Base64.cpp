#include "platform/crypto/Base64.h"

#include <algorithm>
#include <array>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define COMIC_BASE64_AVX2 1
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

#ifdef COMIC_BASE64_AVX2
// Thirty-two characters into twenty-four bytes with AVX2 while every one of them is in the alphabet:
// each character's high and low halves look up bit sets whose overlap marks a character outside
// the alphabet; the high half (and "/" apart) then gives the offset from code to value. Pairs of
// values are joined by multiply-adds and the bytes put in order by a shuffle in each half and a
// move of the halves together. Writes 32 bytes at `out` for every 24 it keeps, so `out` needs 8
// bytes of room past the decoded bytes. Returns the characters read (a multiple of 32); stops
// before the first block holding a character outside the alphabet.
__attribute__((target("avx2"))) std::size_t decodeBlocks(const unsigned char* in, std::size_t size, char*& out) {
    const __m256i lowBits = _mm256_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A,
                                             0x1B, 0x1B, 0x1B, 0x1A, 0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                                             0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
    const __m256i highBits = _mm256_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10,
                                              0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08,
                                              0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
    const __m256i offsets = _mm256_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 19, 4, -65,
                                             -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i slash = _mm256_set1_epi8(0x2F);
    const __m256i joinPairs = _mm256_set1_epi32(0x01400140);
    const __m256i joinQuads = _mm256_set1_epi32(0x00011000);
    const __m256i order = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2, 1, 0, 6, 5, 4, 10,
                                           9, 8, 14, 13, 12, -1, -1, -1, -1);
    const __m256i halves = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, -1, -1);
    std::size_t i = 0;
    for (; i + 32 <= size; i += 32) {
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        const __m256i high = _mm256_and_si256(_mm256_srli_epi32(c, 4), slash);
        const __m256i low = _mm256_and_si256(c, slash);
        if (!_mm256_testz_si256(_mm256_shuffle_epi8(lowBits, low), _mm256_shuffle_epi8(highBits, high))) break;
        const __m256i values = _mm256_add_epi8(
            c, _mm256_shuffle_epi8(offsets, _mm256_add_epi8(_mm256_cmpeq_epi8(c, slash), high)));
        const __m256i pairs = _mm256_maddubs_epi16(values, joinPairs);  // a << 6 | b in 16 bits
        const __m256i quads = _mm256_madd_epi16(pairs, joinQuads);      // ab << 12 | cd in 32 bits
        const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(quads, order), halves);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), bytes);
        out += 24;
    }
    return i;
}

// Twenty-four bytes (of the 28 from `in` on) as thirty-two base64 characters with AVX2: each
// twelve bytes in one half, each three spread over four 6-bit values by shifts done as
// multiplications, and each value's character found as the value plus the offset of its range.
__attribute__((target("avx2"))) inline __m256i encodeBlock(const unsigned char* in) {
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 12));
    __m256i v = _mm256_inserti128_si256(_mm256_castsi128_si256(first), second, 1);
    v = _mm256_shuffle_epi8(v, _mm256_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10, 1, 0, 2, 1, 4, 3, 5,
                                                4, 7, 6, 8, 7, 10, 9, 11, 10));
    const __m256i ac = _mm256_mulhi_epu16(_mm256_and_si256(v, _mm256_set1_epi32(0x0FC0FC00)),
                                          _mm256_set1_epi32(0x04000040));
    const __m256i bd = _mm256_mullo_epi16(_mm256_and_si256(v, _mm256_set1_epi32(0x003F03F0)),
                                          _mm256_set1_epi32(0x01000010));
    const __m256i values = _mm256_or_si256(ac, bd);
    // The range of each value as an index: 0 for a-z, 1 to 10 for 0-9, 11 for "+", 12 for "/",
    // 13 for A-Z.
    __m256i range = _mm256_subs_epu8(values, _mm256_set1_epi8(51));
    range = _mm256_or_si256(range, _mm256_and_si256(_mm256_cmpgt_epi8(_mm256_set1_epi8(26), values),
                                                    _mm256_set1_epi8(13)));
    const __m256i offsets =
        _mm256_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                         '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0, 'a' - 26, '0' - 52, '0' - 52, '0' - 52,
                         '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A',
                         0, 0);
    return _mm256_add_epi8(values, _mm256_shuffle_epi8(offsets, range));
}

// Whole blocks of 24 bytes as base64 text while 28 bytes can be read; writes 32 characters for
// each. Returns the bytes read (a multiple of 24).
__attribute__((target("avx2"))) std::size_t encodeBlocks(const unsigned char* in, std::size_t size, char* out) {
    std::size_t i = 0;
    for (; i + 28 <= size; i += 24, out += 32) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), encodeBlock(in + i));
    }
    return i;
}

// Copies base64 text with "+" and "/" escaped, 32 characters at a time: a stretch without either
// (about a third of them) is stored as it is; in the others the characters between escapes are
// moved in runs. `size` is a multiple of 32; writes up to 32 bytes past the text it keeps at `out`.
__attribute__((target("avx2"))) char* escapeBlocks(const char* text, std::size_t size, char* out) {
    const __m256i plus = _mm256_set1_epi8('+');
    const __m256i slash = _mm256_set1_epi8('/');
    for (std::size_t i = 0; i < size; i += 32) {
        const char* chars = text + i;
        const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(chars));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), block);
        auto escapes = static_cast<std::uint32_t>(_mm256_movemask_epi8(
            _mm256_or_si256(_mm256_cmpeq_epi8(block, plus), _mm256_cmpeq_epi8(block, slash))));
        if (escapes == 0) {
            out += 32;
            continue;
        }
        auto from = static_cast<unsigned>(__builtin_ctz(escapes));
        out += from;
        while (escapes) {
            const auto at = static_cast<unsigned>(__builtin_ctz(escapes));
            escapes &= escapes - 1;
            // Up to 32 characters from `from`: the text goes on past the block (or the caller's
            // buffer has room), and what lies beyond `at` is written over next.
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(chars + from)));
            out += at - from;
            out[0] = '%';
            out[1] = '2';
            out[2] = chars[at] == '+' ? 'B' : 'F';
            out += 3;
            from = at + 1;
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(chars + from)));
        out += 32 - from;
    }
    return out;
}

bool hasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

// One base64 character as a form value carries it: "+", "/" and "=" escaped.
inline char* writeEscaped(char* out, char c) {
    if (c == '+' || c == '/' || c == '=') {
        out[0] = '%';
        out[1] = c == '=' ? '3' : '2';
        out[2] = c == '+' ? 'B' : c == '/' ? 'F' : 'D';
        return out + 3;
    }
    *out = c;
    return out + 1;
}

}  // namespace

std::string Base64::encode(const std::string& bytes) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    std::string result((size + 2) / 3 * 4, '\0');
    char* out = result.data();
    std::size_t i = 0;
#ifdef COMIC_BASE64_AVX2
    if (hasAvx2()) {
        i = encodeBlocks(in, size, out);
        out += i / 24 * 32;
    }
#endif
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

std::string Base64::encodeEscaped(const std::string& bytes) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    std::string text;
    // Base64 plus its escapes: about one character in 32 (two of the 64 values) adds two, so room
    // for twice that keeps the text from moving as it grows.
    text.reserve((size + 2) / 3 * 4 + size / 6 + 6);
    // A run of bytes at a time: encoded into one small buffer, escaped into another and appended,
    // so that no large buffer is cleared or copied twice. The escaped text of a run takes at most
    // three times its base64 text; the blocks read and write up to 32 bytes past it.
    constexpr std::size_t kRun = 3072;
    char plain[kRun / 3 * 4 + 32] = {};
    char escaped[kRun / 3 * 4 * 3 + 32];
    const std::size_t whole = size / 3 * 3;
    for (std::size_t i = 0; i < whole;) {
        const std::size_t end = std::min(whole, i + kRun);
        std::size_t blocks = 0;  // characters the blocks wrote
#ifdef COMIC_BASE64_AVX2
        // The blocks read 4 bytes past the 24 they use: those may lie past the run.
        if (hasAvx2()) {
            const std::size_t read = encodeBlocks(in + i, std::min(end + 4, size) - i, plain);
            i += read;
            blocks = read / 24 * 32;
        }
#endif
        char* p = plain + blocks;
        for (; i < end; i += 3, p += 4) writeQuad(p, uint32_t{in[i]} << 16 | uint32_t{in[i + 1]} << 8 | in[i + 2]);
        char* out = escaped;
#ifdef COMIC_BASE64_AVX2
        if (blocks) out = escapeBlocks(plain, blocks, out);
#endif
        for (const char* c = plain + blocks; c < p; ++c) out = writeEscaped(out, *c);
        text.append(escaped, out);
    }
    // The last one or two bytes, with their "=" padding.
    char* out = escaped;
    for (char c : encode(bytes.substr(whole))) out = writeEscaped(out, c);
    text.append(escaped, out);
    return text;
}

std::string Base64::decode(const std::string& text) {
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::string result;
    result.reserve(size / 4 * 3 + 3);
    // Decoded a run of characters at a time into a small buffer and appended, so that no large
    // buffer is cleared first: room for a run's bytes and the 8 bytes past the end a block writes.
    constexpr std::size_t kRun = 4096;
    char run[kRun / 4 * 3 + 3 + 8];
    uint32_t bits = 0;
    int count = 0;
    std::size_t i = 0;
#ifdef COMIC_BASE64_AVX2
    const bool blocks = hasAvx2();
#endif
    while (i < size) {
        const std::size_t end = std::min(size, i + kRun);
        char* out = run;
        while (i < end) {
            // Whole groups of four alphabet characters, the usual case: thirty-two at a time where
            // the processor can, then four at a time.
            if (count == 0) {
#ifdef COMIC_BASE64_AVX2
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
