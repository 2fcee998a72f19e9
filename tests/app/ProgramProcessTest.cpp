// The program itself, run as a separate process on a temporary home folder: the lock of the home
// folder, the start without a network, and the README's examples run as they are written there.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <fstream>
#include <iostream>
#include <iterator>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "app/HomeLock.h"
#include "tests/app/DownloadScreens.h"
#include "tests/app/LaunchScripts.h"
#include "tests/app/StoredRows.h"
#include "tests/app/SmallDisk.h"
#include "platform/crypto/RsaKeyPair.h"
#include "tools/apiserver/ApiServer.h"
#include "tests/support/ChildEnvironment.h"
#include "tests/support/ChildInput.h"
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
        int status = -1;  // its wait status, once reaped
    };

    // The program on the test's home folder, with further arguments.
    Child start(const std::vector<std::string>& extra) {
        std::vector<std::string> args = {COMIC_READER_PROGRAM, "--home", home.path().string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return startProgram(args);
    }

    // A program and its arguments, its standard input and output piped to the test.
    static Child startProgram(std::vector<std::string> args) {
        int in[2];
        int out[2];
        EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, out[1], 2);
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

    // As readUntil, but gives up once `seconds` pass without the text: true when the text came.
    static bool readWithin(const Child& child, const std::string& text, std::string& seen, double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        char buffer[4096];
        while (seen.find(text) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd ready{child.output, POLLIN, 0};
            if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
            const ssize_t n = ::read(child.output, buffer, sizeof buffer);
            if (n <= 0) return false;
            seen.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }

    // Writes to the child's input; true once it is all there. A child that has ended, or no longer
    // reads its input, fails the test saying so, how it ended (one still running is killed) and
    // what it printed; it is then reaped, and the test goes on.
    static bool send(Child& child, const std::string& text) {
        const int error = child.input < 0 ? EPIPE : testsupport::writeToChild(child.input, text);
        if (error == 0) return true;
        const bool reaped = child.status != -1;
        if (!reaped) ::kill(child.pid, SIGKILL);
        std::string rest;
        const int ended = end(child, rest);
        const bool killedHere = !reaped && WIFSIGNALED(ended) && WTERMSIG(ended) == SIGKILL;
        ADD_FAILURE() << "could not write \"" << text.substr(0, 80) << "\" to the program (" << std::strerror(error)
                      << "): "
                      << (killedHere ? std::string("it no longer read its input, and was killed")
                                     : "it had ended: it " + testsupport::howItEnded(ended))
                      << "; it printed:\n"
                      << rest;
        return false;
    }

    // Its input ended (after `input`, when given), its output read to the end; its wait status.
    static int finish(Child& child, const std::string& input = "") {
        if (!input.empty()) send(child, input);
        std::string rest;
        return end(child, rest);
    }

    // Its input closed, the rest of its output read into `rest`, the child reaped once; its wait status.
    static int end(Child& child, std::string& rest) {
        if (child.input >= 0) ::close(child.input);
        child.input = -1;
        if (child.output >= 0) {
            readUntil(child, "\x01never", rest);
            ::close(child.output);
            child.output = -1;
        }
        if (child.status == -1) ::waitpid(child.pid, &child.status, 0);
        return child.status;
    }

    testsupport::TempDir home;
};

// The README's text.
std::string readme() {
    std::ifstream in(COMIC_README);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The words of a command line, split at spaces.
std::vector<std::string> wordsOf(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The indented lines of the README's code block that follows `after`, without their indent.
std::vector<std::string> blockAfter(const std::string& text, const std::string& after) {
    std::vector<std::string> lines;
    const auto at = text.find(after);
    if (at == std::string::npos) return lines;
    std::istringstream in(text.substr(at));
    std::string line;
    std::getline(in, line);
    bool inBlock = false;
    while (std::getline(in, line)) {
        if (line.rfind("    ", 0) == 0) {
            inBlock = true;
            lines.push_back(line.substr(4));
        } else if (inBlock) {
            break;
        }
    }
    return lines;
}

// A loopback port where nothing listens at the moment.
int freePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(s);
    return ntohs(address.sin_port);
}

bool exitedWith(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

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
    send(first, "tree\n");
    readUntil(first, "Window", firstOut);
    EXPECT_NE(firstOut.find("Window"), std::string::npos) << firstOut;

    ASSERT_EQ(::kill(first.pid, SIGKILL), 0);
    const int firstStatus = finish(first);
    EXPECT_TRUE(WIFSIGNALED(firstStatus));

    Child third = start({"--console"});
    const int thirdStatus = finish(third, "quit\n");
    EXPECT_TRUE(WIFEXITED(thirdStatus) && WEXITSTATUS(thirdStatus) == 0);
}

// No room left on the disk and no lock file in the home (nor in the embedded server's folder): the
// program takes its locks all the same, each file left empty and named as not written, starts,
// and holds its home against a second program. Once it ends, a start with room writes its id.
TEST_F(ProgramOnAHome, OnAFullDiskAHomeWithoutItsLockFileStartsAndIsHeld) {
    apptest::SmallDisk disk(home.path() / "disk", "3m");
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    const fs::path full = disk.path() / "home";
    fs::copy(apptest::firstLaunchHome(), full, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    const fs::path lock = full / HomeLock::kFileName;
    const fs::path serverLock = full / "EmbeddedServer" / apiserver::ApiServer::kLockFileName;
    fs::remove(lock);
    fs::remove(serverLock);
    disk.leaveFree(0);

    Child first = startProgram({COMIC_READER_PROGRAM, "--home", full.string(), "--console"});
    std::string firstOut;
    ASSERT_TRUE(readWithin(first, "console:", firstOut, 180)) << firstOut;
    EXPECT_NE(firstOut.find("not written: the process id in " + lock.string() + " (No space left on device)"),
              std::string::npos)
        << firstOut;
    EXPECT_NE(firstOut.find("not written: the process id in " + serverLock.string() + " (No space left on device)"),
              std::string::npos)
        << firstOut;
    EXPECT_EQ(firstOut.find("cannot write the lock file"), std::string::npos) << firstOut;
    EXPECT_TRUE(fs::exists(lock));
    EXPECT_EQ(fs::file_size(lock), 0u);

    Child second = startProgram({COMIC_READER_PROGRAM, "--home", full.string(), "--console"});
    std::string secondOut;
    readUntil(second, "\x01never", secondOut);
    const int secondStatus = finish(second);
    EXPECT_TRUE(exitedWith(secondStatus, 1)) << secondOut;
    EXPECT_NE(secondOut.find("in use by another comicreader (process unknown)"), std::string::npos) << secondOut;
    // The first goes on and answers.
    send(first, "tree\n");
    EXPECT_TRUE(readWithin(first, "Window", firstOut, 60)) << firstOut;
    EXPECT_TRUE(exitedWith(finish(first, "quit\n"), 0)) << firstOut;

    disk.makeRoom();
    Child third = startProgram({COMIC_READER_PROGRAM, "--home", full.string(), "--console"});
    std::string thirdOut;
    ASSERT_TRUE(readWithin(third, "console:", thirdOut, 180)) << thirdOut;
    std::ifstream in(lock);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "comicreader pid " + std::to_string(third.pid) + "\n");
    EXPECT_EQ(thirdOut.find("not written"), std::string::npos) << thirdOut;
    EXPECT_TRUE(exitedWith(finish(third, "quit\n"), 0)) << thirdOut;
}

// A disk with room but no inode left, and no lock file in the home (nor in the embedded server's
// folder): no new file can be made, and the program holds its home and its server's folder by the
// folders themselves, starts, and holds its home against a second program. Once it ends, a start
// with inodes back makes the lock file and writes its id.
TEST_F(ProgramOnAHome, OnADiskWithNoInodeLeftAHomeWithoutItsLockFileStartsAndIsHeld) {
    apptest::SmallDisk disk(home.path() / "disk", "64m", 8000);
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    const fs::path full = disk.path() / "home";
    fs::copy(apptest::firstLaunchHome(), full, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    const fs::path lock = full / HomeLock::kFileName;
    const fs::path serverLock = full / "EmbeddedServer" / apiserver::ApiServer::kLockFileName;
    fs::remove(lock);
    fs::remove(serverLock);
    disk.leaveNoInode();
    ASSERT_EQ(disk.freeInodes(), 0u);
    ASSERT_GT(disk.freeBytes(), 1u << 20);

    Child first = startProgram({COMIC_READER_PROGRAM, "--home", full.string(), "--console"});
    std::string firstOut;
    ASSERT_TRUE(readWithin(first, "console:", firstOut, 180)) << firstOut;
    EXPECT_NE(firstOut.find("not written: the process id in " + lock.string() + " (No space left on device)"),
              std::string::npos)
        << firstOut;
    EXPECT_NE(firstOut.find("not written: the process id in " + serverLock.string() + " (No space left on device)"),
              std::string::npos)
        << firstOut;
    EXPECT_FALSE(fs::exists(lock));

    Child second = startProgram({COMIC_READER_PROGRAM, "--home", full.string(), "--console"});
    std::string secondOut;
    readUntil(second, "\x01never", secondOut);
    EXPECT_TRUE(exitedWith(finish(second), 1)) << secondOut;
    EXPECT_NE(secondOut.find("in use by another comicreader (process unknown)"), std::string::npos) << secondOut;
    // The first goes on and answers.
    send(first, "tree\n");
    EXPECT_TRUE(readWithin(first, "Window", firstOut, 60)) << firstOut;
    EXPECT_TRUE(exitedWith(finish(first, "quit\n"), 0)) << firstOut;

    disk.makeRoom();
    Child third = startProgram({COMIC_READER_PROGRAM, "--home", full.string(), "--console"});
    std::string thirdOut;
    ASSERT_TRUE(readWithin(third, "console:", thirdOut, 180)) << thirdOut;
    std::ifstream in(lock);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "comicreader pid " + std::to_string(third.pid) + "\n");
    EXPECT_EQ(thirdOut.find("not written"), std::string::npos) << thirdOut;
    EXPECT_TRUE(exitedWith(finish(third, "quit\n"), 0)) << thirdOut;
}

// A program of an earlier version locked only the file: one holding it (here the flock taken by the
// test, with its process id in the file) refuses a start, and a running program refuses it.
TEST_F(ProgramOnAHome, AFolderHeldByTheLockFileAloneIsRefusedAndAHeldFolderRefusesIt) {
    const fs::path lock = home.path() / HomeLock::kFileName;
    {
        const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        const std::string line = "comicreader pid " + std::to_string(::getpid()) + "\n";
        ASSERT_EQ(::write(fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
        Child refused = start({"--console"});
        std::string out;
        readUntil(refused, "\x01never", out);
        EXPECT_TRUE(exitedWith(finish(refused), 1)) << out;
        EXPECT_NE(out.find("in use by another comicreader (process " + std::to_string(::getpid()) + ")"),
                  std::string::npos)
            << out;
        ::close(fd);
    }
    Child first = start({"--console"});
    std::string firstOut;
    ASSERT_TRUE(readWithin(first, "console:", firstOut, 180)) << firstOut;
    const int fd = ::open(lock.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(errno, EWOULDBLOCK);
    ::close(fd);
    EXPECT_TRUE(exitedWith(finish(first, "quit\n"), 0)) << firstOut;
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
    send(offline, "network wifi\nquit\n");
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
    send(program, script);
    readUntil(program, "\x01never", out);
    const int status = finish(program);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << out;
    EXPECT_NE(out.find("1 command failed:\n  line 2: await 没有这行字: nothing showed \"没有这行字\" within 0.5 s\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("online api host"), std::string::npos) << out;
}

// What the system says to a folder made in one of the kernel's own (its words differ with the
// user), and a line's end.
std::string kernelRefusal(const std::string& folder) {
    if (::mkdir(folder.c_str(), 0777) == 0) {
        ::rmdir(folder.c_str());
        return "(it was made)";
    }
    return std::string(std::strerror(errno)) + "\n";
}

// What a run needs from outside (its script, the folders its screenshots go to) is checked before
// the application starts, and a refusal says why in the system's words: a screenshot folder is tried
// (made, written, taken away again), so that a place where the check of its permissions passes but
// nothing can be made or written (the kernel's own folders, a link to nothing, a read-only or full
// file system) stops the program too.
TEST_F(ProgramOnAHome, WhatARunNeedsIsCheckedBeforeStartUpAndARefusalSaysWhy) {
    const std::string missing = (home.path() / "no-such.script").string();
    const std::string folder = (home.path() / "scripts").string();
    const std::string file = (home.path() / "a-file").string();
    const std::string link = (home.path() / "link").string();
    const std::string nowhere = (home.path() / "gone").string();
    fs::create_directories(folder);
    std::ofstream(file) << "x";
    fs::create_directory_symlink(nowhere, link);
    const std::string shotsRefused = "comicreader: can't write screenshots to --screenshots: the folder ";
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    std::vector<Case> cases = {
        {{"--console", "--screenshots", "/proc/nothere"}, shotsRefused + "/proc/nothere can't be made: " + kernelRefusal("/proc/nothere")},
        {{"--console", "--screenshots", "/proc/nothere/shots"},
         shotsRefused + "/proc/nothere/shots can't be made: " + kernelRefusal("/proc/nothere")},
        {{"--console", "--screenshots", "/sys/nothere"}, shotsRefused + "/sys/nothere can't be made: " + kernelRefusal("/sys/nothere")},
        {{"--console", "--screenshots", link},
         shotsRefused + link + " can't be made: it is a link to " + nowhere + ", which does not exist\n"},
        {{"--console", "--screenshots", link + "/shots"},
         shotsRefused + link + "/shots can't be made: " + link + " is a link to " + nowhere + ", which does not exist\n"},
        {{"--screenshot", link + "/end.png"}, "comicreader: can't write the screenshot --screenshot " + link +
                                                  "/end.png: the folder " + link + " can't be made: it is a link to " +
                                                  nowhere + ", which does not exist\n"},
        {{"--script", missing}, "comicreader: can't read the script " + missing + ": No such file or directory\n"},
        {{"--script", folder}, "comicreader: can't read the script " + folder + ": it is a folder\n"},
        {{"--console", "--screenshots", file + "/shots"},
         "comicreader: can't write screenshots to --screenshots: the folder " + file + "/shots can't be made: "},
        {{"--console", "--screenshots", file}, "comicreader: can't write screenshots to --screenshots: " + file +
                                                    " is not a folder\n"},
        {{"--screenshot", file + "/end.png"},
         "comicreader: can't write the screenshot --screenshot " + file + "/end.png: " + file + " is not a folder\n"},
    };
    // A read-only file system, and one with no room left, where the trial makes nothing it keeps.
    const std::string readOnly = (home.path() / "read-only").string();
    const std::string full = (home.path() / "full").string();
    apptest::SmallDisk readOnlyDisk(readOnly, "64k");
    apptest::SmallDisk fullDisk(full, "64k");
    const bool readOnlyMounted =
        readOnlyDisk.mounted() && ::mount(nullptr, readOnly.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    if (readOnlyMounted && fullDisk.mounted()) {
        fs::create_directory(full + "/shots");
        fullDisk.leaveFree(0);
        cases.push_back({{"--console", "--screenshots", readOnly}, shotsRefused + readOnly + " can't be written: Read-only file system\n"});
        cases.push_back({{"--console", "--screenshots", readOnly + "/shots"},
                         shotsRefused + readOnly + "/shots can't be made: Read-only file system\n"});
        cases.push_back({{"--console", "--screenshots", full + "/shots"},
                         shotsRefused + full + "/shots can't be written: No space left on device\n"});
    } else {
        std::cout << "[rows left out] a small file system: " << readOnlyDisk.why() << fullDisk.why() << "\n";
    }
    for (const auto& c : cases) {
        std::string line;
        for (const auto& a : c.args) line += " " + a;
        SCOPED_TRACE("comicreader" + line);
        Child program = start(c.args);
        std::string out;
        // A program that started anyway ends with the console's quit.
        send(program, "quit\n");
        readUntil(program, "\x01never", out);
        EXPECT_TRUE(exitedWith(finish(program), 1)) << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        // Refused before start-up: the home folder was not even named.
        EXPECT_EQ(out.find("home: "), std::string::npos) << out;
    }
    // The trials left nothing behind.
    EXPECT_FALSE(fs::exists(nowhere));
    if (fullDisk.mounted()) EXPECT_TRUE(fs::is_empty(full + "/shots"));
}

// Ctrl-C ends the program with status 130, saying it was interrupted and what stays: the
// screenshot written before it is there.
TEST_F(ProgramOnAHome, CtrlCSaysTheProgramWasInterruptedAndWhatIsKept) {
    Child program = start({"--console"});
    std::string out;
    send(program, "shot kept\n");
    ASSERT_TRUE(readWithin(program, "  screenshot ", out, 120)) << out;
    ::kill(program.pid, SIGINT);
    readUntil(program, "\x01never", out);
    EXPECT_TRUE(exitedWith(finish(program), 130)) << out;
    EXPECT_NE(out.find("comicreader: interrupted; the home folder " + home.path().string() +
                       " keeps what the application stored before, and the screenshots written so far stay in " +
                       (home.path() / "screenshots").string() + "\n"),
              std::string::npos)
        << out;
    EXPECT_TRUE(fs::exists(home.path() / "screenshots" / "kept.png"));
}

// The console, fed one line at a time through a pipe, runs each line as soon as it comes, shot
// checks on or off: it never waits for a line it has not been given before running the one it has.
TEST_F(ProgramOnAHome, TheConsoleRunsEachLineAsItComes) {
    Child program = start({"--console"});
    std::string out;
    for (const char* line : {"shot-checks on\n", "settle\n", "await 跳过\n", "shot first\n", "tree\n"}) {
        send(program, line);
        const std::string echo = std::string("> ") + line;
        ASSERT_TRUE(readWithin(program, echo, out, 120)) << "no " << echo << out;
    }
    // The tree runs before any further line comes: what it prints ends with its last view.
    ASSERT_TRUE(readWithin(program, "Window", out, 120)) << out;
    send(program, "quit\n");
    EXPECT_TRUE(exitedWith(finish(program), 0)) << out;
}

// Between two lines the console keeps the application running, as a person at the console expects:
// a download one line started goes on to its end while no further line comes and the input stays
// open, and the next line then runs on what it did meanwhile.
TEST_F(ProgramOnAHome, BetweenLinesTheConsoleKeepsTheApplicationRunning) {
    Child program = start({"--console"});
    std::string out;
    // Each page comes a second late, so that the chapter is still downloading when the lines end.
    send(program, apptest::kFirstLaunch + "server page-delay 1\n" + apptest::askForChapters({"第5话"}) + "tree\n");
    ASSERT_TRUE(readWithin(program, "> tree\n", out, 300)) << out;
    ASSERT_TRUE(readWithin(program, "Window", out, 60)) << out;
    const fs::path database = home.path() / "Documents" / "Main.sqlite";
    // The chapter's stored row: pages downloaded / pages.
    auto progress = [&]() -> std::string {
        try {
            return apptest::rowsOf(database, "select finish_page || '/' || total_page from part_download_table");
        } catch (const std::exception& e) {
            return e.what();  // the program holds the database for a moment
        }
    };
    auto downloaded = [&] { return progress() == "15/15\n"; };
    ASSERT_FALSE(downloaded()) << "the chapter finished before the lines ended: nothing shows whether it goes on";
    // No line comes now: the chapter's pages arrive and are stored all the same.
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    while (!downloaded() && std::chrono::steady_clock::now() < bound) {
        pollfd nothing{-1, 0, 0};
        ::poll(&nothing, 0, 100);  // a look at the database every tenth of a second
    }
    EXPECT_TRUE(downloaded()) << progress() << out;
    // The next line sees the finished chapter on the download list.
    send(program, apptest::downloadScreen(1) + "await 完成(1)\nquit\n");
    EXPECT_TRUE(exitedWith(finish(program), 0)) << out;
}

// A README example that pipes a script into the program: the script, with its \n made line ends,
// and the words after `./scripts/run.sh`.
struct PipedExample {
    std::string script;
    std::vector<std::string> args;
};

// Every such example of the README, in its order, on one line or continued on the next.
std::vector<PipedExample> pipedExamples(const std::string& text) {
    const std::regex example(R"(\n    printf '([^']*)' (?:\\\n +)?\| \./scripts/run\.sh ([^\n]*)\n)");
    std::vector<PipedExample> out;
    for (std::sregex_iterator it(text.begin(), text.end(), example), end; it != end; ++it) {
        out.push_back({std::regex_replace((*it)[1].str(), std::regex(R"(\\n)"), "\n"), wordsOf((*it)[2].str())});
    }
    return out;
}

bool names(const std::vector<std::string>& words, const std::string& word) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

// The README's examples run below as they are printed there; only the program (`./scripts/run.sh`
// builds and runs it with the home folder build/home) is the test build's, on the test's home folder,
// and the other server's port and folders are the test's own, so that tests running at once don't meet.
std::string ours(std::string line, int port, const fs::path& data, const fs::path& dl) {
    line = std::regex_replace(line, std::regex("8080"), std::to_string(port));
    line = std::regex_replace(line, std::regex("/tmp/apiserver"), data.string());
    return std::regex_replace(line, std::regex("/tmp/dl"), dl.string());
}

// The console example of the README, piped into the program as written there (the home folder
// given, as --fresh empties it): the guide swiped through, the shelf tapped, its screenshot written.
TEST_F(ProgramOnAHome, TheReadmesConsoleExampleRunsAsWritten) {
    std::optional<PipedExample> console;
    for (auto& example : pipedExamples(readme())) {
        if (names(example.args, "--fresh")) console = example;
    }
    ASSERT_TRUE(console) << "no console example in " << COMIC_README;
    Child program = start(console->args);
    std::string out;
    send(program, console->script);
    readUntil(program, "\x01never", out);
    EXPECT_TRUE(exitedWith(finish(program), 0)) << console->script << out;
    EXPECT_TRUE(fs::exists(home.path() / "screenshots" / "shelf.png")) << out;
}

// The README's offline example: the network cut and the program launched again, in the console.
TEST_F(ProgramOnAHome, TheReadmesOfflineExampleRunsAsWritten) {
    const auto lines = blockAfter(readme(), "To read offline what was downloaded");
    ASSERT_FALSE(lines.empty());
    std::string script;
    for (const auto& line : lines) script += line + "\n";
    Child program = start({"--console", "--fresh"});
    std::string out;
    const std::string input = script + "quit\n";
    send(program, input);
    readUntil(program, "\x01never", out);
    EXPECT_TRUE(exitedWith(finish(program), 0)) << script << out;
    EXPECT_NE(out.find("  network none"), std::string::npos) << out;
}

// The README's other API server: the stand-in started on its own as written there, then each of the
// README's runs against it in its order on one home folder, as written there: the first installs the
// key, the next finds it without --api-key. Then the download driver against the same server.
TEST_F(ProgramOnAHome, TheReadmesOtherServerExamplesRunAsWritten) {
    const std::string text = readme();
    const auto lines = blockAfter(text, "The stand-in server also runs on its own:");
    ASSERT_EQ(lines.size(), 1u);
    const int port = freePort();
    testsupport::TempDir data;
    testsupport::TempDir dl;
    auto serverArgs = wordsOf(ours(lines[0], port, data.path(), dl.path()));
    ASSERT_EQ(serverArgs.front(), "build/run/tools/apiserver/apiserver");
    serverArgs.front() = COMIC_APISERVER_PROGRAM;
    auto server = startProgram(serverArgs);
    std::string serverOut;
    readUntil(server, "listening on", serverOut);
    ASSERT_NE(serverOut.find("listening on"), std::string::npos) << serverOut;

    std::vector<PipedExample> runs;
    for (auto& example : pipedExamples(text)) {
        if (names(example.args, "--api-base")) runs.push_back(example);
    }
    ASSERT_EQ(runs.size(), 2u) << "the README gives the key once, then runs without it";
    EXPECT_TRUE(names(runs[0].args, "--api-key"));
    EXPECT_FALSE(names(runs[1].args, "--api-key"));
    for (auto& run : runs) {
        std::string line;
        for (const auto& word : run.args) line += word + " ";
        Child program = start(wordsOf(ours(line, port, data.path(), dl.path())));
        std::string out;
        send(program, run.script);
        readUntil(program, "\x01never", out);
        EXPECT_TRUE(exitedWith(finish(program), 0)) << line << "\n" << out;
        EXPECT_NE(out.find("127.0.0.1:" + std::to_string(port)), std::string::npos) << out;
    }
    EXPECT_TRUE(fs::exists(home.path() / "screenshots" / "other-server.png"));

    // The download driver: built first by the line before it, then run as written.
    auto driverLines = blockAfter(text, "The download driver runs the engine against any API server");
    ASSERT_GE(driverLines.size(), 3u);
    EXPECT_EQ(driverLines[0], "./scripts/bench-build.sh downloaddriver");
    std::string driverLine;
    for (std::size_t i = 1; i < driverLines.size(); ++i) {
        std::string part = driverLines[i];
        if (!part.empty() && part.back() == '\\') part.pop_back();
        driverLine += part + " ";
    }
    auto driverArgs = wordsOf(ours(driverLine, port, data.path(), dl.path()));
    ASSERT_EQ(driverArgs.front(), "build/bench/tools/downloaddriver/downloaddriver");
    driverArgs.front() = COMIC_DOWNLOADDRIVER_PROGRAM;
    auto driver = startProgram(driverArgs);
    std::string driverOut;
    readUntil(driver, "\x01never", driverOut);
    EXPECT_TRUE(exitedWith(finish(driver), 0)) << driverLine << "\n" << driverOut;
    ::kill(server.pid, SIGTERM);
    finish(server);
}

// `--screenshot FILE` alone shoots the launch once it has settled: the launch advertisement.
TEST_F(ProgramOnAHome, AScreenshotAloneShowsTheSettledLaunch) {
    const fs::path shot = home.path() / "launch.png";
    Child program = start({"--screenshot", shot.string()});
    std::string out;
    readUntil(program, "\x01never", out);
    EXPECT_TRUE(exitedWith(finish(program), 0)) << out;
    EXPECT_TRUE(fs::exists(shot)) << out;
}

}  // namespace
