// The log record: levels, ids, device and user fields, and its dictionary form.
#include <set>

#include "core/log/Log.h"
#include "core/log/LogConfig.h"
#include "core/log/LogJSON.h"
#include "tests/core/log/LoggerFixture.h"

namespace {
using logtest::LoggerTest;
using platform::Value;

// Covers what one log record holds and the forms it can take. Records are built through
// Log::initWithMessage, in several tests after fixing the clock, machine identifier or signed-in
// user that the record picks up when it is made. Their fields, their LogJSON dictionary or their
// archive are then compared with fixed values. The last two tests parse configuration entries from
// values handed in directly, so no server takes part.
class LogRecordTest : public LoggerTest {};

TEST_F(LogRecordTest, LevelArgumentGivesLevelAndPartName) {
    struct Case {
        long long argument;
        std::int64_t level;
        const char* partname;
    };
    // The argument is not the stored level: 0 gives level 2, and the other values tried give level
    // 1. Argument 2 differs only in its part name, "book", while 7 and -1 behave like 1.
    const Case cases[] = {{0, 2, "public"}, {1, 1, "public"}, {2, 1, "book"}, {7, 1, "public"}, {-1, 1, "public"}};
    for (const auto& c : cases) {
        auto log = Log::initWithMessage("m", c.argument);
        EXPECT_EQ(log->level, c.level) << "argument " << c.argument;
        EXPECT_EQ(log->partname, c.partname) << "argument " << c.argument;
        auto dict = *LogJSON::dictionaryWithModel(log);
        EXPECT_EQ(dict["level"], std::to_string(c.level));
    }
}

TEST_F(LogRecordTest, LogIdCutsOffTheFractionOfAMillisecond) {
    const auto whole = utc(2026, 3, 14, 7, 9, 26);
    platform::Clock::setManualNow(whole + std::chrono::microseconds(987600));
    auto log = Log::initWithMessage("m", 1);
    const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(whole.time_since_epoch()).count();
    // The clock stands at 987.6 milliseconds past the second. Cutting off gives 987, where
    // rounding would give 988.
    EXPECT_EQ(log->logID, std::to_string(seconds * 1000 + 987));
}

TEST_F(LogRecordTest, ModelNameComesFromTheMachineIdentifier) {
    // An identifier without a known name comes back unchanged, as "iPhone8,1" and the empty text
    // show.
    const std::pair<const char*, const char*> cases[] = {
        {"iPhone7,2", "iPhone 6"},       {"iPhone3,2", "iPhone 4 (GSM Rev A)"}, {"iPad2,5", "iPad Mini (WiFi)"},
        {"iPod5,1", "iPod Touch 5G"},    {"i386", "Simulator"},                 {"x86_64", "Simulator"},
        {"iPhone8,1", "iPhone8,1"},      {"", ""}};
    for (const auto& [machine, name] : cases) {
        platform::Device::setMachine(machine);
        EXPECT_EQ(Log::initWithMessage("m", 1)->phoneModel, name) << machine;
    }
}

TEST_F(LogRecordTest, DictionaryHasElevenTextValues) {
    platform::Device::setSystemVersion("9.3");
    auto dict = *LogJSON::dictionaryWithModel(Log::initWithMessage("出错了", 0));
    const std::set<std::string> keys = {"time",       "level",     "message",       "partname",
                                        "logID",      "version",   "systemVersion", "phoneModel",
                                        "userToken",  "userUN",    "userUNID"};
    std::set<std::string> seen;
    // Gathering the keys in a set lets one comparison catch both a missing and an extra key.
    for (const auto& [key, value] : dict.items()) {
        seen.insert(key);
        EXPECT_TRUE(value.is_string()) << key;
    }
    EXPECT_EQ(seen, keys);
    // userUN is a null value in the record, and its text form is "(null)"; the token and uid are
    // empty texts and stay empty.
    EXPECT_EQ(dict["userUN"], "(null)");
    EXPECT_EQ(dict["level"], "2");
    EXPECT_EQ(dict["message"], "出错了");
    EXPECT_EQ(dict["systemVersion"], "9.3");
    EXPECT_EQ(dict["phoneModel"], "iPhone 6");
    // Signed out: empty texts, not "(null)".
    EXPECT_EQ(dict["userToken"], "");
    EXPECT_EQ(dict["userUNID"], "");
    // A null record gives no dictionary at all, not an empty one.
    EXPECT_FALSE(LogJSON::dictionaryWithModel(static_cast<const Log*>(nullptr)).has_value());
}

TEST_F(LogRecordTest, TimeTextShowsBeijingWallClockWithZeroOffset) {
    platform::Clock::setManualNow(utc(2026, 1, 5, 12, 0, 0) + std::chrono::milliseconds(700));
    auto dict = *LogJSON::dictionaryWithModel(Log::initWithMessage("m", 1));
    // 12:00 UTC plus eight hours is 20:00, yet the suffix stays +0000, so the text read literally
    // is eight hours ahead of the real instant. The 700 milliseconds are dropped.
    EXPECT_EQ(dict["time"], "2026-01-05 20:00:00 +0000");

    // Across midnight of the shifted day.
    platform::Clock::setManualNow(utc(2026, 12, 31, 16, 30, 5));
    // 16:30:05 plus eight hours passes midnight, so the day, month and year must all move on.
    EXPECT_EQ((*LogJSON::dictionaryWithModel(Log::initWithMessage("m", 1)))["time"], "2027-01-01 00:30:05 +0000");
}

TEST_F(LogRecordTest, SignedInUserFillsTokenAndUid) {
    signIn("10086", "LOGIN-TOKEN");
    auto log = Log::initWithMessage("m", 1);
    EXPECT_EQ(log->userToken, "LOGIN-TOKEN");
    EXPECT_EQ(log->userUNID, "10086");
    // Signing in sets only the uid and the login token here, so userUN stays null.
    EXPECT_TRUE(log->userUN.is_null());
}

TEST_F(LogRecordTest, ArchiveRestoresAnEqualRecord) {
    signIn("7", "tok");
    auto log = Log::initWithMessage("m", 2);
    auto restored = Log::initWithCoder(log->encodeWithCoder());
    ASSERT_TRUE(restored);
    EXPECT_TRUE(restored->isSameRecord(*log));
    // The JSON text is compared as well, so the check does not rest on isSameRecord alone.
    EXPECT_EQ(LoggerManager::changeJsonStringWithModel(*restored), LoggerManager::changeJsonStringWithModel(*log));

    auto other = Log::initWithCoder(log->encodeWithCoder());
    // A different message is enough to make two otherwise equal records unequal.
    other->message = "n";
    EXPECT_FALSE(other->isSameRecord(*log));
}

TEST_F(LogRecordTest, ConfigEntryReadsPartNameAndLevel) {
    // The level arrives as the text "2" and is read as a number; the unknown key has no effect.
    auto config = LogConfig::initWithJson(Value{{"partname", "book"}, {"level", "2"}, {"other", 1}});
    EXPECT_EQ(config->partname, "book");
    EXPECT_EQ(config->level, 2);
    // Input that is not a dictionary still gives an entry, with an empty part name and level 0, so
    // callers get no null here.
    auto empty = LogConfig::initWithJson(Value("not a dictionary"));
    EXPECT_EQ(empty->partname, "");
    EXPECT_EQ(empty->level, 0);
}

TEST_F(LogRecordTest, TheConfigurationReplyGivesOneEntryPerElementOfItsInfo) {
    using Entries = std::vector<std::pair<std::string, long long>>;
    struct Case {
        Value reply;
        Entries entries;
    };
    // An element that is not a dictionary still counts as one blank entry, which keeps the number
    // of entries equal to the number of elements. A missing info, an info that is not a list, or a
    // reply that is itself a list gives no entries.
    const std::vector<Case> cases = {
        {Value{{"code", 200}, {"info", {{{"partname", "public"}, {"level", 1}}, {{"partname", "book"}, {"level", "2"}}}}},
         Entries{{"public", 1}, {"book", 2}}},
        {Value{{"code", 200}, {"info", {{{"partname", "public"}, {"level", 2}}, "not an entry"}}}, Entries{{"public", 2}, {"", 0}}},
        {Value{{"code", 200}, {"info", Value::array()}}, Entries{}},
        {Value{{"code", 200}}, Entries{}},
        {Value{{"code", 200}, {"info", "public"}}, Entries{}},
        {Value::array({Value{{"info", Value::array({Value{{"partname", "book"}}})}}}), Entries{}},
    };
    for (const Case& c : cases) {
        Entries got;
        for (const auto& config : LoggerManager::parserGetLogConfigData(c.reply)) got.emplace_back(config->partname, config->level);
        EXPECT_EQ(got, c.entries) << c.reply.dump();
    }
}

}  // namespace
