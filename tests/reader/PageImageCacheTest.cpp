// The page image cache stays within its cap: a write past it removes the least recently used
// files, and a folder found over the cap is brought within it.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/FolderTrim.h"
#include "reader/views/PageImageCache.h"
#include "tests/support/RefusingPort.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

class PageImageCacheTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        PageImageCache::setCapBytesForTesting(10'000);
    }
    void TearDown() override {
        PageImageCache::setCapBytesForTesting(0);
        PlatformTest::TearDown();
    }
    static fs::path pathOf(const std::string& name) { return *PageImageCache::pathForURL(testsupport::unreachableAddress(name)); }
    static bool write(const std::string& name, std::size_t bytes = 1000) {
        return PageImageCache::writeFile(pathOf(name), std::string(bytes, 'p'));
    }
    static std::uintmax_t folderBytes() { return platform::trimFolderToBytes(pathOf("x").parent_path(), UINTMAX_MAX); }
};

TEST_F(PageImageCacheTest, WritesPastTheCapRemoveTheLeastRecentlyUsedFiles) {
    EXPECT_EQ(PageImageCache::capBytes(), 10'000u);
    ASSERT_TRUE(write("kept"));
    // Nine more fill the cap; they are older than anything used from here on.
    const auto past = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (int i = 1; i <= 9; ++i) {
        ASSERT_TRUE(write("page" + std::to_string(i)));
        fs::last_write_time(pathOf("page" + std::to_string(i)), past + std::chrono::seconds(i));
    }
    EXPECT_EQ(folderBytes(), 10'000u);
    PageImageCache::markUsed(pathOf("kept"));  // the first one written, read again since

    ASSERT_TRUE(write("new"));
    // Down to nine tenths of the cap: the two least recently used went.
    EXPECT_EQ(folderBytes(), 9'000u);
    EXPECT_FALSE(fs::exists(pathOf("page1")));
    EXPECT_FALSE(fs::exists(pathOf("page2")));
    for (const char* name : {"kept", "new", "page3", "page9"}) EXPECT_TRUE(fs::exists(pathOf(name))) << name;

    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(write("more" + std::to_string(i), 700));
        EXPECT_LE(folderBytes(), 10'000u);
    }
}

TEST_F(PageImageCacheTest, AFolderFoundOverTheCapIsBroughtWithinIt) {
    // Files left from before (a larger cap, another run), older than the new one.
    const auto past = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (int i = 0; i < 15; ++i) {
        const fs::path path = pathOf("old" + std::to_string(i));
        std::ofstream(path, std::ios::binary) << std::string(1000, 'o');
        fs::last_write_time(path, past + std::chrono::seconds(i));
    }
    ASSERT_TRUE(write("first"));
    EXPECT_LE(folderBytes(), 10'000u);
    EXPECT_TRUE(fs::exists(pathOf("first")));
    EXPECT_FALSE(fs::exists(pathOf("old0")));
    EXPECT_TRUE(fs::exists(pathOf("old14")));
}

}  // namespace
