#pragma once
// The program reading its commands from a pipe (`--console`), as a person types each after seeing
// the last: a test sees what the screen shows, or changes what is around the program (the room on
// its disk), before it sends the next.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ChildEnvironment.h"
#include "tests/support/ChildInput.h"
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
        auto environment = childEnvironment();
        console.run.pid = ProgramRun::spawn(args, environment, in[0], out[1]);
        EXPECT_GT(console.run.pid, 0);
        ::close(in[0]);
        ::close(out[1]);
        console.input = in[1];
        console.run.output = out[0];
        return console;
    }

    // Types the lines; true once they are all in its input. A program that has ended, or no longer
    // reads its input, can't be typed to: the test fails saying so, how the program ended (one
    // still running is killed) and what it printed, and the test program goes on to its next test.
    bool type(const std::string& lines) {
        const int error = input < 0 ? EPIPE : writeToChild(input, lines);
        if (error == 0) return true;
        const bool reaped = run.status != -1;
        closeInput();
        run.finish(SIGKILL);
        const bool killedHere = !reaped && WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGKILL;
        ADD_FAILURE() << "could not type \"" << lines.substr(0, 80) << (lines.size() > 80 ? "…" : "")
                      << "\" to the program (" << std::strerror(error) << "): "
                      << (killedHere ? std::string("it no longer read its input, and was killed")
                                     : "it had ended: it " + howItEnded(run.status))
                      << "; it printed:\n"
                      << run.seen;
        return false;
    }
    // Asked to stop, as the last line typed, and read to its end; the exit status.
    int quit() {
        type("quit\n");
        closeInput();
        return run.finish();
    }
    // Killed (SIGKILL, as the system ends a program), read to its end.
    void kill() {
        if (run.status != -1) return;
        closeInput();
        run.finish(SIGKILL);
    }
    // The end of its input: the program reads no more lines.
    void closeInput() {
        if (input < 0) return;
        ::close(input);
        input = -1;
    }
};

}  // namespace testsupport
