/*
 * Checks how the home folder's path is chosen and how the folder is prepared, either kept as it is
 * or emptied for a fresh start. A successful prepare returns a holder of the home's lock, and a
 * second prepare is refused while that holder lives. Several tests drop the result at once, which
 * releases the lock before the next call. The refusal tests also check that the files already
 * there survive.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "app/HomeSetup.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& path, const std::string& text = "x") {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

TEST(HomeSetup, TheDefaultIsOneFolderInTheBuildTree) {
    const char* source = std::getenv("COMIC_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(HomeSetup::defaultHome(), fs::path(source) / "build" / "home");
    // An empty choice falls back to the second argument. The test needs COMIC_SOURCE_DIR set in
    // its environment.
    EXPECT_EQ(HomeSetup::choose("", HomeSetup::defaultHome()), HomeSetup::defaultHome());
}

TEST(HomeSetup, AGivenFolderIsMadeAbsolute) {
    EXPECT_EQ(HomeSetup::choose("/srv/home", "/fallback"), fs::path("/srv/home"));
    // A relative path is resolved against the working directory: from /work, "rel/home" becomes
    // /work/rel/home.
    EXPECT_EQ(HomeSetup::choose("rel/home", "/fallback"), fs::current_path() / "rel" / "home");
}

TEST(HomeSetup, KeepsWhatEarlierRunsLeft) {
    testsupport::TempDir dir;
    const fs::path home = dir.path() / "home";
    std::string error;
    ASSERT_TRUE(HomeSetup::prepare(home, false, error)) << error;
    writeFile(home / "Documents" / "Main.sqlite");
    // The first call's holder was a temporary, gone by now; kept in a variable, it would make this
    // call fail as in use.
    ASSERT_TRUE(HomeSetup::prepare(home, false, error)) << error;
    EXPECT_TRUE(fs::exists(home / "Documents" / "Main.sqlite"));
}

TEST(HomeSetup, FreshEmptiesAHomeFolderOfThisProgram) {
    testsupport::TempDir dir;
    const fs::path home = dir.path() / "home";
    for (const auto& entry : HomeSetup::ownEntries()) {
        // writeFile turns each entry into a folder with a file inside. The lock's name is left out
        // because a folder there would make the lock refuse the home.
        if (entry != HomeLock::kFileName) writeFile(home / entry / "inside");
    }
    writeFile(home / "Library" / "Caches" / "deep" / "file");
    std::string error;
    ASSERT_TRUE(HomeSetup::prepare(home, true, error)) << error;
    EXPECT_TRUE(fs::is_directory(home));
    // All but the lock the program holds while it runs.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(home)) left.push_back(entry.path().filename().string());
    // The holder is already released here, so the lock file outlasts its lock and later runs find
    // it in place.
    EXPECT_EQ(left, std::vector<std::string>{HomeLock::kFileName});
}

TEST(HomeSetup, FreshNeverEmptiesAHomeFolderInUse) {
    testsupport::TempDir dir;
    const fs::path home = dir.path() / "home";
    std::string error;
    auto first = HomeSetup::prepare(home, false, error);
    ASSERT_TRUE(first) << error;
    writeFile(home / "Documents" / "Main.sqlite");
    // The lock has to be taken before anything is deleted; emptying first would destroy the
    // running holder's database even though the call then fails.
    EXPECT_FALSE(HomeSetup::prepare(home, true, error));
    EXPECT_NE(error.find("in use"), std::string::npos) << error;
    EXPECT_TRUE(fs::exists(home / "Documents" / "Main.sqlite"));
    first.reset();
    EXPECT_TRUE(HomeSetup::prepare(home, true, error)) << error;
    EXPECT_FALSE(fs::exists(home / "Documents"));
}

TEST(HomeSetup, FreshMakesAMissingFolder) {
    testsupport::TempDir dir;
    std::string error;
    // Both "new" and "home" are missing, so the parent has to be created too.
    ASSERT_TRUE(HomeSetup::prepare(dir.path() / "new" / "home", true, error)) << error;
    EXPECT_TRUE(fs::is_directory(dir.path() / "new" / "home"));
}

TEST(HomeSetup, FreshLeavesAFolderWithOtherFilesAlone) {
    testsupport::TempDir dir;
    const fs::path home = dir.path();
    writeFile(home / "Documents" / "Main.sqlite");
    writeFile(home / "thesis.tex");
    std::string error;
    // One foreign entry stops the whole emptying. Documents is the program's own and could be
    // deleted, but it must survive as well, so the check has to cover the folder before the first
    // removal.
    EXPECT_FALSE(HomeSetup::prepare(home, true, error));
    EXPECT_NE(error.find(home.string()), std::string::npos) << error;
    EXPECT_NE(error.find("thesis.tex"), std::string::npos) << error;
    EXPECT_TRUE(fs::exists(home / "Documents" / "Main.sqlite"));
    EXPECT_TRUE(fs::exists(home / "thesis.tex"));
}

TEST(HomeSetup, AFileIsNoHomeFolder) {
    testsupport::TempDir dir;
    writeFile(dir.path() / "file");
    std::string error;
    // A plain file is refused in both modes; a fresh start must not delete it to make room for a
    // folder.
    for (bool fresh : {false, true}) {
        EXPECT_FALSE(HomeSetup::prepare(dir.path() / "file", fresh, error));
        EXPECT_NE(error.find("not a folder"), std::string::npos) << error;
    }
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "file"));
}

}  // namespace
