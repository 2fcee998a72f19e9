#include "platform/crypto/Aes128Cbc.h"

#include <gtest/gtest.h>

#include "tests/platform/crypto/OpenSslTool.h"

using platform::crypto::Aes128Cbc;

namespace {

const std::string kKey = "0123456789abcdef";
const std::string kIv = "fedcba9876543210";

std::string opensslEncrypt(const cryptotest::OpenSslTool& tool, const std::string& plain, const std::string& extra = "") {
    tool.write("plain.bin", plain);
    return tool.output("enc -aes-128-cbc -K " + tool.hex(kKey) + " -iv " + tool.hex(kIv) + " " + extra +
                       " -in plain.bin");
}

TEST(Aes128CbcTest, MatchesOpensslAndRoundTripsForEveryPaddingCase) {
    cryptotest::OpenSslTool tool;
    const std::string chinese = "{\"name\":\"网络错误，请稍后再试\"}";
    for (const std::string& plain : {std::string(), std::string("a"), std::string(15, 'x'), std::string(16, 'y'),
                                     std::string(17, 'z'), chinese, std::string(300, '\x01')}) {
        SCOPED_TRACE(plain.size());
        std::string expected = opensslEncrypt(tool, plain);
        ASSERT_FALSE(expected.empty());
        auto cipher = Aes128Cbc::encrypt(plain, kKey, kIv);
        ASSERT_TRUE(cipher);
        EXPECT_EQ(cipher->size(), (plain.size() / 16 + 1) * 16);
        EXPECT_EQ(tool.hex(*cipher), tool.hex(expected));
        auto back = Aes128Cbc::decrypt(expected, kKey, kIv);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, plain);
    }
}

TEST(Aes128CbcTest, DecryptRefusesBadPaddingAndBadLengths) {
    cryptotest::OpenSslTool tool;
    // One block whose last plain byte is 0x00, and one ending in 0x11: neither is PKCS#7 padding.
    std::string zeroPad = opensslEncrypt(tool, std::string(15, 'a') + '\0', "-nopad");
    std::string bigPad = opensslEncrypt(tool, std::string(15, 'a') + '\x11', "-nopad");
    // Padding bytes that disagree: the last byte says 2, the one before is not 2.
    std::string mixedPad = opensslEncrypt(tool, std::string(14, 'a') + "\x03\x02", "-nopad");
    ASSERT_EQ(zeroPad.size(), 16u);
    ASSERT_EQ(bigPad.size(), 16u);
    ASSERT_EQ(mixedPad.size(), 16u);
    EXPECT_FALSE(Aes128Cbc::decrypt(zeroPad, kKey, kIv));
    EXPECT_FALSE(Aes128Cbc::decrypt(bigPad, kKey, kIv));
    EXPECT_FALSE(Aes128Cbc::decrypt(mixedPad, kKey, kIv));

    std::string good = opensslEncrypt(tool, "hello");
    EXPECT_FALSE(Aes128Cbc::decrypt("", kKey, kIv));
    EXPECT_FALSE(Aes128Cbc::decrypt(good.substr(0, 15), kKey, kIv));
    EXPECT_FALSE(Aes128Cbc::decrypt(good + "x", kKey, kIv));
}

TEST(Aes128CbcTest, RefusesKeysAndVectorsThatAreNot16Bytes) {
    EXPECT_FALSE(Aes128Cbc::encrypt("data", "short", kIv));
    EXPECT_FALSE(Aes128Cbc::encrypt("data", kKey + "x", kIv));
    EXPECT_FALSE(Aes128Cbc::encrypt("data", kKey, ""));
    auto cipher = Aes128Cbc::encrypt("data", kKey, kIv);
    ASSERT_TRUE(cipher);
    EXPECT_FALSE(Aes128Cbc::decrypt(*cipher, kKey.substr(0, 8), kIv));
}

}  // namespace
