/*
 * Exercises the measuring, creating and clearing of the reader's image cache on real files below
 * the test's home. Tests build trees under cache() with writeBytes, call the static functions of
 * ReadFileHelper, and compare the answer with a size in units of 1048576 bytes or with what is
 * left on disk. The remover that one test swaps is static state which outlives the fixture object,
 * so TearDown puts it back before the base class tears down.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/HomeFolder.h"
#include "reader/state/ReadFileHelper.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

// Parent folders are made first because an ofstream does not create them. The temporary stream
// closes at the end of its statement, so the bytes are on disk before a caller measures them.
void writeBytes(const fs::path& path, std::size_t count) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << std::string(count, 'x');
}

class ReadFileHelperTest : public testsupport::PlatformTest {
protected:
    void TearDown() override {
        ReadFileHelper::setRemoverForTesting({});
        std::error_code ec;
        // Opens the folder that the links test locked, so that its contents can be listed and
        // deleted again. The error code swallows the failure in tests that made no such folder.
        fs::permissions(cache() / "locked", fs::perms::owner_all, ec);
        PlatformTest::TearDown();
    }
    static fs::path cache() { return platform::HomeFolder::caches() / "ImageCache"; }
};

TEST_F(ReadFileHelperTest, TheCacheLivesUnderCachesAndIsMadeWhenAskedFor) {
    EXPECT_FALSE(fs::exists(cache()));
    EXPECT_EQ(ReadFileHelper::folderSizeAtPath(), 0.0);  // measuring makes nothing
    EXPECT_FALSE(fs::exists(cache()));
    EXPECT_EQ(ReadFileHelper::readCacheRootDir(), cache());
    EXPECT_TRUE(fs::is_directory(cache()));
    EXPECT_EQ(ReadFileHelper::folderSizeAtPath(), 0.0);
}

TEST_F(ReadFileHelperTest, SizeSumsTheFilesOfEveryLevelInMegabytes) {
    writeBytes(cache() / "A1B2", 1u << 20);
    writeBytes(cache() / "sub" / "deeper" / "C3D4", 1u << 19);
    // 1 << 20 bytes are 1 MB and 1 << 19 are 0.5, which gives 1.5 exactly in a double.
    EXPECT_DOUBLE_EQ(ReadFileHelper::folderSizeAtPath(), 1.5);
}

TEST_F(ReadFileHelperTest, LinksCountAsThemselvesAndUnreadableEntriesAreSkipped) {
    testsupport::TempDir outside;
    writeBytes(outside.path() / "big", 5u << 20);
    writeBytes(cache() / "page", 1u << 20);
    // Following this link would add 5 MB from outside the cache, and following "loop" would never
    // end.
    fs::create_symlink(outside.path() / "big", cache() / "to-big");
    fs::create_directory_symlink(outside.path(), cache() / "to-outside");
    fs::create_directory_symlink(cache(), cache() / "loop");
    fs::create_symlink(cache() / "nowhere", cache() / "dangling");
    writeBytes(cache() / "locked" / "hidden", 1u << 19);
    fs::permissions(cache() / "locked", fs::perms::none);

    // A symbolic link's own size is the length of its target's path in bytes, so the four links
    // add these four lengths.
    const double links = static_cast<double>((outside.path() / "big").native().size() + outside.path().native().size() +
                                              cache().native().size() + (cache() / "nowhere").native().size()) /
                         1048576.0;
    // The super-user reads a folder without permissions all the same.
    const double locked = ::geteuid() == 0 ? 0.5 : 0.0;
    EXPECT_DOUBLE_EQ(ReadFileHelper::folderSizeAtPath(), 1.0 + locked + links);
}

TEST_F(ReadFileHelperTest, FileSizeOfAMissingPathIsZero) {
    writeBytes(home() / "f", 1234);
    EXPECT_EQ(ReadFileHelper::fileSizeAtPath(home() / "f"), 1234);
    EXPECT_EQ(ReadFileHelper::fileSizeAtPath(home() / "missing"), 0);
    // A folder exists but reports zero, like a missing path.
    EXPECT_EQ(ReadFileHelper::fileSizeAtPath(home()), 0);
}

TEST_F(ReadFileHelperTest, ClearingRemovesTheFolderAndSucceedsWhenItIsAbsent) {
    writeBytes(cache() / "sub" / "page", 300);
    EXPECT_TRUE(ReadFileHelper::clearReadCache());
    EXPECT_FALSE(fs::exists(cache()));
    EXPECT_TRUE(fs::exists(platform::HomeFolder::caches()));
    EXPECT_TRUE(ReadFileHelper::clearReadCache());
    EXPECT_EQ(ReadFileHelper::folderSizeAtPath(), 0.0);
}

TEST_F(ReadFileHelperTest, AFailedRemovalIsReported) {
    writeBytes(cache() / "page", 300);
    ReadFileHelper::setRemoverForTesting([](const fs::path&) { return false; });
    EXPECT_FALSE(ReadFileHelper::clearReadCache());
}

TEST_F(ReadFileHelperTest, ALinkInPlaceOfTheFolderIsRemovedWithoutTouchingItsTarget) {
    testsupport::TempDir outside;
    writeBytes(outside.path() / "keep", 10);
    fs::create_directory_symlink(outside.path(), cache());
    EXPECT_EQ(ReadFileHelper::folderSizeAtPath(), 0.0);
    EXPECT_TRUE(ReadFileHelper::clearReadCache());
    // symlink_status looks at the link itself; a plain exists would follow it to the target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(cache())));
    EXPECT_TRUE(fs::exists(outside.path() / "keep"));
}

}  // namespace
