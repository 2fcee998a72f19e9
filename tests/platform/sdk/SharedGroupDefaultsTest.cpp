#include "platform/sdk/SharedGroupDefaults.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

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
    const fs::path stale = file.string() + ".tmp" + std::to_string(::getpid() + 1) + "-3";
    const fs::path live = file.string() + ".tmp" + std::to_string(::getpid()) + "-3";
    std::ofstream(stale) << "<plist>";
    std::ofstream(live) << "<plist>";

    SharedGroupDefaults second(group);
    EXPECT_EQ(second.objectForKey("k"), Value("v"));
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(live));
}

}  // namespace
