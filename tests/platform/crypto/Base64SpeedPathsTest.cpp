// Base64 decoding reads whole groups sixteen and four characters at a time and falls back to one
// character at a time around characters outside the alphabet: a stray character anywhere (bytes
// from 0x80 up included) must give the same bytes.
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

TEST(Base64GroupTest, LargeBuffersRoundTrip) {
    for (std::size_t size : {100u * 1024u, 100u * 1024u + 1u, 100u * 1024u + 2u}) {
        const std::string bytes = sampleBytes(size);
        const std::string encoded = Base64::encode(bytes);
        EXPECT_EQ(encoded.size(), (size + 2) / 3 * 4);
        EXPECT_EQ(Base64::decode(encoded), bytes);
    }
}

}  // namespace
