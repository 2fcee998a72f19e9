/*
 * Checks how the server decodes percent escapes in a text and splits a query string into named
 * parameters.
 */
#include <gtest/gtest.h>

#include "tools/apiserver/PercentCoding.h"

namespace {
using apiserver::parseQuery;
using apiserver::percentDecode;

TEST(PercentCodingTest, DecodesEscapesAndKeepsBrokenOnes) {
    struct Case {
        const char* in;
        bool plusAsSpace;
        const char* out;
    };
    // An escape needs two hex digits, in either case; otherwise the percent sign stays as it is. A
    // plus becomes a space only on request.
    const Case cases[] = {
        {"QUJD%2BREVG%2F%3D", false, "QUJD+REVG/="},
        {"a+b", false, "a+b"},
        {"a+b", true, "a b"},
        {"%E6%B5%B7", false, "海"},
        {"%e6%b5%b7", false, "海"},
        {"100%", false, "100%"},
        {"%4", false, "%4"},
        {"%zz", false, "%zz"},
    };
    for (const Case& c : cases) EXPECT_EQ(percentDecode(c.in, c.plusAsSpace), c.out) << c.in;
}

TEST(PercentCodingTest, ParsesQueries) {
    auto params = parseQuery("channelId=AppStore&word=a%20b&flag&&empty=&x=1&x=2");
    EXPECT_EQ(params.at("channelId"), "AppStore");
    EXPECT_EQ(params.at("word"), "a b");
    EXPECT_EQ(params.at("flag"), "");
    EXPECT_EQ(params.at("empty"), "");
    EXPECT_EQ(params.at("x"), "2");
    // Seven pieces between the ampersands give five parameters: the empty piece is dropped, and
    // the later x replaces the earlier.
    EXPECT_EQ(params.size(), 5u);
}

}  // namespace
