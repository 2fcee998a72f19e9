#include "platform/crypto/Digest.h"

#include <gtest/gtest.h>

#include "tests/platform/crypto/OpenSslTool.h"

namespace {

TEST(DigestTest, Md5MatchesOpenssl) {
    cryptotest::OpenSslTool tool;
    for (const std::string& text : {std::string(), std::string("abc"), std::string("网络错误"), std::string(1000, 'q')}) {
        tool.write("in.bin", text);
        std::string digest = tool.output("dgst -md5 -binary in.bin");
        ASSERT_EQ(digest.size(), 16u);
        EXPECT_EQ(platform::crypto::md5(text), digest);
        EXPECT_EQ(platform::crypto::md5Hex(text), tool.hex(digest));
    }
}

}  // namespace
