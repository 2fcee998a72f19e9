#include "platform/crypto/Base64.h"

#include <gtest/gtest.h>

#include "tests/platform/crypto/OpenSslTool.h"

using platform::crypto::Base64;

namespace {

TEST(Base64Test, EncodesAndDecodesTheStandardVectors) {
    // RFC 4648, section 10.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(Base64::encode(plain), encoded);
        EXPECT_EQ(Base64::decode(encoded), plain);
    }
}

TEST(Base64Test, MatchesOpensslOnOneLineAndReadsItsWrappedForm) {
    cryptotest::OpenSslTool tool;
    std::string bytes;
    for (int i = 0; i < 200; ++i) bytes += static_cast<char>((i * 37 + 11) & 0xFF);
    tool.write("bytes.bin", bytes);
    std::string oneLine = tool.output("base64 -A -in bytes.bin");
    std::string wrapped = tool.output("base64 -in bytes.bin");  // lines of 64 characters
    ASSERT_FALSE(oneLine.empty());
    ASSERT_NE(wrapped.find('\n'), std::string::npos);

    std::string encoded = Base64::encode(bytes);
    EXPECT_EQ(encoded, oneLine);
    EXPECT_EQ(encoded.find('\n'), std::string::npos);
    EXPECT_EQ(Base64::decode(wrapped), bytes);
}

TEST(Base64Test, DecodeSkipsCharactersOutsideTheAlphabet) {
    EXPECT_EQ(Base64::decode("Zm9v\nYmFy"), "foobar");
    EXPECT_EQ(Base64::decode("Zm9v\r\nYmFy\r\n"), "foobar");
    EXPECT_EQ(Base64::decode("  Zm 9v Ym\tFy  "), "foobar");
    EXPECT_EQ(Base64::decode("Zm9v%YmE*="), "fooba");
    EXPECT_EQ(Base64::decode("!!!"), "");
    // A lone trailing character holds no whole byte.
    EXPECT_EQ(Base64::decode("Zm9vY"), "foo");
    // Plus and slash are part of the alphabet.
    EXPECT_EQ(Base64::decode("+/+/"), "\xfb\xff\xbf");
}

}  // namespace
