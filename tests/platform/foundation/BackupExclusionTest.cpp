/*
 * Checks how folders are marked as excluded from backup, going through the mark calls, the queries
 * and the list file that stores the marks. The tests follow a mark from setting to removal, then
 * cover refused items, a change of home folder and cleanup of an interrupted write. They depend on
 * the current home folder root, which decides where the list lives and which paths may be marked.
 */
#include "platform/foundation/BackupExclusion.h"

#include <gtest/gtest.h>

#include "platform/foundation/HomeFolder.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/UnfinishedWrite.h"

namespace fs = std::filesystem;
using platform::BackupExclusion;

namespace {

using BackupExclusionTest = testsupport::PlatformTest;

TEST_F(BackupExclusionTest, MarksExistingFoldersAndKeepsThemInTheHomeFolder) {
    const fs::path folder = platform::HomeFolder::library() / "vcomics";
    EXPECT_FALSE(BackupExclusion::setExcluded(folder, true)) << "a missing folder can't be marked";
    EXPECT_FALSE(BackupExclusion::isExcluded(folder));

    fs::create_directories(folder);
    ASSERT_TRUE(BackupExclusion::setExcluded(folder, true));
    ASSERT_TRUE(BackupExclusion::setExcluded(folder, true));  // marking twice keeps one entry
    EXPECT_TRUE(BackupExclusion::isExcluded(folder));
    EXPECT_TRUE(BackupExclusion::isExcluded(folder.string() + "/"));
    EXPECT_TRUE(BackupExclusion::isExcluded(folder / ".." / "vcomics"));
    EXPECT_FALSE(BackupExclusion::isExcluded(platform::HomeFolder::library()));

    // The marks are kept in a file inside the home folder and outlive the process's own state.
    ASSERT_TRUE(fs::exists(BackupExclusion::listPath()));
    // A reverse search that may start no later than position 0 can match just there, so a result
    // of 0 means the list's path begins with the home folder.
    EXPECT_EQ(BackupExclusion::listPath().string().rfind(home().string(), 0), 0u);
    std::string list;
    ASSERT_TRUE(platform::readFile(BackupExclusion::listPath(), list));
    // The entry is relative to the home folder and ends with a newline. Comparing the whole text
    // also shows that the second marking above added no duplicate line.
    EXPECT_EQ(list, "Library/vcomics\n");

    ASSERT_TRUE(BackupExclusion::setExcluded(folder, false));
    EXPECT_FALSE(BackupExclusion::isExcluded(folder));
}

TEST_F(BackupExclusionTest, RefusesItemsOutsideTheHomeFolder) {
    testsupport::TempDir outside;
    EXPECT_FALSE(BackupExclusion::setExcluded(outside.path(), true));
    // The home folder itself is refused too, not just paths outside it.
    EXPECT_FALSE(BackupExclusion::setExcluded(home(), true));
    EXPECT_FALSE(BackupExclusion::isExcluded(outside.path()));
    EXPECT_FALSE(fs::exists(BackupExclusion::listPath()));
}

TEST_F(BackupExclusionTest, EachHomeFolderHasItsOwnMarks) {
    const fs::path folder = platform::HomeFolder::library() / "stamps";
    fs::create_directories(folder);
    ASSERT_TRUE(BackupExclusion::setExcluded(folder, true));
    testsupport::TempDir other;
    platform::HomeFolder::setRoot(other.path());
    // The same relative path exists in both homes, so an answer carried over from the first root
    // would show up here as a wrong true.
    fs::create_directories(platform::HomeFolder::library() / "stamps");
    EXPECT_FALSE(BackupExclusion::isExcluded(platform::HomeFolder::library() / "stamps"));
    platform::HomeFolder::setRoot(home());
    EXPECT_TRUE(BackupExclusion::isExcluded(folder));
}

TEST_F(BackupExclusionTest, TheFirstChangeRemovesWhatInterruptedWritesOfTheListLeft) {
    // The leftover has to be in place before the first marking, since that change is what clears
    // it.
    const fs::path left = testsupport::leaveUnfinishedWrite(BackupExclusion::listPath());
    const fs::path folder = platform::HomeFolder::library() / "vcomics";
    fs::create_directories(folder);
    ASSERT_TRUE(BackupExclusion::setExcluded(folder, true));
    EXPECT_FALSE(fs::exists(left));
    EXPECT_TRUE(BackupExclusion::isExcluded(folder));
}

}  // namespace
