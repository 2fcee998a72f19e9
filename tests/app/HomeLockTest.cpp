/*
 * Checks how one holder at a time claims a home folder through a lock file carrying its process
 * id. Each test works in a temporary folder, calls acquire, then compares the file's text and the
 * error text with what is expected. The claim lasts as long as the returned holder, so resetting
 * it or leaving its scope lets the next acquire succeed. The file's text alone claims nothing: a
 * leftover id line or an empty file is taken over, while foreign content is refused and kept.
 */
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <fstream>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include "app/HomeLock.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

std::string fileText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(HomeLock, ASecondHolderIsRefusedWithTheFirstOnesProcessId) {
    testsupport::TempDir home;
    std::string error;
    auto first = HomeLock::acquire(home.path(), error);
    ASSERT_TRUE(first) << error;
    const std::string written = fileText(home.path() / HomeLock::kFileName);
    // The whole file is compared, line end included: process 4242 must leave exactly "comicreader
    // pid 4242" and a line break.
    EXPECT_EQ(written, "comicreader pid " + std::to_string(::getpid()) + "\n");

    // A second open of the file is a second holder, as another process would be.
    EXPECT_FALSE(HomeLock::acquire(home.path(), error));
    EXPECT_NE(error.find("in use"), std::string::npos) << error;
    EXPECT_NE(error.find("process " + std::to_string(::getpid())), std::string::npos) << error;
    // A refused attempt must not truncate or rewrite the file, or the holder's id would be lost to
    // later callers.
    EXPECT_EQ(fileText(home.path() / HomeLock::kFileName), written);

    first.reset();
    EXPECT_TRUE(HomeLock::acquire(home.path(), error)) << error;
}

TEST(HomeLock, ALockLeftByAnEndedProgramIsTakenOver) {
    testsupport::TempDir home;
    for (const char* left : {"comicreader pid 999999\n", ""}) {
        // Opening truncates, so the second round replaces the first round's line with an empty
        // file. The lock from the first round has been released at the end of its scope.
        std::ofstream(home.path() / HomeLock::kFileName) << left;
        std::string error;
        auto lock = HomeLock::acquire(home.path(), error);
        ASSERT_TRUE(lock) << error;
        EXPECT_EQ(fileText(home.path() / HomeLock::kFileName), "comicreader pid " + std::to_string(::getpid()) + "\n");
    }
}

// The process id finds no room (a file-size limit cuts the line after a few bytes, as a full disk
// would): the lock is held all the same, with the file left empty rather than holding a part of
// the line, and a second holder is refused.
TEST(HomeLock, ALockWhoseProcessIdCanNotBeWrittenIsHeldWithItsFileEmpty) {
    testsupport::TempDir home;
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Passing the size limit raises SIGXFSZ, whose default action ends the process; ignored, the
    // write fails with an error that acquire can handle. Limit and handler are restored before the
    // assertions, so that a failure report written to a file is not cut short.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Lowering the soft limit alone lets an unprivileged process raise it again afterwards. Five
    // bytes hold just "comic" of the id line.
    small.rlim_cur = 5;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    auto lock = HomeLock::acquire(home.path(), error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    ASSERT_TRUE(lock) << error;
    EXPECT_FALSE(lock->idNotWritten().empty());
    EXPECT_EQ(fileText(home.path() / HomeLock::kFileName), "");
    EXPECT_FALSE(HomeLock::acquire(home.path(), error));
    // With the file empty, the refusal has no id to name, yet the lock itself still refuses.
    EXPECT_NE(error.find("in use by another comicreader (process unknown)"), std::string::npos) << error;

    // With room, the next holder writes its id.
    lock.reset();
    auto next = HomeLock::acquire(home.path(), error);
    ASSERT_TRUE(next) << error;
    EXPECT_TRUE(next->idNotWritten().empty());
    EXPECT_EQ(fileText(home.path() / HomeLock::kFileName), "comicreader pid " + std::to_string(::getpid()) + "\n");
}

TEST(HomeLock, AFileThatIsNotALockOfThisProgramIsLeftAlone) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* says;
    };
    // A takeover needs the complete line: digits to the end, a line break, nothing after it. The
    // long file starts with a valid line, so checking its beginning alone would wrongly accept it.
    const std::vector<Case> cases = {
        {"other text", [](const fs::path& p) { std::ofstream(p) << "my notes\n"; }, "holds other text"},
        {"a pid without its line end", [](const fs::path& p) { std::ofstream(p) << "comicreader pid 12"; }, "other text"},
        {"a pid that is no number", [](const fs::path& p) { std::ofstream(p) << "comicreader pid 1x\n"; }, "other text"},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "is a folder"},
        {"a link", [](const fs::path& p) { fs::create_symlink("/etc/hostname", p); }, "symbolic link"},
        {"a long file", [](const fs::path& p) { std::ofstream(p) << "comicreader pid 1\n" << std::string(500, 'x'); },
         "other text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir home;
        const auto path = home.path() / HomeLock::kFileName;
        c.make(path);
        // symlink_status looks at the link itself, so the link and the folder give an empty text
        // and skip the comparison below.
        const auto before = fs::is_regular_file(fs::symlink_status(path)) ? fileText(path) : std::string();
        std::string error;
        EXPECT_FALSE(HomeLock::acquire(home.path(), error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_NE(error.find("not a lock file of this program"), std::string::npos) << error;
        if (fs::is_regular_file(fs::symlink_status(path))) EXPECT_EQ(fileText(path), before);
        // One entry means the refusal left no additional file beside the one it rejected.
        EXPECT_EQ(std::distance(fs::directory_iterator(home.path()), fs::directory_iterator()), 1);
    }
}

}  // namespace
