// Base64 decoding reads whole groups thirty-two and four characters at a time and falls back to one
// character at a time around characters outside the alphabet: a stray character anywhere (bytes
// from 0x80 up included) must give the same bytes, wherever it falls in a long text. Encoding, plain
// and escaped, writes blocks of 24 bytes at a time and the rest one group at a time: every length
// and every mix of escaped characters must give the text of the one-group-at-a-time form.
#include "platform/crypto/Base64.h"

#include <gtest/gtest.h>

using platform::crypto::Base64;

namespace {

std::string sampleBytes(std::size_t size) {
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>((i * 151 + 7) & 0xFF);
    return bytes;
}

TEST(Base64GroupTest, StrayCharactersAtAnyPositionAreSkipped) {
    for (std::size_t size : {1u, 2u, 3u, 29u, 30u, 31u, 100u}) {
        const std::string bytes = sampleBytes(size);
        const std::string encoded = Base64::encode(bytes);
        for (std::size_t at = 0; at <= encoded.size(); ++at) {
            for (const char* stray : {"\n", "\r\n", " ", "*", "===", "\xff", "\x80", "@", "[", "`", "{"}) {
                std::string text = encoded;
                text.insert(at, stray);
                ASSERT_EQ(Base64::decode(text), bytes) << "size " << size << " stray at " << at;
            }
        }
    }
}

TEST(Base64GroupTest, StrayCharactersAroundTheEdgesOfDecodedRunsAreSkipped) {
    // Long texts are decoded a few thousand characters at a time: a group of four split by the
    // edge of a run, or by strays on either side of it, must carry over whole.
    const std::string bytes = sampleBytes(9000);
    const std::string encoded = Base64::encode(bytes);
    for (std::size_t edge : {4096u, 8192u}) {
        for (std::size_t at = edge - 5; at <= edge + 5; ++at) {
            for (const char* stray : {"\n", "\r\n", "*", "\xff"}) {
                std::string text = encoded;
                text.insert(at, stray);
                ASSERT_EQ(Base64::decode(text), bytes) << "stray at " << at;
            }
        }
    }
    std::string wrapped;
    for (std::size_t i = 0; i < encoded.size(); i += 64) wrapped += encoded.substr(i, 64) + "\n";
    EXPECT_EQ(Base64::decode(wrapped), bytes);
}

TEST(Base64GroupTest, LargeBuffersRoundTrip) {
    for (std::size_t size : {100u * 1024u, 100u * 1024u + 1u, 100u * 1024u + 2u}) {
        const std::string bytes = sampleBytes(size);
        const std::string encoded = Base64::encode(bytes);
        EXPECT_EQ(encoded.size(), (size + 2) / 3 * 4);
        EXPECT_EQ(Base64::decode(encoded), bytes);
    }
}

// The escaped text as the general escapes make it from the plain text.
std::string escapedByHand(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '+') out += "%2B";
        else if (c == '/') out += "%2F";
        else if (c == '=') out += "%3D";
        else out += c;
    }
    return out;
}

// Bytes whose base64 text is mostly "+" and "/" (every 6-bit value 62 or 63) where `dense` is set.
std::string bytesWithEscapes(std::size_t size, bool dense) {
    std::string bytes = sampleBytes(size);
    if (dense) {
        for (std::size_t i = 0; i < size; i += 2) bytes[i] = static_cast<char>(0xFB);
    }
    return bytes;
}

TEST(Base64GroupTest, EscapedEncodingMatchesTheGeneralEscapesAtEveryLength) {
    for (bool dense : {false, true}) {
        for (std::size_t size = 0; size <= 200; ++size) {
            const std::string bytes = bytesWithEscapes(size, dense);
            const std::string plain = Base64::encode(bytes);
            ASSERT_EQ(plain.size(), (size + 2) / 3 * 4);
            ASSERT_EQ(Base64::decode(plain), bytes) << size;
            ASSERT_EQ(Base64::encodeEscaped(bytes), escapedByHand(plain)) << "size " << size;
        }
        // Across the edges of the runs the encoder works in, and a sealed body's size.
        for (std::size_t size : {3071u, 3072u, 3073u, 3076u, 6144u, 100u * 1024u + 20u, 100u * 1024u + 37u}) {
            const std::string bytes = bytesWithEscapes(size, dense);
            const std::string plain = Base64::encode(bytes);
            ASSERT_EQ(Base64::decode(plain), bytes) << size;
            ASSERT_EQ(Base64::encodeEscaped(bytes), escapedByHand(plain)) << "size " << size;
        }
    }
    // Every character of the alphabet, each value once in a row of groups.
    std::string all;
    for (int v = 0; v < 64; v += 4) {
        const unsigned n = unsigned(v) << 18 | unsigned(v + 1) << 12 | unsigned(v + 2) << 6 | unsigned(v + 3);
        all += static_cast<char>(n >> 16);
        all += static_cast<char>(n >> 8 & 0xFF);
        all += static_cast<char>(n & 0xFF);
    }
    EXPECT_EQ(Base64::encode(all), "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    EXPECT_EQ(Base64::encodeEscaped(all + all), escapedByHand(Base64::encode(all + all)));
}

}  // namespace
