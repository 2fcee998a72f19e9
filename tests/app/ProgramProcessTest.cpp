// The program itself, run as a separate process on a temporary home folder: the lock of the home
// folder and the start without a network.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "app/HomeLock.h"
#include "platform/crypto/RsaKeyPair.h"
#include "tools/apiserver/ApiServer.h"
#include "tests/support/ChildEnvironment.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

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

// Offline the program starts without its server, which is gone here, and shows no network.
TEST_F(ProgramOnAHome, OfflineAProgramStartsWithoutItsServer) {
    const auto keys = platform::crypto::RsaKeyPair::generate(2048);
    ASSERT_TRUE(keys);
    const fs::path key = home.path() / "server.pem";
    std::ofstream(key) << keys->publicPem();
    // A port where nothing listens any more.
    apiserver::ApiServer server;
    ASSERT_TRUE(server.start(0));
    const std::string base = server.baseUrl();
    server.stop();
    fs::create_directories(home.path() / "Resources");

    Child refused = start({"--api-base", base, "--api-key", key.string(), "--console"});
    std::string out;
    readUntil(refused, "\x01never", out);
    const int refusedStatus = finish(refused);
    EXPECT_TRUE(WIFEXITED(refusedStatus) && WEXITSTATUS(refusedStatus) == 1) << out;
    EXPECT_NE(out.find("cannot reach the API server"), std::string::npos) << out;

    Child offline = start({"--offline", "--api-base", base, "--api-key", key.string(), "--console"});
    out.clear();
    EXPECT_EQ(::write(offline.input, "network wifi\nquit\n", 18), 18);
    readUntil(offline, "\x01never", out);
    const int offlineStatus = finish(offline);
    EXPECT_TRUE(WIFEXITED(offlineStatus) && WEXITSTATUS(offlineStatus) == 0) << out;
    EXPECT_NE(out.find("network: none"), std::string::npos) << out;
    EXPECT_NE(out.find("(not reached: offline)"), std::string::npos) << out;
    EXPECT_NE(out.find("  network wifi"), std::string::npos) << out;
}

// A script whose awaited text never shows: the command fails after its time-out naming the text,
// the run goes on, and the program ends with the failed commands by line and status 1.
TEST_F(ProgramOnAHome, AFailedCommandIsListedAtTheEndAndTheStatusIsOne) {
    Child program = start({"--console"});
    std::string out;
    const std::string script = "timeout 0.5\nawait 没有这行字\nquit\n";
    EXPECT_EQ(::write(program.input, script.data(), script.size()), static_cast<ssize_t>(script.size()));
    readUntil(program, "\x01never", out);
    const int status = finish(program);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << out;
    EXPECT_NE(out.find("1 command failed:\n  line 2: await 没有这行字: nothing showed \"没有这行字\" within 0.5 s\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("online api host"), std::string::npos) << out;
}

}  // namespace
