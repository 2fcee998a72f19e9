#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>
#include <sys/stat.h>

#include "platform/foundation/JsonParse.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/TestEnvironment.h"

using platform::PropertyList;
using platform::Value;

class PropertyListTest : public testsupport::PlatformTest {
protected:
    static bool logged(const std::string& part) {
        for (const auto& line : platform::Log::captured()) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }
};

TEST_F(PropertyListTest, EveryKindOfValueSurvivesAFileRoundTrip) {
    Value v = Value::object();
    v["text"] = "网络错误，请稍后再试";
    v["yes"] = true;
    v["no"] = false;
    v["count"] = 42;
    v["big"] = 9007199254740993LL;
    v["ratio"] = 0.25;
    v["when"] = platform::makeDateValue(1773472166);  // the XML form keeps whole seconds
    v["bytes"] = Value::binary({0, 1, 2, 255});
    v["list"] = Value::array({1, "two", Value::object({{"three", 3}})});
    v["empty"] = Value::object();
    auto path = home() / "Library" / "round.plist";
    ASSERT_TRUE(PropertyList::writeFile(path, v));
    auto back = PropertyList::readFile(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, v);
}

TEST_F(PropertyListTest, NegativeNumbersComeBackAsTheSameNumber) {
    auto path = home() / "neg.plist";
    ASSERT_TRUE(PropertyList::writeFile(path, Value::object({{"n", -5}})));
    auto back = PropertyList::readFile(path);
    ASSERT_TRUE(back);
    EXPECT_DOUBLE_EQ((*back)["n"].get<double>(), -5.0);
}

TEST_F(PropertyListTest, ADateBeyondTheListsRangeIsWrittenAsTheNearestItHolds) {
    // The list format counts whole seconds from 2001 in 32 bits.
    const double earliest = -2147483648.0 + 978307200.0;  // 1901-12-13
    const double latest = 2147483647.0 + 978307200.0;     // 2069-01-19
    const struct {
        const char* name;
        double written;
        double read;
    } cases[] = {
        {"year 2100", 4102444800.0, latest},
        {"year 1900", -2208988800.0, earliest},
        {"half a second before the earliest", earliest - 0.5, earliest},
        {"the latest itself", latest, latest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto back = PropertyList::parse(PropertyList::toXML(Value::object({{"when", platform::makeDateValue(c.written)}})));
        ASSERT_TRUE(back);
        ASSERT_TRUE(platform::isDateValue((*back)["when"]));
        EXPECT_DOUBLE_EQ(platform::dateValueSeconds((*back)["when"]), c.read);
    }
}

TEST_F(PropertyListTest, MissingFileGivesNothingWithoutALogLine) {
    EXPECT_FALSE(PropertyList::readFile(home() / "absent.plist"));
    EXPECT_TRUE(platform::Log::captured().empty());
}

TEST_F(PropertyListTest, MalformedFileGivesNothingAndALogLine) {
    const char* bodies[] = {
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key>",  // cut short
        "not a property list at all",
        "bplist00\x01\x02",  // binary header, garbage after it
    };
    int n = 0;
    for (const char* body : bodies) {
        auto path = home() / ("bad" + std::to_string(n++) + ".plist");
        std::ofstream(path) << body;
        platform::Log::clearCaptured();
        EXPECT_FALSE(PropertyList::readFile(path)) << body;
        EXPECT_TRUE(logged("malformed")) << body;
    }
}

// Property lists whose text under "name" holds a NUL byte ("ab", NUL, "cd"), beside "count" 7.
std::string xmlWithNulInText() {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        "\t<key>name</key>\n\t<string>ab";
    text.push_back('\0');
    return text + "cd</string>\n\t<key>count</key>\n\t<integer>7</integer>\n</dict>\n</plist>\n";
}

std::string binaryWithNulInText() {
    // Objects: 0 the dictionary, 1 "name", 2 "count", 3 the text, 4 the integer 7.
    const std::string objects[] = {
        std::string("\xD2\x01\x02\x03\x04", 5), std::string("\x54name", 5), std::string("\x55" "count", 6),
        std::string("\x55" "ab\0cd", 6), std::string("\x10\x07", 2),
    };
    std::string out = "bplist00";
    std::string offsets;
    for (const auto& object : objects) {
        offsets.push_back(static_cast<char>(out.size()));
        out += object;
    }
    const auto tableAt = static_cast<char>(out.size());
    out += offsets;
    // Trailer: 6 unused bytes, offset size 1, reference size 1, then 8-byte object count, top
    // object and offset-table position.
    out += std::string(6, '\0') + "\x01\x01";
    out += std::string(7, '\0') + "\x05" + std::string(8, '\0') + std::string(7, '\0') + tableAt;
    return out;
}

TEST_F(PropertyListTest, ATextWithANulByteIsReadAndTheRestOfTheListWithIt) {
    struct Case {
        const char* form;
        std::string bytes;
    } cases[] = {
        {"XML", xmlWithNulInText()},
        {"binary", binaryWithNulInText()},
    };
    for (const auto& c : cases) {
        auto path = home() / (std::string(c.form) + ".plist");
        std::ofstream(path, std::ios::binary) << c.bytes;
        auto read = PropertyList::readFile(path);
        ASSERT_TRUE(read) << c.form;
        // The text ends at its NUL byte.
        EXPECT_EQ((*read)["name"], "ab") << c.form;
        EXPECT_EQ((*read)["count"], 7) << c.form;

        // Written back, it reads the same again.
        ASSERT_TRUE(PropertyList::writeFile(path, *read)) << c.form;
        auto again = PropertyList::readFile(path);
        ASSERT_TRUE(again) << c.form;
        EXPECT_EQ((*again)["name"], "ab") << c.form;
        EXPECT_EQ((*again)["count"], 7) << c.form;
    }
}

// XML with `levels` arrays one inside the other, an empty one innermost.
std::string xmlNestedArrays(std::size_t levels) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    for (std::size_t i = 1; i < levels; ++i) text += "<array>";
    text += "<array/>";
    for (std::size_t i = 1; i < levels; ++i) text += "</array>";
    return text + "</plist>\n";
}

// A binary property list of the given objects (object 0 on top), with 4-byte offsets and references.
std::string binaryList(const std::vector<std::string>& objects) {
    auto bigEndian = [](std::uint64_t value, int width) {
        std::string out;
        for (int i = width - 1; i >= 0; --i) out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
        return out;
    };
    std::string out = "bplist00", offsets;
    for (const auto& object : objects) {
        offsets += bigEndian(out.size(), 4);
        out += object;
    }
    const std::size_t tableAt = out.size();
    out += offsets + std::string(6, '\0') + "\x04\x04";
    return out + bigEndian(objects.size(), 8) + bigEndian(0, 8) + bigEndian(tableAt, 8);
}

// A container object: an array (or with `dictionary`, a dictionary of key and value references).
std::string binaryContainer(const std::vector<std::uint32_t>& references, bool dictionary = false) {
    const std::size_t count = dictionary ? references.size() / 2 : references.size();
    const char type = dictionary ? '\xD0' : '\xA0';
    std::string out;
    if (count < 15) out.push_back(static_cast<char>(type | count));
    else out += std::string{static_cast<char>(type | 0x0F), '\x10', static_cast<char>(count)};
    for (auto ref : references)
        out += std::string{static_cast<char>(ref >> 24), static_cast<char>(ref >> 16 & 0xFF),
                           static_cast<char>(ref >> 8 & 0xFF), static_cast<char>(ref & 0xFF)};
    return out;
}

// `levels` arrays one inside the other around the integer 1; with `twice`, each array refers to
// the next one twice.
std::string binaryNestedArrays(std::size_t levels, bool twice = false) {
    std::vector<std::string> objects;
    for (std::uint32_t i = 0; i < levels; ++i)
        objects.push_back(twice ? binaryContainer({i + 1, i + 1}) : binaryContainer({i + 1}));
    objects.push_back(std::string("\x10\x01", 2));
    return binaryList(objects);
}

// The levels of arrays in a value, walked without recursion (first items only).
std::size_t arrayDepth(const Value& value) {
    std::size_t depth = 0;
    for (const Value* at = &value; at->is_array(); at = &at->front()) {
        ++depth;
        if (at->empty()) break;
    }
    return depth;
}

TEST_F(PropertyListTest, ListsNestedTooDeeplyOrOpeningIntoTooManyValuesAreMalformed) {
    // Forty values under distinct keys, all referring to one shared text: sharing leaves is how
    // binary lists are written, and it is read.
    std::vector<std::string> sharedText{""};
    std::vector<std::uint32_t> entries;
    for (std::uint32_t i = 0; i < 40; ++i) {
        entries.push_back(i + 1);
        sharedText.push_back("\x52k" + std::string(1, static_cast<char>('A' + i)));
    }
    for (int i = 0; i < 40; ++i) entries.push_back(41);
    sharedText[0] = binaryContainer(entries, true);
    sharedText.push_back("\x51v");

    std::string openingArrayTags;
    for (int i = 0; i < 600; ++i) openingArrayTags += "<array>";

    const std::size_t bound = platform::kMaxJsonDepth;
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<std::size_t> depth;  // nothing: refused
    } cases[] = {
        {"XML at the bound", xmlNestedArrays(bound), bound},
        {"XML one past the bound", xmlNestedArrays(bound + 1), std::nullopt},
        {"XML 20,000 levels deep", xmlNestedArrays(20000), std::nullopt},
        {"XML with array tags in a comment", "<plist version=\"1.0\"><!-- " + openingArrayTags +
                                                 " --><array><integer>1</integer></array></plist>", 1},
        {"binary at the bound", binaryNestedArrays(bound), bound},
        {"binary one past the bound", binaryNestedArrays(bound + 1), std::nullopt},
        {"binary 100,000 levels deep", binaryNestedArrays(100000), std::nullopt},
        {"binary, each of 40 levels referring twice to the next", binaryNestedArrays(40, true), std::nullopt},
        {"binary array inside itself", binaryList({binaryContainer({1}), binaryContainer({0})}), std::nullopt},
        {"binary values sharing one text", binaryList(sharedText), 0},
    };
    for (const auto& c : cases) {
        const auto value = PropertyList::parse(c.bytes);
        EXPECT_EQ(value.has_value(), c.depth.has_value()) << c.name;
        if (value && c.depth) {
            EXPECT_EQ(arrayDepth(*value), *c.depth) << c.name;
        }
    }
    const auto shared = PropertyList::parse(binaryList(sharedText));
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->size(), 40u);
    EXPECT_EQ((*shared)["kA"], "v");
}

TEST_F(PropertyListTest, EveryReadSeesTheFileAsItIsNow) {
    // Each step rewrites the same path; a read must follow the bytes on disk, also when the size
    // and the second of the change stay the same.
    auto path = home() / "changing.plist";
    auto write = [&](const std::string& body) { std::ofstream(path, std::ios::trunc) << body; };
    auto xml = [](const std::string& value) {
        return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>k</key><string>" + value +
               "</string></dict></plist>";
    };
    ASSERT_TRUE(PropertyList::writeFile(path, Value::object({{"k", "one"}})));
    ASSERT_TRUE(PropertyList::readFile(path));
    EXPECT_EQ((*PropertyList::readFile(path))["k"], "one");

    write(xml("aaaa"));
    EXPECT_EQ((*PropertyList::readFile(path))["k"], "aaaa");
    auto held = PropertyList::readFileShared(path);
    write(xml("bbbb"));  // same length
    EXPECT_EQ((*PropertyList::readFile(path))["k"], "bbbb");
    EXPECT_EQ((*PropertyList::readFileShared(path))["k"], "bbbb");
    ASSERT_TRUE(held);
    EXPECT_EQ((*held)["k"], "aaaa");  // a value already handed out stays as it was read
    write("not a property list at all");
    EXPECT_FALSE(PropertyList::readFile(path));
    write(xml("bbbb"));
    EXPECT_EQ((*PropertyList::readFile(path))["k"], "bbbb");
    std::filesystem::remove(path);
    EXPECT_FALSE(PropertyList::readFile(path));
}

TEST_F(PropertyListTest, ASettledFileChangedInPlaceIsSeenAtTheNextRead) {
    // A file whose last change is a few seconds old is not read again while its stamp holds; a
    // rewrite in place of the same length, or a replacement by rename, must still be seen.
    auto path = home() / "settled.plist";
    auto xml = [](const std::string& value) {
        return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>k</key><string>" + value +
               "</string></dict></plist>";
    };
    std::ofstream(path, std::ios::trunc) << xml("aaaa");
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    EXPECT_EQ((*PropertyList::readFile(path))["k"], "aaaa");
    EXPECT_EQ((*PropertyList::readFileShared(path))["k"], "aaaa");

    std::ofstream(path, std::ios::in | std::ios::out) << xml("bbbb");  // same length, same inode
    EXPECT_EQ((*PropertyList::readFileShared(path))["k"], "bbbb");

    auto replacement = home() / "settled.plist.new";
    std::ofstream(replacement, std::ios::trunc) << xml("cccc");
    std::filesystem::rename(replacement, path);
    EXPECT_EQ((*PropertyList::readFile(path))["k"], "cccc");
    std::filesystem::remove(path);
    EXPECT_FALSE(PropertyList::readFileShared(path));
}

TEST_F(PropertyListTest, AValueReadIsTheCallersOwn) {
    auto path = home() / "shared.plist";
    ASSERT_TRUE(PropertyList::writeFile(path, Value::object({{"k", "v"}})));
    auto first = PropertyList::readFile(path);
    ASSERT_TRUE(first);
    (*first)["k"] = "changed";
    EXPECT_EQ((*PropertyList::readFile(path))["k"], "v");
}

TEST_F(PropertyListTest, ADirectoryIsNotAPropertyList) {
    std::filesystem::create_directories(home() / "folder.plist");
    EXPECT_FALSE(PropertyList::readFile(home() / "folder.plist"));
}

TEST_F(PropertyListTest, EmptyFileIsMalformed) {
    auto path = home() / "empty.plist";
    std::ofstream{path};
    EXPECT_FALSE(PropertyList::readFile(path));
    EXPECT_TRUE(logged("malformed"));
}

TEST_F(PropertyListTest, WrittenFilesAreOwnerOnlyWhenAsked) {
    auto path = home() / "private.plist";
    ASSERT_TRUE(PropertyList::writeFile(path, Value::object({{"a", 1}}), true));
    struct stat st{};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A binary list of one dictionary {key: 1}, the key stored as ASCII (0x5_) or UTF-16 (0x6_) text.
std::string binaryDictionaryWithKey(unsigned char marker, const std::string& keyBytes) {
    std::string b = "bplist00";
    b += "\xD1\x01\x02";  // object 0: a dictionary of one key (object 1) and one value (object 2)
    const auto keyAt = b.size();
    b += static_cast<char>(marker);
    b += keyBytes;
    const auto valueAt = b.size();
    b += std::string("\x10\x01", 2);  // object 2: the integer 1
    const auto table = b.size();
    b += static_cast<char>(8);
    b += static_cast<char>(keyAt);
    b += static_cast<char>(valueAt);
    std::string trailer(32, '\0');
    trailer[6] = 1;   // offset size
    trailer[7] = 1;   // reference size
    trailer[15] = 3;  // objects
    trailer[23] = 0;  // top object
    trailer[31] = static_cast<char>(table);
    return b + trailer;
}

TEST_F(PropertyListTest, ABinaryDictionaryKeyHoldingANulIsMalformedNotFatal) {
    struct Case {
        const char* what;
        unsigned char marker;
        std::string key;
        std::optional<std::string> read;  // the key read back; nothing when the list is refused
    };
    const std::vector<Case> cases = {
        {"plain ASCII key", 0x53, "a_b", "a_b"},
        {"ASCII key with a NUL", 0x53, std::string("a\0b", 3), std::nullopt},
        {"plain UTF-16 key", 0x62, std::string("\0a\0b", 4), "ab"},
        {"UTF-16 key with a NUL unit", 0x62, std::string("\0a\0\0", 4), std::nullopt},
    };
    for (const auto& c : cases) {
        const auto value = PropertyList::parse(binaryDictionaryWithKey(c.marker, c.key));
        if (c.read) {
            ASSERT_TRUE(value) << c.what;
            EXPECT_EQ((*value)[*c.read], 1) << c.what;
        } else {
            EXPECT_FALSE(value) << c.what;
        }
    }
}
