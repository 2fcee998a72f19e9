/*
 * Checks the text forms of dates and of nullable reply values. The date case moves the manual
 * clock and formats what Clock::now() then gives; the other reads fields of a parsed reply through
 * valueAtPath.
 */
#include "core/util/StringUtil.h"
#include "core/util/ValuePath.h"
#include "platform/runtime/MainLoop.h"
#include "tests/core/util/UtilTest.h"

using platform::Value;

class StringUtilTest : public UtilTest {};

TEST_F(StringUtilTest, DateTextIsLocalTimeToTheSecond) {
    EXPECT_EQ(StringUtil::getStringWithDate(platform::Clock::now()), "2026-03-14 15:09:26");
    using std::chrono::milliseconds;
    // 999 ms into the second still prints :26, so fractions are cut off, not rounded.
    platform::Clock::setManualNow(testsupport::fixedTestTime() + milliseconds(999));
    EXPECT_EQ(StringUtil::getStringWithDate(platform::Clock::now()), "2026-03-14 15:09:26");
    platform::Clock::setManualNow(testsupport::fixedTestTime() + milliseconds(1000));
    EXPECT_EQ(StringUtil::getStringWithDate(platform::Clock::now()), "2026-03-14 15:09:27");
    // One day and half a second later the clock stands at 15:09:27.5, which prints as :27.
    platform::MainLoop::instance().advance(86400.5);
    EXPECT_EQ(StringUtil::getStringWithDate(platform::Clock::now()), "2026-03-15 15:09:27");
}

TEST_F(StringUtilTest, NullBecomesEmptyTextAndMissingStaysMissing) {
    Value reply = Value::parse(R"({"name": null, "author": "某人", "count": 3})");
    EXPECT_EQ(StringUtil::getNullStringWithString(valueAtPath(reply, "name")), Value(""));
    EXPECT_EQ(StringUtil::getNullStringWithString(valueAtPath(reply, "author")), Value("某人"));
    EXPECT_EQ(StringUtil::getNullStringWithString(valueAtPath(reply, "count")), Value(3));
    // An absent field stays without a value, unlike the explicit null above, which becomes empty
    // text.
    EXPECT_FALSE(StringUtil::getNullStringWithString(valueAtPath(reply, "absent")));
    EXPECT_FALSE(StringUtil::getNullStringWithString(nullptr));
}
