/*
 * Checks the project's JSON text writer against nlohmann's dump, which serves as the reference. A
 * table of named sample values goes through both at four indent settings, and the two texts must
 * be equal byte for byte. The later tests compare with texts spelled out by hand, so layout, the
 * replacement of invalid UTF-8 and appending to a non-empty string are also checked without the
 * reference.
 */
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/foundation/JsonText.h"
#include "platform/foundation/Value.h"
#include "tests/support/TestEnvironment.h"

using platform::Value;

namespace {

// ASCII escaping is off, so valid non-ASCII text stays as UTF-8. The replace handler turns invalid
// UTF-8 into U+FFFD, where the default strict handler would throw on the samples with broken
// bytes.
std::string nlohmannText(const Value& value, int indent) {
    return value.dump(indent, ' ', false, Value::error_handler_t::replace);
}

// A text of `length` plain bytes with `odd` at `position`: escapes near the 32-byte blocks the
// writer checks at a time must not slip through its plain-text check.
std::string plainWith(std::size_t length, std::size_t position, char odd) {
    std::string text(length, 'a');
    // `position` has to be below `length`: writing past the last character is undefined.
    text[position] = odd;
    return text;
}

Value nested(int depth) {
    Value value = {{"leaf", "x"}, {"empty", Value::object()}};
    // The right side is built from the old value before the assignment, so each turn wraps one
    // more object around it. The list's first item is the old member count: 2 on the first turn, 3
    // afterwards. At depth 140 the innermost members sit at level 141, which is 564 spaces at
    // indent 4.
    for (int i = 0; i < depth; ++i) value = {{"level", i}, {"inner", value}, {"list", {value.size(), Value::array()}}};
    return value;
}

struct Case {
    const char* name;
    Value value;
};

std::vector<Case> cases() {
    std::string ascii4k;
    for (int i = 0; i < 4096; ++i) {
        // 7 and 96 share no factor, so 96 steps visit all 96 codes. For i = 14, 98 % 96 = 2 gives
        // 0x22, the quote, which becomes 'z' so that the text needs no escape.
        const char c = static_cast<char>(' ' + (i * 7) % 96);  // 0x20..0x7F
        ascii4k += (c == '"' || c == '\\') ? 'z' : c;
    }
    std::string allBytes;
    for (int c = 1; c < 256; ++c) allBytes += static_cast<char>(c);

    // The control character text is given its length, 10, because a plain literal would end at its
    // NUL. Literals such as "ab\x80" "cd" are split because c and d would otherwise be read as
    // further hex digits.
    return {
        {"null", nullptr},
        {"true", true},
        {"false", false},
        {"zero", 0},
        {"negative", -42},
        {"int64 min", std::numeric_limits<std::int64_t>::min()},
        {"int64 max", std::numeric_limits<std::int64_t>::max()},
        {"uint64 max", std::numeric_limits<std::uint64_t>::max()},
        {"unsigned", 7u},
        {"floats", {1.5, -0.0, 0.1, 3.141592653589793, 1e300, -2.5e-300, 100.0, 1e21}},
        {"nan and infinity", {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}},
        {"empty text", ""},
        {"plain text", "hello, world ~ {}[]:/"},
        {"Chinese text", "漫画书城 今天更新"},
        {"control characters", std::string("a\b\f\n\r\t\x01\x1f\x00z", 10)},
        {"quotes and backslashes", "say \"hi\" \\ path\\to"},
        {"DEL", "before\x7f" "after"},
        {"lone continuation byte", std::string("ab\x80" "cd")},
        {"truncated sequence at the end", std::string("ab\xe6\xbc")},
        {"truncated sequence in the middle", std::string("ab\xe6\xbc" "cd")},
        {"invalid lead byte", std::string("\xff\xfe ok")},
        {"every byte", allBytes},
        {"escape at block edges",
         {plainWith(31, 30, '"'), plainWith(32, 31, '\\'), plainWith(33, 32, '\n'), plainWith(64, 63, '\x80'),
          plainWith(65, 0, '\x1f'), plainWith(96, 40, '\xe4')}},
        {"4 KB ASCII text", ascii4k},
        {"4 KB ASCII text with one escape at the end", ascii4k + "\""},
        {"flat object", {{"a", 1}, {"b", {1, 2}}}},
        {"empty containers", {{"o", Value::object()}, {"a", Value::array()}, {"in", {Value::array(), Value::object()}}}},
        {"top-level empty object", Value::object()},
        {"top-level empty array", Value::array()},
        {"keys needing escapes",
         {{"quote\"key", 1}, {"back\\slash", 2}, {"tab\tkey", 3}, {"中文键", 4}, {std::string("bad\xc3"), 5},
          {"", 6}, {"plain", {{"new\nline", Value::object()}}}}},
        {"nested", nested(4)},
        {"deeper than nlohmann's indent buffer", nested(140)},
        {"mixed array",
         {nullptr, true, 1, -1, 2.5, "s", Value::array(), Value::object(), {{"k", {"v", {1, {2, {3}}}}}}}},
        {"binary", {{"bytes", Value::binary({1, 2, 255}, 7)}, {"plain", Value::binary({})}}},
    };
}

}  // namespace

class JsonTextTest : public testsupport::PlatformTest {};

TEST_F(JsonTextTest, WritesExactlyWhatNlohmannWrites) {
    for (const auto& c : cases()) {
        for (int indent : {-1, 0, 2, 4}) {
            EXPECT_EQ(platform::jsonText(c.value, indent), nlohmannText(c.value, indent))
                << c.name << ", indent " << indent;
        }
    }
}

TEST_F(JsonTextTest, CompactAndIndentedLayouts) {
    const Value value = {{"a", 1}, {"b", {1, 2}}, {"c", Value::object()}, {"d", Value::array()}};
    EXPECT_EQ(platform::jsonText(value), R"({"a":1,"b":[1,2],"c":{},"d":[]})");
    EXPECT_EQ(platform::jsonText(value, 2), "{\n  \"a\": 1,\n  \"b\": [\n    1,\n    2\n  ],\n  \"c\": {},\n  \"d\": []\n}");
    EXPECT_EQ(platform::jsonText(value, 0), "{\n\"a\": 1,\n\"b\": [\n1,\n2\n],\n\"c\": {},\n\"d\": []\n}");
}

TEST_F(JsonTextTest, InvalidUTF8BecomesTheReplacementCharacterNotAnError) {
    EXPECT_EQ(platform::jsonText(Value(std::string("a\x80" "b"))), "\"a\xef\xbf\xbd" "b\"");
    EXPECT_EQ(platform::jsonText(Value{{std::string("k\xff"), "v"}}), "{\"k\xef\xbf\xbd\":\"v\"}");
}

// The second call uses the default indent and must add its text right after the first, with no
// separator.
TEST_F(JsonTextTest, AppendsAfterWhatIsAlreadyThere) {
    std::string out = "body=";
    platform::appendJsonText(out, Value{{"x", "say \"hi\""}, {"y", 2.5}}, 2);
    platform::appendJsonText(out, Value::array());
    EXPECT_EQ(out, "body={\n  \"x\": \"say \\\"hi\\\"\",\n  \"y\": 2.5\n}[]");
}
