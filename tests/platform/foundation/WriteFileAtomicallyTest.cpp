#include <algorithm>

#include <gtest/gtest.h>

#include "platform/foundation/HomeFolder.h"
#include "tests/support/TestEnvironment.h"

namespace fs = std::filesystem;
using platform::WriteDurability;

namespace {

using WriteFileAtomicallyTest = testsupport::PlatformTest;

// Turns the disk-full switch on for one scope.
struct DiskFull {
    DiskFull() { platform::setDiskFullForTesting(true); }
    ~DiskFull() { platform::setDiskFullForTesting(false); }
};

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(WriteFileAtomicallyTest, BothDurabilitiesReplaceTheFileWhole) {
    for (auto durability : {WriteDurability::Flushed, WriteDurability::RenamedOnly}) {
        const fs::path folder = home() / (durability == WriteDurability::Flushed ? "flushed" : "renamed");
        const fs::path file = folder / "0";
        ASSERT_TRUE(platform::writeFileAtomically(file, "first", true, durability));
        ASSERT_TRUE(platform::writeFileAtomically(file, std::string("\0second", 7), true, durability));
        std::string bytes;
        ASSERT_TRUE(platform::readFile(file, bytes));
        EXPECT_EQ(bytes, std::string("\0second", 7));
        EXPECT_EQ(namesIn(folder), std::vector<std::string>{"0"}) << "no temporary file is left";
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    }
}

TEST_F(WriteFileAtomicallyTest, DiskFullSwitchFailsEveryWriteAndLeavesTheOldFile) {
    const fs::path file = home() / "pages" / "3";
    ASSERT_TRUE(platform::writeFileAtomically(file, "old bytes"));
    {
        DiskFull full;
        for (const std::string& bytes : {std::string("new bytes"), std::string()}) {
            for (auto durability : {WriteDurability::Flushed, WriteDurability::RenamedOnly}) {
                EXPECT_FALSE(platform::writeFileAtomically(file, bytes, true, durability));
                EXPECT_FALSE(platform::writeFileAtomically(home() / "pages" / "4", bytes, true, durability));
            }
        }
    }
    std::string bytes;
    ASSERT_TRUE(platform::readFile(file, bytes));
    EXPECT_EQ(bytes, "old bytes");
    EXPECT_EQ(namesIn(home() / "pages"), std::vector<std::string>{"3"});
    EXPECT_TRUE(platform::writeFileAtomically(file, "after"));
}

}  // namespace
