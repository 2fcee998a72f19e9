#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "app/HomeLock.h"
#include "tests/support/ChildEnvironment.h"
#include "tests/support/TestEnvironment.h"

extern char** environ;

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
    EXPECT_EQ(written, "comicreader pid " + std::to_string(::getpid()) + "\n");

    // A second open of the file is a second holder, as another process would be.
    EXPECT_FALSE(HomeLock::acquire(home.path(), error));
    EXPECT_NE(error.find("in use"), std::string::npos) << error;
    EXPECT_NE(error.find("process " + std::to_string(::getpid())), std::string::npos) << error;
    EXPECT_EQ(fileText(home.path() / HomeLock::kFileName), written);

    first.reset();
    EXPECT_TRUE(HomeLock::acquire(home.path(), error)) << error;
}

TEST(HomeLock, ALockLeftByAnEndedProgramIsTakenOver) {
    testsupport::TempDir home;
    for (const char* left : {"comicreader pid 999999\n", ""}) {
        std::ofstream(home.path() / HomeLock::kFileName) << left;
        std::string error;
        auto lock = HomeLock::acquire(home.path(), error);
        ASSERT_TRUE(lock) << error;
        EXPECT_EQ(fileText(home.path() / HomeLock::kFileName), "comicreader pid " + std::to_string(::getpid()) + "\n");
    }
}

TEST(HomeLock, AFileThatIsNotALockOfThisProgramIsLeftAlone) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* says;
    };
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
        const auto before = fs::is_regular_file(fs::symlink_status(path)) ? fileText(path) : std::string();
        std::string error;
        EXPECT_FALSE(HomeLock::acquire(home.path(), error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_NE(error.find("not a lock file of this program"), std::string::npos) << error;
        if (fs::is_regular_file(fs::symlink_status(path))) EXPECT_EQ(fileText(path), before);
        EXPECT_EQ(std::distance(fs::directory_iterator(home.path()), fs::directory_iterator()), 1);
    }
}

// The program itself on one home folder: a second one stops at once naming the first, which goes
// on unharmed; once the first is killed, a new one starts.
class ProgramOnAHome : public ::testing::Test {
protected:
    struct Child {
        pid_t pid = -1;
        int input = -1;   // its standard input
        int output = -1;  // its standard output and error
    };

    Child start(const std::vector<std::string>& extra) {
        int in[2];
        int out[2];
        EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, out[1], 2);
        std::vector<std::string> args = {COMIC_READER_PROGRAM, "--home", home.path().string()};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        auto environment = testsupport::childEnvironment();
        std::vector<char*> envp;
        for (auto& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);
        Child child;
        EXPECT_EQ(::posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        child.input = in[1];
        child.output = out[0];
        return child;
    }

    // Reads the child's output until it holds `text` or the output ends; all that was read.
    static std::string readUntil(const Child& child, const std::string& text, std::string& seen) {
        char buffer[4096];
        while (seen.find(text) == std::string::npos) {
            const ssize_t n = ::read(child.output, buffer, sizeof buffer);
            if (n <= 0) break;
            seen.append(buffer, static_cast<std::size_t>(n));
        }
        return seen;
    }

    static int finish(Child& child, const std::string& input = "") {
        if (!input.empty()) EXPECT_EQ(::write(child.input, input.data(), input.size()), static_cast<ssize_t>(input.size()));
        ::close(child.input);
        std::string rest;
        readUntil(child, "\x01never", rest);
        ::close(child.output);
        int status = 0;
        ::waitpid(child.pid, &status, 0);
        return status;
    }

    testsupport::TempDir home;
};

TEST_F(ProgramOnAHome, ASecondProgramStopsAtOnceAndAKilledOnesLockIsTakenOver) {
    Child first = start({"--console"});
    std::string firstOut;
    readUntil(first, "console:", firstOut);
    ASSERT_NE(firstOut.find("console:"), std::string::npos) << firstOut;

    const auto began = std::chrono::steady_clock::now();
    Child second = start({"--console", "--fresh"});
    std::string secondOut;
    readUntil(second, "\x01never", secondOut);
    const int secondStatus = finish(second);
    EXPECT_TRUE(WIFEXITED(secondStatus) && WEXITSTATUS(secondStatus) == 1) << secondOut;
    EXPECT_NE(secondOut.find("in use by another comicreader (process " + std::to_string(first.pid) + ")"),
              std::string::npos)
        << secondOut;
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(10));
    // The first still has its home folder and answers.
    EXPECT_TRUE(fs::exists(home.path() / "EmbeddedServer"));
    EXPECT_EQ(::write(first.input, "tree\n", 5), 5);
    readUntil(first, "Window", firstOut);
    EXPECT_NE(firstOut.find("Window"), std::string::npos) << firstOut;

    ASSERT_EQ(::kill(first.pid, SIGKILL), 0);
    const int firstStatus = finish(first);
    EXPECT_TRUE(WIFSIGNALED(firstStatus));

    Child third = start({"--console"});
    const int thirdStatus = finish(third, "quit\n");
    EXPECT_TRUE(WIFEXITED(thirdStatus) && WEXITSTATUS(thirdStatus) == 0);
}

}  // namespace
