#pragma once
// The program reading its commands from a pipe (`--console`), as a person types each after seeing
// the last: a test sees what the screen shows, or changes what is around the program (the room on
// its disk), before it sends the next.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ChildEnvironment.h"
#include "tests/support/ProgramRun.h"

namespace testsupport {

struct ConsoleRun {
    ProgramRun run;
    int input = -1;

    static ConsoleRun start(std::vector<std::string> args) {
        ConsoleRun console;
        int in[2];
        int out[2];
        EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        auto environment = childEnvironment();
        std::vector<char*> envp;
        for (auto& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);
        console.run.pid = ::fork();
        if (console.run.pid == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::dup2(out[1], 2);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        EXPECT_GT(console.run.pid, 0);
        ::close(in[0]);
        ::close(out[1]);
        console.input = in[1];
        console.run.output = out[0];
        return console;
    }
    void type(const std::string& lines) const {
        EXPECT_EQ(::write(input, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    }
    // Asked to stop, as the last line typed, and read to its end; the exit status.
    int quit() {
        type("quit\n");
        ::close(input);
        return run.finish();
    }
    // Killed (SIGKILL, as the system ends a program), read to its end.
    void kill() {
        if (run.status != -1) return;
        ::close(input);
        run.finish(SIGKILL);
    }
};

}  // namespace testsupport
