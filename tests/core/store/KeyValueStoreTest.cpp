// The heads of the rows whose ids begin with a prefix: the first bytes of each value, whatever its
// length, how it was stored (as bytes or as text) and where it lies in the file; rows of other ids
// are left out.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <SQLiteCpp/SQLiteCpp.h>

#include "core/store/KeyValueStore.h"
#include "tests/support/TestEnvironment.h"

namespace {

using Heads = std::vector<std::pair<std::string, std::string>>;

// A value of `size` bytes whose every byte tells its place, so that a head read from anywhere
// else shows.
std::string valueOf(std::size_t size, char seed) {
    std::string value(size, '\0');
    for (std::size_t i = 0; i < size; ++i) value[i] = static_cast<char>(seed + i * 7);
    return value;
}

TEST(KeyValueStoreHeadsTest, HeadsAreTheFirstBytesOfEachValueUnderThePrefix) {
    testsupport::TempDir dir;
    const auto path = dir.path() / "store.db";
    KeyValueStore store(path);
    ASSERT_TRUE(store.createTableWithName("t"));

    const std::string small = valueOf(3, 'a');           // shorter than the head asked for
    const std::string page = valueOf(5'000, 'b');        // past one page of the file
    const std::string large = valueOf(300'000, 'c');     // many pages
    ASSERT_TRUE(store.putDataObject(small, "p_1", "t"));
    ASSERT_TRUE(store.putDataObject(large, "p_2", "t"));
    ASSERT_TRUE(store.putDataObject(page, "p_10", "t"));
    ASSERT_TRUE(store.putDataObject(valueOf(9, 'd'), "p", "t"));    // the prefix shortened
    ASSERT_TRUE(store.putDataObject(valueOf(9, 'e'), "q_1", "t"));  // past the prefix
    ASSERT_TRUE(store.putDataObject(valueOf(9, 'f'), "o_1", "t"));  // before it
    {
        // A row written by other code, its value stored as text.
        SQLite::Database db(path.string(), SQLite::OPEN_READWRITE);
        db.exec("INSERT INTO t (id, json, createdTime) VALUES ('p_3', 'text value', '0')");
    }

    const Heads expected = {
        {"p_1", small}, {"p_10", page.substr(0, 9)}, {"p_2", large.substr(0, 9)}, {"p_3", "text valu"}};
    EXPECT_EQ(store.getObjectHeadsWithPrefix("p_", 9, "t"), expected);
    // A row changed since: its new head.
    ASSERT_TRUE(store.putDataObject(valueOf(2, 'g'), "p_2", "t"));
    EXPECT_EQ(store.getObjectHeadsWithPrefix("p_2", 9, "t"), (Heads{{"p_2", valueOf(2, 'g')}}));
    EXPECT_EQ(store.getObjectHeadsWithPrefix("p_5", 9, "t"), Heads{});
    EXPECT_EQ(store.getObjectHeadsWithPrefix("p_", 9, "no table"), Heads{});
}

}  // namespace
