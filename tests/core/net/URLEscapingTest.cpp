/*
 * Checks the address escapes against fixed pairs of text and expected result, and then by a round
 * trip: a value is escaped for a query, the whole address is escaped around it, and libcurl
 * decodes what a server would receive. The whole escape has to be repeatable, because the value
 * inside the address already carries escapes by then. Addresses with a bracketed IPv6 host are
 * also read back after escaping, and the MD5 text is compared with a digest made by the OpenSSL
 * tool.
 */
#include "core/util/URLEscaping.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include "core/net/MD5String.h"
#include "platform/net/AddressReading.h"
#include "tests/platform/crypto/OpenSslTool.h"

namespace {

struct Case {
    std::string text, escaped;
};

TEST(URLEscapingTest, ParameterEscapeKeepsOnlyLettersDigitsAndDashDotUnderscore) {
    // The order of the two steps shows in the text made of one backslash and one quote: doubling
    // first gives three backslashes and the quote, while the other order would double the added
    // backslash too and give four.
    const Case cases[] = {
        {"", ""},
        {"AZaz09-._", "AZaz09-._"},
        {"a+b/c=d", "a%2Bb%2Fc%3Dd"},
        {"两 words", "%E4%B8%A4%20words"},
        {"网络错误", "%E7%BD%91%E7%BB%9C%E9%94%99%E8%AF%AF"},
        {"&=?#%~!*'()", "%26%3D%3F%23%25%7E%21%2A%27%28%29"},
        {"tab\tnl\n", "tab%09nl%0A"},
        // Backslashes are doubled, then double quotes get a backslash, before escaping.
        {"a\\b", "a%5C%5Cb"},
        {"say \"hi\"", "say%20%5C%22hi%5C%22"},
        {"\\\"", "%5C%5C%5C%22"},
        {"aGVsbG8+/w==", "aGVsbG8%2B%2Fw%3D%3D"},
    };
    for (const Case& c : cases) EXPECT_EQ(URLParameterEncodedString(c.text), c.escaped) << c.text;
}

TEST(URLEscapingTest, WholeEscapeKeepsTheAddressStructure) {
    const Case cases[] = {
        {"http://h.example/comic/a?x=1&y=2", "http://h.example/comic/a?x=1&y=2"},
        {"http://h/p?q=two words", "http://h/p?q=two%20words"},
        {"http://h/p?q=海贼王", "http://h/p?q=%E6%B5%B7%E8%B4%BC%E7%8E%8B"},
        {"`#^{}[]|\"<> ", "%60%23%5E%7B%7D%5B%5D%7C%22%3C%3E%20"},
        {"a:b/c?d&e=f;g,h@i!j$k'l(m)n*o+p~q\\r", "a:b/c?d&e=f;g,h@i!j$k'l(m)n*o+p~q\\r"},
        // A lone percent sign is escaped; an existing escape stays.
        {"100%", "100%25"},
        {"%zz%4", "%25zz%254"},
        {"a%2Bb%e4%B8", "a%2Bb%e4%B8"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(URLWholeEncodedString(c.text), c.escaped) << c.text;
        // Escaping an escaped address again changes nothing.
        EXPECT_EQ(URLWholeEncodedString(c.escaped), c.escaped) << c.text;
    }
}

// An address escaped for sending is read as it was written: its host's brackets stay, the rest is
// escaped as before.
TEST(URLEscapingTest, WholeEscapeLeavesTheHostAsItIsRead) {
    // Brackets stay only in the host part, after "://" and an optional user name. In a path, a
    // query or a text without a scheme they become %5B and %5D.
    const Case cases[] = {
        {"http://[::1]:4001/images/page/1.jpg", "http://[::1]:4001/images/page/1.jpg"},
        {"http://[::ffff:127.0.0.1]:4001/a b/[1]?q=[2]#[3]", "http://[::ffff:127.0.0.1]:4001/a%20b/%5B1%5D?q=%5B2%5D%23%5B3%5D"},
        {"http://user@[::1]:4001?q=a|b", "http://user@[::1]:4001?q=a%7Cb"},
        {"http://h/[::1]", "http://h/%5B::1%5D"},
        {"no-scheme/[::1]", "no-scheme/%5B::1%5D"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(URLWholeEncodedString(c.text), c.escaped) << c.text;
        EXPECT_EQ(URLWholeEncodedString(c.escaped), c.escaped) << c.text;
    }
    for (const std::string address : {"http://[::1]:4001/images/page/1.jpg", "http://[::ffff:127.0.0.1]:4001/a b/中?q=[1]",
                                      "http://127.1:4001/x[1]", "http://user@[::1]:4001/{x}"}) {
        const auto read = platform::net::AddressReading::read(URLWholeEncodedString(address));
        ASSERT_TRUE(read) << address;
        EXPECT_TRUE(read->thisDevice) << address;
        EXPECT_EQ(read->port, 4001) << address;
    }
}

// Splits the query of an address into its pairs and decodes each value with libcurl.
std::vector<std::pair<std::string, std::string>> queryPairs(const std::string& address) {
    std::vector<std::pair<std::string, std::string>> pairs;
    // Without a "?" find returns npos, and npos + 1 is 0, so the whole address would be taken as
    // the query.
    std::string query = address.substr(address.find('?') + 1);
    std::size_t start = 0;
    // The last piece sets start to size + 1, which ends the loop; start equal to size still
    // counts, so a query ending in "&" yields a final empty pair.
    while (start <= query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        std::string pair = query.substr(start, end - start);
        std::size_t eq = pair.find('=');
        std::string raw = eq == std::string::npos ? "" : pair.substr(eq + 1);
        int length = 0;
        // libcurl leaves "+" as it is, and the length it reports keeps decoded zero bytes that a C
        // string would cut off. The result belongs to libcurl and goes back through curl_free.
        char* decoded = curl_easy_unescape(nullptr, raw.c_str(), static_cast<int>(raw.size()), &length);
        pairs.emplace_back(pair.substr(0, eq), std::string(decoded, static_cast<std::size_t>(length)));
        curl_free(decoded);
        start = end + 1;
    }
    return pairs;
}

TEST(URLEscapingTest, QueryValueEscapedOnceReachesTheServerExactly) {
    const std::string values[] = {
        "a&b=c", "1+1=2", "100%", "%41", "two words", "网络错误", "say \"hi\" \\", "x#y?z", "", "~`^{}[]|<>",
    };
    for (const std::string& value : values) {
        SCOPED_TRACE(value);
        // "%41" first becomes "%2541"; the whole escape finds %25 complete and leaves it, so one
        // decoding gives "%41" again and not "A".
        std::string address = URLWholeEncodedString("http://h.example/comic/search?key=" +
                                                     URLQueryValueEncodedString(value) + "&page=1");
        EXPECT_EQ(address.find_first_of(" \"<>`^{}|#"), std::string::npos) << address;
        auto pairs = queryPairs(address);
        ASSERT_EQ(pairs.size(), 2u) << address;
        EXPECT_EQ(pairs[0].first, "key");
        EXPECT_EQ(pairs[0].second, value);
        EXPECT_EQ(pairs[1], std::make_pair(std::string("page"), std::string("1")));
    }
}

TEST(URLEscapingTest, MD5StringIsUpperCaseHexOfTheUtf8Bytes) {
    cryptotest::OpenSslTool tool;
    for (const std::string& text : {std::string(), std::string("abc"), std::string("a1B2c3D4aGVsbG8="),
                                    std::string("网络错误，请稍后再试")}) {
        tool.write("in.txt", text);
        std::string digest = tool.output("dgst -md5 -binary in.txt");
        ASSERT_EQ(digest.size(), 16u);
        std::string expected;
        // Read as signed, a byte of 0x80 or more would give a negative index into the digits.
        for (unsigned char c : digest) {
            static const char* digits = "0123456789ABCDEF";
            expected += digits[c >> 4];
            expected += digits[c & 15];
        }
        EXPECT_EQ(MD5String(text), expected) << text;
    }
    // RFC 1321 test suite.
    EXPECT_EQ(MD5String(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(MD5String("abc"), "900150983CD24FB0D6963F7D28E17F72");
}

}  // namespace
