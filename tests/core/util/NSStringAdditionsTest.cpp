/*
 * Checks the string helpers for stored times, substring search, MD5 and trimming. The date tests
 * rely on the fixture's fixed clock, because an empty text stands for the current time. Other
 * texts must match the full date and time pattern exactly, or no date comes back.
 */
#include "core/util/NSStringAdditions.h"
#include "platform/foundation/DateFormat.h"
#include "tests/core/util/UtilTest.h"

class NSStringAdditionsTest : public UtilTest {};

TEST_F(NSStringAdditionsTest, DateReadsStoredTimeTexts) {
    EXPECT_EQ(date(""), platform::Clock::now());
    EXPECT_EQ(date("2026-03-14 15:09:26"), testsupport::fixedTestTime());
    EXPECT_FALSE(date("2026-13-01 00:00:00"));
    EXPECT_FALSE(date("2026-03-14"));
    EXPECT_FALSE(date("2026-03-14 15:09:26.000000"));
    auto yesterday = date("2026-03-13 23:59:59");
    ASSERT_TRUE(yesterday);
    EXPECT_FALSE(platform::DateFormat::sameDay(*yesterday, platform::Clock::now()));
}

TEST_F(NSStringAdditionsTest, Contains) {
    EXPECT_TRUE(contains("海贼王 第1000话", "第1000"));
    EXPECT_TRUE(contains("abc", "abc"));
    EXPECT_FALSE(contains("abc", "abcd"));
    // An empty search text is never found, not even in an empty string.
    EXPECT_FALSE(contains("abc", ""));
    EXPECT_FALSE(contains("", ""));
}

TEST_F(NSStringAdditionsTest, Md5OfUtf8BytesUpToTheFirstZero) {
    EXPECT_EQ(md5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(md5("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
    // The length 7 is given because the string would otherwise end at the zero byte. The hash
    // stops there anyway, so "def" has no effect.
    EXPECT_EQ(md5(std::string("abc\0def", 7)), md5("abc"));
    EXPECT_EQ(md5("漫画").size(), 32u);
    EXPECT_NE(md5("漫画"), md5("漫"));
}

TEST_F(NSStringAdditionsTest, TrimRemovesSpacesAndLineBreaksAtBothEnds) {
    struct Case { const char* in; const char* out; };
    // Whole characters must be compared: U+3000 is the bytes E3 80 80 and U+3001 is E3 80 81, so
    // trimming byte by byte would damage the comma.
    const Case cases[] = {
        {"  abc  ", "abc"},
        {"\t\r\n a b \n", "a b"},
        {"\u3000漫画\u3000", "漫画"},    // ideographic spaces
        {"\u00a0x\u2028", "x"},          // no-break space, line separator
        {"   ", ""},
        {"", ""},
        {"漫 画", "漫 画"},
        {"\u3001", "\u3001"},            // a comma that shares the space's first bytes
    };
    for (const auto& c : cases) EXPECT_EQ(trim(c.in), c.out) << c.in;
}
