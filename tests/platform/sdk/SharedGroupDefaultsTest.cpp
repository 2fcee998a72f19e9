/*
 * Exercises the file behind a shared defaults group after writes that were not completed:
 * temporary files left beside it, and a file cut off in the middle. Each test gets the path from
 * fileForGroup, puts files there by hand and then opens the group to see what is read, removed or
 * kept.
 */
#include "platform/sdk/SharedGroupDefaults.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/DamagedFile.h"
#include "platform/foundation/HomeFolder.h"
#include "tests/support/TestEnvironment.h"

namespace {
namespace fs = std::filesystem;
using platform::SharedGroupDefaults;
using platform::Value;

class SharedGroupDefaultsTest : public testsupport::PlatformTest {};

TEST_F(SharedGroupDefaultsTest, OpeningRemovesUnfinishedWritesOfOtherProcesses) {
    const std::string group = "group.com.example.reader";
    const fs::path file = *SharedGroupDefaults::fileForGroup(group);
    {
        SharedGroupDefaults first(group);
        first.setObject(Value("v"), "k");
        ASSERT_TRUE(first.synchronize());
    }
    // The number after .tmp is a process id. With an own id of 500, stale ends in .tmp501-3 and
    // live in .tmp500-3. Only the first may go, as the other could belong to a write still under
    // way in this process.
    const fs::path stale = file.string() + ".tmp" + std::to_string(::getpid() + 1) + "-3";
    const fs::path live = file.string() + ".tmp" + std::to_string(::getpid()) + "-3";
    std::ofstream(stale) << "<plist>";
    std::ofstream(live) << "<plist>";

    SharedGroupDefaults second(group);
    EXPECT_EQ(second.objectForKey("k"), Value("v"));
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(live));
}

TEST_F(SharedGroupDefaultsTest, ADamagedFileIsKeptAsideAndANewOneWritten) {
    const std::string group = "group.com.example.reader";
    const fs::path file = *SharedGroupDefaults::fileForGroup(group);
    fs::create_directories(file.parent_path());
    // Cut off inside the string value, so k must read as missing and not as "kep".
    const std::string damaged = "<plist><dict><key>k</key><string>kep";
    std::ofstream(file, std::ios::binary) << damaged;

    SharedGroupDefaults defaults(group);
    EXPECT_FALSE(defaults.objectForKey("k"));
    defaults.setObject(Value("new"), "n");
    ASSERT_TRUE(defaults.synchronize());

    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
        // Only the start of the name is compared, the file's own name plus the marker, so the test
        // does not depend on what follows.
        if (entry.path().filename().string().starts_with(file.filename().string() + platform::DamagedFile::kMarker))
            kept.push_back(entry.path());
    }
    ASSERT_EQ(kept.size(), 1u);
    std::string bytes;
    ASSERT_TRUE(platform::readFile(kept.front(), bytes));
    EXPECT_EQ(bytes, damaged);
    // A new object has to read the value back from the file.
    EXPECT_EQ(SharedGroupDefaults(group).objectForKey("n"), Value("new"));
}

}  // namespace
