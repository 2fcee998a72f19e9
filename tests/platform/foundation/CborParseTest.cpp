// Reading stored CBOR back: the nesting bound counted without recursion, strings stepped over by
// their length, malformed bytes.
#include <string>

#include "platform/foundation/CborParse.h"
#include "platform/foundation/JsonParse.h"
#include "platform/foundation/Value.h"
#include "tests/support/TestEnvironment.h"

using platform::Value;

namespace {

// `levels` one-item arrays, one inside the other, around the number 1.
std::string cborArrays(std::size_t levels) { return std::string(levels, '\x81') + '\x01'; }

// `levels` arrays without a count, each ended by a break byte.
std::string cborOpenArrays(std::size_t levels) {
    return std::string(levels, '\x9f') + '\x01' + std::string(levels, '\xff');
}

// `levels` one-entry maps, one inside the other, each under the key "k".
std::string cborMaps(std::size_t levels) {
    std::string bytes;
    for (std::size_t i = 0; i < levels; ++i) bytes += "\xa1\x61k";
    return bytes + '\x01';
}

// A byte string of 255 bytes that would each open an array if they were read as heads.
std::string cborBytesLikeArrayHeads() { return "\x81\x58\xff" + std::string(255, '\x81'); }

// An array of `count` two-level arrays: many heads, depth 3.
std::string cborShallowSiblings(int count) {
    std::string bytes = "\x99";
    bytes += static_cast<char>(count >> 8);
    bytes += static_cast<char>(count & 0xff);
    for (int i = 0; i < count; ++i) bytes += "\x81\x80";
    return bytes;
}

TEST(CborParseTest, NestingUpToTheBoundIsReadAndDeeperIsRefused) {
    const std::size_t limit = platform::kMaxJsonDepth;
    struct Case {
        const char* name;
        std::string bytes;
        bool read;
    } cases[] = {
        {"arrays at the bound", cborArrays(limit), true},
        {"arrays one past", cborArrays(limit + 1), false},
        {"maps at the bound", cborMaps(limit), true},
        {"maps one past", cborMaps(limit + 1), false},
        {"arrays without a count at the bound", cborOpenArrays(limit), true},
        {"arrays without a count one past", cborOpenArrays(limit + 1), false},
        // A cached entry 100,000 levels deep (100 KB): the reader alone would overflow the stack.
        {"a hundred thousand levels", cborArrays(100000), false},
        {"a hundred thousand maps", cborMaps(100000), false},
        {"a hundred thousand arrays without a count", cborOpenArrays(100000), false},
        {"a hundred thousand tags", std::string(100000, '\xc6') + '\x01', false},
        // Depth is the deepest point: many shallow siblings are fine, and so are string bytes.
        {"many shallow siblings", cborShallowSiblings(3000), true},
        {"a byte string of array heads", cborBytesLikeArrayHeads(), true},
        // Malformed bytes are refused by the reader, without a crash.
        {"cut short inside an array", cborArrays(40).substr(0, 40), false},
        {"a string longer than the bytes", "\x81\x5a\xff\xff\xff\xff", false},
        {"a break with nothing open", "\xff", false},
        {"a reserved head", "\x81\x1c", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        const Value value = platform::parseCbor(c.bytes);
        EXPECT_EQ(!value.is_discarded(), c.read) << c.name;
        if (c.read) {
            EXPECT_EQ(value, Value::from_cbor(c.bytes)) << c.name;
        }
    }
}

TEST(CborParseTest, WhatIsWrittenFromReadJsonReadsBack) {
    const Value deepest = platform::parseJson(std::string(platform::kMaxJsonDepth, '[') +
                                              std::string(platform::kMaxJsonDepth, ']'));
    const Value mixed = Value::parse(R"({"a":[1,2.5,"三",null,true,{"b":[]}],"c":{"d":"e"}})");
    for (const Value& value : {deepest, mixed}) {
        const auto bytes = Value::to_cbor(value);
        EXPECT_EQ(platform::parseCbor(std::string(bytes.begin(), bytes.end())), value);
    }
}

}  // namespace
