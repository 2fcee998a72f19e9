/*
 * Checks date formatting, parsing and calendar comparisons against a fixed test time, 2026-03-14
 * 15:09:26 local time. Formatting is pinned to exact texts first, then parsing is checked by round
 * trips and by texts it must refuse, and the calendar test builds its inputs with the parser.
 */
#include <chrono>

#include "platform/foundation/DateFormat.h"
#include "platform/runtime/Clock.h"
#include "tests/support/TestEnvironment.h"

using platform::DateFormat;
using namespace std::chrono_literals;

class DateFormatTest : public testsupport::PlatformTest {};

TEST_F(DateFormatTest, FormatsTheSystemsPatternsInLocalTime) {
    // The added microseconds show that a pattern without a fraction drops them, while the
    // six-digit one prints them in full.
    auto t = testsupport::fixedTestTime() + 123456us;
    EXPECT_EQ(DateFormat::format(t, "yyyy-MM-dd HH:mm:ss"), "2026-03-14 15:09:26");
    EXPECT_EQ(DateFormat::format(t, "yyyy-MM-dd HH:mm:ss.SSSSSS"), "2026-03-14 15:09:26.123456");
    EXPECT_EQ(DateFormat::format(t, "HH:mm"), "15:09");
    EXPECT_EQ(DateFormat::format(t, "MM-dd HH:mm"), "03-14 15:09");
    EXPECT_EQ(DateFormat::format(t, "'今天 'HH:mm"), "今天 15:09");
}

TEST_F(DateFormatTest, ParsesWhatItFormats) {
    auto t = testsupport::fixedTestTime() + 654321us;
    for (const char* pattern : {"yyyy-MM-dd HH:mm:ss.SSSSSS", "yyyy-MM-dd HH:mm:ss"}) {
        auto text = DateFormat::format(t, pattern);
        auto back = DateFormat::parse(text, pattern);
        ASSERT_TRUE(back) << pattern;
        // Texts are compared instead of times because the second pattern loses the fraction:
        // 15:09:26.654321 becomes 15:09:26 and reads back without its 654321 microseconds, yet
        // formats to the same text.
        EXPECT_EQ(DateFormat::format(*back, pattern), text);
    }
    auto exact = DateFormat::parse("2026-03-14 15:09:26", "yyyy-MM-dd HH:mm:ss");
    ASSERT_TRUE(exact);
    EXPECT_EQ(*exact, testsupport::fixedTestTime());
}

TEST_F(DateFormatTest, RejectsTextsThatNameNoDateOrDoNotMatch) {
    const char* bad[] = {
        "2026-13-01 10:00:00",   // month 13
        "2026-02-31 10:00:00",   // 31 February
        "2026-00-10 10:00:00",   // month 0
        "2026-03-14 24:00:00",   // hour 24
        "2026-03-14 10:60:00",   // minute 60
        "2026-03-14",            // too short
        "2026-03-14 10:00:00x",  // trailing text
        "2026/03/14 10:00:00",   // wrong separators
        "",
    };
    for (const char* text : bad) EXPECT_FALSE(DateFormat::parse(text, "yyyy-MM-dd HH:mm:ss")) << text;
}

TEST_F(DateFormatTest, CalendarDayAndYearFollowLocalTime) {
    // TZ=Asia/Shanghai: 2026-03-14 23:59:59 and 00:00:00 the next day are different days.
    auto late = DateFormat::parse("2026-03-14 23:59:59", "yyyy-MM-dd HH:mm:ss");
    // One second after the other time, but across local midnight. In UTC the two are 15:59:59 and
    // 16:00:00 on 14 March, so a comparison by UTC day would wrongly call them the same day.
    auto early = DateFormat::parse("2026-03-15 00:00:00", "yyyy-MM-dd HH:mm:ss");
    ASSERT_TRUE(late && early);
    EXPECT_FALSE(DateFormat::sameDay(*late, *early));
    EXPECT_TRUE(DateFormat::sameYear(*late, *early));
    EXPECT_TRUE(DateFormat::sameDay(*late, testsupport::fixedTestTime()));
    // Read in UTC, this moment would give day 14 and hour 16.
    auto parts = DateFormat::parts(*early);
    EXPECT_EQ(parts.year, 2026);
    EXPECT_EQ(parts.month, 3);
    EXPECT_EQ(parts.day, 15);
    EXPECT_EQ(parts.hour, 0);
}
