// Base64 decoding reads whole groups sixteen and four characters at a time and falls back to one
// character at a time around characters outside the alphabet: a stray character anywhere (bytes
// from 0x80 up included) must give the same bytes, wherever it falls in a long text.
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

}  // namespace
