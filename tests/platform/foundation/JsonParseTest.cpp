// Reading JSON from outside: the nesting bound, brackets inside strings, malformed text.
#include <string>

#include "platform/foundation/JsonParse.h"
#include "platform/foundation/Value.h"
#include "tests/support/TestEnvironment.h"

using platform::Value;

namespace {

// `levels` arrays, one inside the other, around `inner`.
std::string nestedArrays(std::size_t levels, const std::string& inner = "") {
    return std::string(levels, '[') + inner + std::string(levels, ']');
}

// `levels` objects, one inside the other, each under the key "k".
std::string nestedObjects(std::size_t levels) {
    std::string text;
    for (std::size_t i = 0; i < levels; ++i) text += i + 1 < levels ? "{\"k\":" : "{}";
    return text + std::string(levels - 1, '}');
}

// An array of `count` two-level arrays: many brackets, depth 3.
std::string shallowSiblings(int count) {
    std::string text = "[";
    for (int i = 0; i < count; ++i) text += i ? ",[[]]" : "[[]]";
    return text + "]";
}

// The number of array and object levels of a value, walked without recursion.
std::size_t depthOf(const Value& value) {
    std::size_t depth = 0;
    const Value* at = &value;
    while (at->is_structured()) {
        ++depth;
        if (at->empty()) break;
        at = at->is_array() ? &at->front() : &at->begin().value();
    }
    return depth;
}

TEST(JsonParseTest, NestingUpToTheBoundIsReadAndOnePastItIsRefused) {
    const std::size_t limit = platform::kMaxJsonDepth;
    struct Case {
        const char* name;
        std::string text;
        bool read;
    } cases[] = {
        {"arrays at the bound", nestedArrays(limit), true},
        {"arrays one past", nestedArrays(limit + 1), false},
        {"objects at the bound", nestedObjects(limit), true},
        {"objects one past", nestedObjects(limit + 1), false},
        {"mixed at the bound", "{\"a\":" + nestedArrays(limit - 1, "1") + "}", true},
        {"mixed one past", "{\"a\":" + nestedArrays(limit, "1") + "}", false},
        // A 20 KB reply: ten thousand levels.
        {"ten thousand levels", nestedArrays(10000), false},
        // Depth is the deepest point, not the count of brackets: many shallow siblings are fine.
        {"many shallow siblings", shallowSiblings(2000), true},
    };
    for (const auto& c : cases) {
        Value value = platform::parseJson(c.text);
        EXPECT_EQ(!value.is_discarded(), c.read) << c.name;
        if (c.read) {
            EXPECT_EQ(value, Value::parse(c.text)) << c.name;
        }
    }
    EXPECT_EQ(depthOf(platform::parseJson(nestedArrays(limit))), limit);
}

TEST(JsonParseTest, BracketsInsideTextsDoNotCount) {
    const std::string manyOpen(3 * platform::kMaxJsonDepth, '[');
    struct Case {
        const char* name;
        std::string text;
        bool read;
    } cases[] = {
        {"brackets in a text", "[\"" + manyOpen + "\"]", true},
        {"brackets in a key", "{\"" + manyOpen + "\":1}", true},
        // An escaped quote does not end the text: the brackets after it are still inside it.
        {"after an escaped quote", "[\"\\\"" + manyOpen + "\"]", true},
        // An escaped backslash does: the brackets after the closing quote count.
        {"after an escaped backslash", "[\"\\\\\"," + nestedArrays(platform::kMaxJsonDepth) + "]", false},
    };
    for (const auto& c : cases) {
        Value value = platform::parseJson(c.text);
        EXPECT_EQ(!value.is_discarded(), c.read) << c.name;
        if (c.read) {
            EXPECT_EQ(value, Value::parse(c.text)) << c.name;
        }
    }
}

TEST(JsonParseTest, MalformedTextIsDiscardedAndValidTextReadsAsNlohmannReadsIt) {
    for (const std::string text : {"", "{", "[1,]", "{\"a\":1}x", "\"open", "]]]", "nul", "\"\\", "<html></html>"}) {
        EXPECT_TRUE(platform::parseJson(text).is_discarded()) << text;
    }
    for (const std::string text : {"0", "-1.5e3", "\"漫画\"", "null", "true", "[]", "{}",
                                   R"({"code":"200","info":{"list":[1,"two",null,{"x":[]}]}})"}) {
        Value value = platform::parseJson(text);
        ASSERT_FALSE(value.is_discarded()) << text;
        EXPECT_EQ(value, Value::parse(text)) << text;
    }
}

}  // namespace
