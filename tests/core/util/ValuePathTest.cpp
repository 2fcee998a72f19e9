/*
 * Checks the getters that read a typed value out of a nested reply by a dotted path. They share
 * one rule: a missing path, a null or a value of an unsuitable kind gives the default or nothing,
 * while a present value is converted even if the result is 0. The last test covers the record
 * helpers, which filter a list down to its dictionaries.
 */
#include "core/util/ValuePath.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace {

// Read by all tests but the last, with one entry for each kind of value. The two big entries are
// 2^32 + 1, which does not fit in 32 bits.
const Value kReply = {
    {"code", 200},
    {"code_msg", nullptr},
    {"zero", 0},
    {"real", 1.5},
    {"yes", true},
    {"no", false},
    {"digits", "12abc"},
    {"letters", "abc"},
    {"negative", "-7"},
    {"big", 4294967297LL},
    {"bigText", "4294967297"},
    {"list", {1, 2}},
    {"dict", {{"a", 1}}},
    {"info", {{"count", 3}, {"inner", {{"name", "第1话"}}}}},
};

TEST(ValuePathTest, IntegerGettersFollowTheTable) {
    // The results differ only for the big values: 4294967297 cut to 32 bits leaves 1. The default
    // of -1 separates "no value" from a real 0, as for "letters", which has no leading digits. A
    // path that goes on below a number counts as missing.
    struct Case { const char* path; long long intResult; long long longResult; };
    const Case cases[] = {
        {"code", 200, 200},          {"missing", -1, -1},     {"code_msg", -1, -1},
        {"real", 1, 1},              {"yes", 1, 1},           {"no", 0, 0},
        {"digits", 12, 12},          {"letters", 0, 0},       {"negative", -7, -7},
        {"big", 1, 4294967297LL},    {"bigText", 1, 4294967297LL},
        {"list", -1, -1},            {"dict", -1, -1},        {"info.count", 3, 3},
        {"info.missing.deeper", -1, -1}, {"code.deeper", -1, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(intValue(kReply, c.path, -1), c.intResult) << c.path;
        EXPECT_EQ(longValue(kReply, c.path, -1), c.longResult) << c.path;
    }
    EXPECT_EQ(intValue(kReply, "list"), 0);  // the default form's default is 0
}

TEST(ValuePathTest, FloatGetterFollowsTheTable) {
    EXPECT_FLOAT_EQ(floatValue(kReply, "real"), 1.5f);
    EXPECT_FLOAT_EQ(floatValue(kReply, "digits"), 12.0f);
    // The default of 9 is not used here, because a text without digits is still a present value
    // and converts to 0.
    EXPECT_FLOAT_EQ(floatValue(kReply, "letters", 9.0f), 0.0f);
    EXPECT_FLOAT_EQ(floatValue(kReply, "code_msg", 9.0f), 9.0f);
    EXPECT_FLOAT_EQ(floatValue(kReply, "dict", 9.0f), 9.0f);
    EXPECT_FLOAT_EQ(floatValue(kReply, "yes"), 1.0f);
}

TEST(ValuePathTest, TextGetterFollowsTheTable) {
    // An empty optional means that no text could be made; lists and dictionaries are not written
    // out as text.
    struct Case { const char* path; std::optional<std::string> text; };
    const Case cases[] = {
        {"code", "200"}, {"zero", "0"}, {"real", "1.5"}, {"yes", "1"}, {"no", "0"},
        {"digits", "12abc"}, {"info.inner.name", "第1话"}, {"big", "4294967297"},
        {"missing", std::nullopt}, {"code_msg", std::nullopt}, {"list", std::nullopt}, {"dict", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(strValue(kReply, c.path), c.text) << c.path;
    EXPECT_EQ(strValue(kReply, "code_msg", "网络错误"), "网络错误");
    // A number 0 is a value, so the default must not replace it.
    EXPECT_EQ(strValue(kReply, "zero", "网络错误"), "0");
}

TEST(ValuePathTest, ArrayGetterGivesOnlyArrays) {
    EXPECT_EQ(arrayValue(kReply, "list"), Value({1, 2}));
    EXPECT_FALSE(arrayValue(kReply, "dict"));
    EXPECT_FALSE(arrayValue(kReply, "code"));
    EXPECT_FALSE(arrayValue(kReply, "code_msg"));
    EXPECT_FALSE(arrayValue(kReply, "missing"));
    // A root that is an array has no keys, so the path finds nothing.
    EXPECT_FALSE(arrayValue(Value::array(), "list"));
}

// A page of a paged list: its records only; nothing when it is no list or has elements but no record.
TEST(ValuePathTest, RecordsOfAPage) {
    const Value a{{"id", 1}}, b{{"id", 2}};
    // Pairs of input and expected records. An empty list stays an empty list, so callers can tell
    // an empty page from an unusable one. Nested lists are not searched: [[a]] has an element but
    // no record and gives nothing.
    const std::vector<std::pair<Value, std::optional<Value>>> cases = {
        {Value::array({a, b}), Value::array({a, b})},
        {Value::array({1, a, "x", nullptr, Value::array(), b, 2.5}), Value::array({a, b})},
        {Value::array(), Value::array()},
        {Value::array({1, "x", nullptr}), std::nullopt},
        {Value::array({Value::array({a})}), std::nullopt},
        {a, std::nullopt},
        {Value("list"), std::nullopt},
        {Value(), std::nullopt},
        {Value(3), std::nullopt},
    };
    for (const auto& [list, records] : cases) EXPECT_EQ(recordsOf(list), records) << list.dump();
    const Value reply{{"data", {{"items", Value::array({1, a})}}}, {"text", "x"}};
    // The path is followed first and the list filtered afterwards, so [1, a] becomes [a].
    EXPECT_EQ(recordsAt(reply, "data.items"), Value::array({a}));
    EXPECT_FALSE(recordsAt(reply, "text"));
    EXPECT_FALSE(recordsAt(reply, "missing"));
}

}  // namespace
