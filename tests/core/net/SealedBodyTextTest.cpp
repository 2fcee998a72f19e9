// The sealed request body is the envelope's base64 text escaped as a body value, for every length
// of the last base64 group and for bytes that give "+" and "/".
#include <gtest/gtest.h>

#include "core/net/BodyEnvelope.h"
#include "core/util/URLEscaping.h"
#include "platform/crypto/Base64.h"

namespace {

using platform::crypto::Base64;

std::string unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

TEST(SealedBodyTextTest, BodyIsTheEscapedBase64OfTheEnvelope) {
    std::string plain;
    for (int size = 0; size < 70; ++size) {
        const std::string body = aesEncrypt(plain, "0123456789abcdef", "fedcba9876543210");
        const std::string envelope = Base64::decode(unescape(body));
        ASSERT_EQ(envelope.size(), 20 + (plain.size() / 16 + 1) * 16) << size;
        EXPECT_EQ(body, URLParameterEncodedString(Base64::encode(envelope))) << size;
        EXPECT_EQ(aesDecryptAESKey(unescape(body), "0123456789abcdef", "fedcba9876543210"), plain) << size;
        plain += static_cast<char>('a' + size % 26);
    }
}

}  // namespace
