/*
 * Checks the short texts Tool makes from a time stamp, the stamps it makes of the present moment,
 * and its percent escaping. The time tests depend on the platform clock: the fixture starts it at
 * a fixed moment, and a test that needs another one sets it or advances the main loop before
 * calling Tool.
 */
#include "core/util/Tool.h"
#include "platform/foundation/DateFormat.h"
#include "platform/runtime/MainLoop.h"
#include "tests/core/util/UtilTest.h"

using platform::DateFormat;

class ToolTimeTest : public UtilTest {
protected:
    static platform::Clock::WallTime at(const char* text) {
        // A text that fails to parse is recorded as a failure and the default time is returned,
        // because a fatal assertion can't be used in a function that returns a value.
        auto t = DateFormat::parse(text, "yyyy-MM-dd HH:mm:ss");
        EXPECT_TRUE(t) << text;
        return t.value_or(platform::Clock::WallTime{});
    }
};

// Now is 2026-03-14 15:09:26 local time.
TEST_F(ToolTimeTest, RelativeTimeTexts) {
    struct Case { const char* time; const char* text; };
    // Below 60 s the text is 刚刚, below 3600 s it is whole minutes rounded down (3599 s gives 59),
    // and after that the calendar day decides. Future times and unreadable texts also give 刚刚.
    const Case cases[] = {
        {"2026-03-14 15:09:26", "刚刚"},
        {"2026-03-14 15:08:27", "刚刚"},             // 59 s ago
        {"2026-03-14 15:08:26", "1分钟前"},          // 60 s ago
        {"2026-03-14 14:09:27", "59分钟前"},         // 59 min 59 s ago
        {"2026-03-14 14:09:26", "今天 14:09"},       // exactly one hour ago
        {"2026-03-14 00:00:00", "今天 00:00"},
        {"2026-03-14 15:11:26", "刚刚"},             // two minutes in the future
        {"2026-03-14 18:00:00", "刚刚"},             // hours in the future
        {"2026-03-13 23:59:59", "昨天 23:59"},
        {"2026-03-13 00:00:00", "昨天 00:00"},
        {"2026-03-12 23:59:59", "03-12 23:59"},      // before yesterday
        {"2026-01-01 00:00:00", "01-01 00:00"},
        {"2025-12-31 23:59:59", "2025-12-31 23:59"},  // an earlier year
        {"2019-06-05 07:08:09", "2019-06-05 07:08"},
        {"", "刚刚"},
        {"yesterday", "刚刚"},
        {"2026-13-01 10:00:00", "刚刚"},
    };
    for (const auto& c : cases) EXPECT_EQ(Tool::getCommentTimeStr(c.time), c.text) << c.time;
    EXPECT_EQ(Tool::commentTime("2026-03-14 14:09:26"), "今天 14:09");
}

TEST_F(ToolTimeTest, NinetyMinutesAgoJustAfterMidnightIsYesterday) {
    platform::Clock::setManualNow(at("2026-03-15 00:30:00"));
    // 23:00 is 90 minutes back, past the one-hour limit, so its date counts; 00:00 is only 30
    // minutes back, so the minute rule applies first.
    EXPECT_EQ(Tool::getCommentTimeStr("2026-03-14 23:00:00"), "昨天 23:00");
    EXPECT_EQ(Tool::getCommentTimeStr("2026-03-15 00:00:00"), "30分钟前");
}

TEST_F(ToolTimeTest, NewYearMakesLastWeekAFullDate) {
    platform::Clock::setManualNow(at("2026-01-01 08:00:00"));
    // Yesterday wins over the change of year, even at 25 hours' distance.
    EXPECT_EQ(Tool::getCommentTimeStr("2025-12-31 07:00:00"), "昨天 07:00");
    EXPECT_EQ(Tool::getCommentTimeStr("2025-12-25 07:00:00"), "2025-12-25 07:00");
}

TEST_F(ToolTimeTest, TextsMoveWithTheClock) {
    // The first 19 characters are the date and time without the fraction.
    std::string posted = Tool::timestampMiSecondString().substr(0, 19);
    EXPECT_EQ(Tool::getCommentTimeStr(posted), "刚刚");
    platform::MainLoop::instance().advance(61);
    EXPECT_EQ(Tool::getCommentTimeStr(posted), "1分钟前");
    platform::MainLoop::instance().advance(3540);  // an hour and a second after posting
    EXPECT_EQ(Tool::getCommentTimeStr(posted), "今天 15:09");
    // Whole days keep the clock at 16:09:27, so only the calendar distance grows.
    platform::MainLoop::instance().advance(86400);
    EXPECT_EQ(Tool::getCommentTimeStr(posted), "昨天 15:09");
    platform::MainLoop::instance().advance(86400);
    EXPECT_EQ(Tool::getCommentTimeStr(posted), "03-14 15:09");
}

TEST_F(ToolTimeTest, StampsOfNow) {
    EXPECT_EQ(Tool::timestampMiSecondString(), "2026-03-14 15:09:26.000000");
    EXPECT_EQ(Tool::bookReadSetDateString(), "15:09");
    // 15:09:26 plus 34.25 s is 15:10:00.25.
    platform::Clock::setManualNow(testsupport::fixedTestTime() + std::chrono::milliseconds(34250));
    EXPECT_EQ(Tool::timestampMiSecondString(), "2026-03-14 15:10:00.250000");
    EXPECT_EQ(Tool::bookReadSetDateString(), "15:10");
}

TEST_F(ToolTimeTest, PercentEscapingKeepsOnlyUnreservedCharacters) {
    // 漫 is three bytes in UTF-8, and each byte is escaped on its own.
    EXPECT_EQ(Tool::encodeToPercentEscapeString("a b&c=d/漫"), "a%20b%26c%3Dd%2F%E6%BC%AB");
    EXPECT_EQ(Tool::encodeToPercentEscapeString("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(Tool::encodeToPercentEscapeString("!*'();:@&=+$,/?%#[]"),
              "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D");
    // The explicit length keeps the zero byte, where a plain literal would end after "a".
    EXPECT_EQ(Tool::encodeToPercentEscapeString(std::string("a\0b", 3)), "a%00b");
    EXPECT_EQ(Tool::encodeToPercentEscapeString(""), "");
}
