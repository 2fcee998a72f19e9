#pragma once
// A program run as a separate process, its standard output and error read together: the comic
// reader or the stand-in server on a folder a test prepared, and a server with a cap on the size of
// the files it writes (as a full disk refuses writes).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ChildEnvironment.h"

namespace testsupport {

// The processor time (user and system, in seconds) a running child has used so far, read from
// /proc/PID/stat; 0 when it can't be read.
inline double processorSeconds(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return 0;
    char buffer[1024];
    const ssize_t n = ::read(file, buffer, sizeof buffer - 1);
    ::close(file);
    if (n <= 0) return 0;
    const std::string stat(buffer, static_cast<std::size_t>(n));
    // The command name in parentheses may hold spaces: the fields are counted after its ')'.
    std::size_t at = stat.rfind(')');
    if (at == std::string::npos) return 0;
    // After ')': state is field 3; utime and stime are fields 14 and 15.
    int field = 2;
    unsigned long long utime = 0, stime = 0;
    while (at < stat.size() && field < 15) {
        at = stat.find(' ', at + 1);
        if (at == std::string::npos) return 0;
        ++field;
        if (field == 14) utime = std::strtoull(stat.c_str() + at + 1, nullptr, 10);
        if (field == 15) stime = std::strtoull(stat.c_str() + at + 1, nullptr, 10);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

struct ProgramRun {
    pid_t pid = -1;
    int output = -1;   // its standard output and error
    std::string seen;  // what was read of them so far
    int status = -1;   // once it ended
    // When set, the longest the program may take to say what is awaited: past it, it is killed
    // (SIGKILL: a program stuck where no other signal reaches) and `timedOut` is set.
    std::chrono::milliseconds limit{0};
    bool timedOut = false;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();

    // The texts as the null-ended list of pointers that exec and spawn take.
    static std::vector<char*> pointersTo(std::vector<std::string>& texts) {
        std::vector<char*> pointers;
        for (auto& text : texts) pointers.push_back(text.data());
        pointers.push_back(nullptr);
        return pointers;
    }

    // Starts `args` (the program first) with `environment`, its standard input read from `input`
    // (/dev/null when -1) and its standard output and error written to `output`; the child's pid,
    // or -1. Spawned, not forked: a fork copies the page tables of the whole test process, which
    // under the sanitizers holds hundreds of megabytes, and makes it fault again on each page it
    // writes next; a spawned child shares nothing of it until its program runs.
    static pid_t spawn(std::vector<std::string>& args, std::vector<std::string>& environment, int input, int output) {
        auto argv = pointersTo(args);
        auto envp = pointersTo(environment);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (input < 0) posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        else posix_spawn_file_actions_adddup2(&actions, input, 0);
        posix_spawn_file_actions_adddup2(&actions, output, 1);
        posix_spawn_file_actions_adddup2(&actions, output, 2);
        pid_t pid = -1;
        if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    // Starts `args` (the program first) with the test program's environment, each "NAME=VALUE" of
    // `settings` set in it; with `fileSizeLimit`, every file it writes stops at that many bytes (a
    // write past it fails as on a full disk).
    static ProgramRun start(std::vector<std::string> args, rlim_t fileSizeLimit = RLIM_INFINITY,
                            const std::vector<std::string>& settings = {}) {
        ProgramRun run;
        int out[2];
        EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
        auto environment = childEnvironment();
        for (const auto& setting : settings) {
            const std::string name = setting.substr(0, setting.find('=') + 1);
            std::erase_if(environment, [&](const std::string& e) { return e.starts_with(name); });
            environment.push_back(setting);
        }
        if (fileSizeLimit == RLIM_INFINITY) {
            run.pid = spawn(args, environment, -1, out[1]);
        } else {
            // A limit for the child alone can only be set between fork and exec: only calls safe
            // there in the child.
            auto argv = pointersTo(args);
            auto envp = pointersTo(environment);
            run.pid = ::fork();
            if (run.pid == 0) {
                const int devnull = ::open("/dev/null", O_RDONLY);
                ::dup2(devnull, 0);
                ::dup2(out[1], 1);
                ::dup2(out[1], 2);
                const rlimit limit{fileSizeLimit, fileSizeLimit};
                ::setrlimit(RLIMIT_FSIZE, &limit);
                ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
                ::execve(argv[0], argv.data(), envp.data());
                ::_exit(127);
            }
        }
        EXPECT_GT(run.pid, 0);
        ::close(out[1]);
        run.output = out[0];
        return run;
    }

    // Reads until the output holds `text` (true) or ends (false).
    bool readUntil(const std::string& text) {
        char buffer[4096];
        while (seen.find(text) == std::string::npos) {
            if (limit.count() > 0 && !timedOut) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(started + limit - std::chrono::steady_clock::now());
                pollfd ready{output, POLLIN, 0};
                if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) == 0) {
                    timedOut = true;
                    if (pid > 0) ::kill(pid, SIGKILL);
                }
            }
            const ssize_t n = ::read(output, buffer, sizeof buffer);
            if (n <= 0) return false;
            seen.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }

    // Sends `signal` (none: 0) and reads to the end; the exit status. Once finished, it only gives
    // the status again.
    int finish(int signal = 0) {
        if (output < 0) return status;
        // A run that never started has no pid: kill(-1) and waitpid(-1) would reach other processes.
        if (signal != 0 && status == -1 && pid > 0) ::kill(pid, signal);
        readUntil("\x01never");
        ::close(output);
        output = -1;
        if (status == -1 && pid > 0) ::waitpid(pid, &status, 0);
        return status;
    }

    // The program run to its end.
    static ProgramRun complete(std::vector<std::string> args) {
        ProgramRun run = start(std::move(args));
        run.finish();
        return run;
    }

    bool exitedWith(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }
};

}  // namespace testsupport
