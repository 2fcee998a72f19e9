/*
 * Checks aesEncrypt, aesDecrypt and aesDecryptAESKey against the openssl command line, so that
 * sealing and opening are not judged only by each other. An envelope is 16 bytes of letters, a
 * four-byte length and AES-128-CBC cipher text, all in base64; a request body also has its base64
 * signs percent-escaped. For the opening tests the fixture builds envelopes from openssl output,
 * and for the sealing tests it takes finished bodies apart again.
 */
#include "core/net/BodyEnvelope.h"

#include <gtest/gtest.h>

#include "platform/foundation/Value.h"
#include "tests/platform/crypto/OpenSslTool.h"

using platform::Value;

namespace {

// Key and vector are exactly 16 bytes each, the AES-128 key and block size, so neither is cut or
// filled up in the tests that use them.
const std::string kKey = "ABCDEFGHIJKLMNOP";
const std::string kIv = "abcdefghijklmnop";

class BodyEnvelopeTest : public ::testing::Test {
protected:
    // AES-128-CBC by the openssl command line, with key and IV given as their 16 bytes.
    std::string opensslCipher(const std::string& plain, const std::string& key16 = kKey,
                              const std::string& iv16 = kIv, const std::string& extra = "") {
        tool.write("plain.bin", plain);
        return tool.output("enc -aes-128-cbc -K " + tool.hex(key16) + " -iv " + tool.hex(iv16) + " " + extra +
                           " -in plain.bin");
    }
    // Base64 by the openssl command line, wrapped at 64 characters as it writes it.
    std::string opensslBase64(const std::string& bytes) {
        tool.write("envelope.bin", bytes);
        return tool.output("base64 -in envelope.bin");
    }
    std::string opensslBase64Decode(const std::string& text) {
        tool.write("text.b64", text);
        return tool.output("base64 -d -A -in text.b64");
    }
    static std::string lengthField(uint32_t n) {
        // Lowest byte first: 300 is 0x12C and gives 2C 01 00 00. The braces list four characters,
        // so zero bytes stay part of the string.
        return {static_cast<char>(n & 0xFF), static_cast<char>(n >> 8 & 0xFF), static_cast<char>(n >> 16 & 0xFF),
                static_cast<char>(n >> 24 & 0xFF)};
    }
    // The request body back to its plain base64 text.
    static std::string unescapeBody(std::string body) {
        std::string out;
        for (std::size_t i = 0; i < body.size(); ++i) {
            if (body[i] == '%') {
                std::string code = body.substr(i + 1, 2);
                // Any other escape becomes '?', which is outside the base64 alphabet and so cannot
                // pass for a character of the text.
                out += code == "2B" ? '+' : code == "2F" ? '/' : code == "3D" ? '=' : '?';
                // Skips the two code characters; the loop's own step passes the '%'.
                i += 2;
            } else {
                out += body[i];
            }
        }
        return out;
    }
    // Seals through aesEncrypt and returns the envelope bytes as openssl decodes them.
    std::string sealedEnvelope(const std::string& plain, const std::string& key = kKey, const std::string& iv = kIv) {
        std::string body = aesEncrypt(plain, key, iv);
        // EXPECT and not ASSERT, because a fatal gtest assertion can only stand in a function that
        // returns void.
        EXPECT_EQ(body.find_first_of("+/= \n"), std::string::npos) << body;
        return opensslBase64Decode(unescapeBody(body));
    }

    cryptotest::OpenSslTool tool;
};

TEST_F(BodyEnvelopeTest, OpensAnEnvelopeMadeByOpenssl) {
    const std::string json = "{\"code_msg\":\"网络错误\",\"list\":[1,2,{\"a\":null}]}";
    std::string envelope = "QWERTYUIOPASDFGH" + lengthField(static_cast<uint32_t>(json.size())) + opensslCipher(json);
    // The 51 bytes of JSON are padded to 64, the envelope has 84 bytes and its base64 112
    // characters, so openssl must break the line after the first 64.
    std::string text = opensslBase64(envelope);
    ASSERT_NE(text.find('\n'), std::string::npos);  // line breaks are skipped

    auto value = aesDecrypt(text, kKey, kIv);
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, Value::parse(json));
    EXPECT_EQ((*value)["code_msg"], "网络错误");
    EXPECT_EQ(aesDecryptAESKey(text, kKey, kIv), std::optional<std::string>(json));

    // Letters and length field are not read: a wrong length still opens.
    std::string wrongLength = "abc!" + std::string(12, '\0') + lengthField(7) + opensslCipher(json);
    EXPECT_EQ(aesDecrypt(opensslBase64(wrongLength), kKey, kIv), std::optional<Value>(Value::parse(json)));
}

TEST_F(BodyEnvelopeTest, SealsWhatOpensslEncrypts) {
    std::string body = "{\n  \"unicode\" : \"8C6A1B52-2F2E-4D6B-9A8E-3D1A7C0B5E21\",\n  \"名字\" : \"漫画\"\n}";
    std::string envelope = sealedEnvelope(body);
    // The checks below read bytes 0 to 19 and cut at 20, so a shorter envelope has to end the test
    // here.
    ASSERT_GE(envelope.size(), 20u);
    for (std::size_t i = 0; i < 16; ++i) EXPECT_TRUE(envelope[i] >= 'A' && envelope[i] <= 'Z') << i;
    EXPECT_EQ(envelope.substr(16, 4), lengthField(static_cast<uint32_t>(body.size())));
    // Compared as hex, so that a mismatch prints readable text instead of raw cipher bytes.
    EXPECT_EQ(tool.hex(envelope.substr(20)), tool.hex(opensslCipher(body)));

    // Round trip through the opening side (the server answers with plain base64).
    std::string plainText = unescapeBody(aesEncrypt(body, kKey, kIv));
    EXPECT_EQ(aesDecryptAESKey(plainText, kKey, kIv), std::optional<std::string>(body));
}

TEST_F(BodyEnvelopeTest, SizesFollowTheBlockRounding) {
    std::string body300(300, 'x');
    std::string encoded = unescapeBody(aesEncrypt(body300, kKey, kIv));
    // 300 bytes are padded to 304, the 20 header bytes make 324, and base64 turns every 3 bytes
    // into 4 characters: 432, with no '=' at the end.
    EXPECT_EQ(encoded.size(), 432u);
    std::string envelope = opensslBase64Decode(encoded);
    EXPECT_EQ(envelope.size(), 324u);
    EXPECT_EQ(tool.hex(envelope.substr(16, 4)), "2c010000");

    // PKCS#7 adds at least one byte, so a full block of 16 grows to 32 and the empty text still
    // fills one block.
    EXPECT_EQ(sealedEnvelope(std::string(16, 'y')).size(), 20u + 32u);
    EXPECT_EQ(sealedEnvelope("").size(), 20u + 16u);
}

TEST_F(BodyEnvelopeTest, SameBodyTwiceDiffersOnlyInTheLetters) {
    std::string first = sealedEnvelope("{\"a\":1}");
    std::string second = sealedEnvelope("{\"a\":1}");
    // With the same key, vector and text CBC gives the same cipher text, so everything from byte
    // 16 on has to agree.
    EXPECT_EQ(first.substr(16), second.substr(16));
    EXPECT_NE(first.substr(0, 16), second.substr(0, 16));
}

TEST_F(BodyEnvelopeTest, KeyAndVectorTextsBecomeSixteenBytes) {
    struct Case {
        // key and iv are the texts given to the functions under test; key16 and iv16 are the bytes
        // openssl needs for the same result: cut after 16, or filled up with zero bytes.
        std::string key, iv, key16, iv16;
    };
    const std::string chineseKey = "密钥密钥密钥";  // 18 UTF-8 bytes, cut inside the sixth character
    const Case cases[] = {
        {"short", kIv, std::string("short") + std::string(11, '\0'), kIv},
        {"0123456789abcdefXYZ", kIv, "0123456789abcdef", kIv},
        {chineseKey, kIv, chineseKey.substr(0, 16), kIv},
        {kKey, "", kKey, std::string(16, '\0')},
        {kKey, "iv", kKey, std::string("iv") + std::string(14, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key + " / " + c.iv);
        std::string envelope = sealedEnvelope("{\"k\":true}", c.key, c.iv);
        // The round trip below would also pass if both directions shaped the key in the same wrong
        // way; only this comparison fixes the actual bytes.
        EXPECT_EQ(tool.hex(envelope.substr(20)), tool.hex(opensslCipher("{\"k\":true}", c.key16, c.iv16)));
        std::string text = opensslBase64(envelope);
        EXPECT_EQ(aesDecrypt(text, c.key, c.iv), std::optional<Value>(Value{{"k", true}}));
    }
}

TEST_F(BodyEnvelopeTest, EnvelopesThatCannotBeOpenedGiveNoValue) {
    const std::string header = "QWERTYUIOPASDFGH" + lengthField(16);
    // 0x00 and 0x11 as the last plain byte are not PKCS#7 padding.
    std::string badPadding = header + opensslCipher(std::string(15, 'a') + '\0', kKey, kIv, "-nopad");
    // With -nopad openssl adds no block of its own, so the byte chosen here is the last one after
    // decryption. 0x11 is 17, one more than a block can hold as padding.
    std::string badPadding2 = header + opensslCipher(std::string(15, 'a') + '\x11', kKey, kIv, "-nopad");
    // The 7 bytes of JSON make one cipher block of 16; the cases below leave 15 or 17 bytes of it.
    std::string good = header + opensslCipher("{\"a\":1}");
    const std::string cases[] = {
        opensslBase64(header.substr(0, 19)),           // shorter than the header
        opensslBase64(header),                          // no cipher text
        opensslBase64(good.substr(0, good.size() - 1)), // cipher text not whole blocks
        opensslBase64(good + "x"),
        opensslBase64(badPadding),
        opensslBase64(badPadding2),
        "!!!!",                                         // nothing of the alphabet
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(aesDecrypt(text, kKey, kIv), std::nullopt);
        EXPECT_EQ(aesDecryptAESKey(text, kKey, kIv), std::nullopt);
    }
    // The unchanged envelope has to open, or the cases above might fail for something they share,
    // such as the header.
    EXPECT_TRUE(aesDecrypt(opensslBase64(good), kKey, kIv));
}

TEST_F(BodyEnvelopeTest, EmptyAndNonJsonPlainTexts) {
    // Empty input: the empty text, not a JSON container; no token text.
    EXPECT_EQ(aesDecrypt("", kKey, kIv), std::optional<Value>(Value("")));
    EXPECT_EQ(aesDecryptAESKey("", kKey, kIv), std::nullopt);

    const std::string header = "QWERTYUIOPASDFGH" + lengthField(0);
    std::string token = opensslBase64(header + opensslCipher("tok-令牌-123"));
    auto notJson = aesDecrypt(token, kKey, kIv);
    // The optional is filled but holds a null Value: the envelope opened and its text was not
    // JSON. An envelope that cannot be opened gives nullopt instead.
    ASSERT_TRUE(notJson);
    EXPECT_TRUE(notJson->is_null());
    EXPECT_EQ(aesDecryptAESKey(token, kKey, kIv), std::optional<std::string>("tok-令牌-123"));

    // Plain bytes that are not UTF-8 give no text.
    std::string binary = opensslBase64(header + opensslCipher("\xff\xfe\xc0\x80"));
    EXPECT_EQ(aesDecryptAESKey(binary, kKey, kIv), std::nullopt);
}

}  // namespace
