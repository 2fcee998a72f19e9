// The helpers that talk to a child process survive the child's end: a line typed to a program that
// has ended, or that no longer reads its input, fails the test that typed it (saying how the
// program ended and what it printed) instead of ending the whole test program by SIGPIPE, and a
// read of a program that ends returns what it printed. Each row is a helper and the moment the
// child ends; the children are small shell programs, so the rows cost no program start.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "tests/support/ChildInput.h"
#include "tests/support/ConsoleRun.h"
#include "tests/support/ProgramRun.h"

namespace {

using testsupport::ConsoleRun;
using testsupport::ProgramRun;

// A shell program as the child.
ConsoleRun shell(const std::string& script) { return ConsoleRun::start({"/bin/sh", "-c", script}); }

// What a row did to its child: the failures its test reported, and what it found.
struct Outcome {
    std::vector<std::string> failures;
    int status = -1;
    std::string seen;
    bool answer = true;  // what the helper returned, where it returns whether it could
};

struct Row {
    const char* name;
    std::function<Outcome()> run;
    std::vector<std::string> failureSays;  // texts its one failure holds; none: no failure at all
    std::string status;                    // how the child ended
    std::string seen;                      // what the child printed, found in what was read
    bool answer;
};

// Runs `act`, catching the test failures it reports instead of failing this test with them.
std::vector<std::string> failuresOf(const std::function<void()>& act) {
    ::testing::TestPartResultArray results;
    {
        const ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        act();
    }
    std::vector<std::string> failures;
    for (int i = 0; i < results.size(); ++i) failures.emplace_back(results.GetTestPartResult(i).message());
    return failures;
}

// A child that printed "bye" and ended with status 3, read to its end and reaped before anything
// is typed (its output ends a moment before its input is let go: only once reaped is it gone).
ConsoleRun endedChild() {
    ConsoleRun console = shell("echo bye; exit 3");
    console.run.finish();
    return console;
}

const std::vector<Row>& rows() {
    static const std::vector<Row> table = {
        {"type, the program ended before the line",
         [] {
             ConsoleRun console = endedChild();
             Outcome o;
             o.failures = failuresOf([&] { o.answer = console.type("tree\n"); });
             o.status = console.run.status;
             o.seen = console.run.seen;
             return o;
         },
         {"could not type \"tree\n\"", "it had ended: it exited with status 3", "it printed:\nbye\n"}, "exited with status 3",
         "bye\n", false},
        {"type, the program ended while a long text was written",
         [] {
             // It reads one line of the text, then ends: the rest of the text finds no reader.
             ConsoleRun console = shell("read line; echo \"read $line\"; exit 4");
             Outcome o;
             o.failures = failuresOf([&] { o.answer = console.type("first\n" + std::string(1 << 20, 'x') + "\n"); });
             o.status = console.run.status;
             o.seen = console.run.seen;
             return o;
         },
         {"Broken pipe", "it had ended: it exited with status 4", "read first"}, "exited with status 4", "read first\n",
         false},
        {"type, the program no longer reads its input and runs on",
         [] {
             ConsoleRun console = shell("exec 0<&-; echo closed; exec sleep 600");
             EXPECT_TRUE(console.run.readUntil("closed\n")) << console.run.seen;
             Outcome o;
             o.failures = failuresOf([&] { o.answer = console.type("tree\n"); });
             o.status = console.run.status;
             o.seen = console.run.seen;
             return o;
         },
         {"it no longer read its input, and was killed", "it printed:\nclosed\n"}, "was killed by signal 9 (Killed)",
         "closed\n", false},
        {"type, the program killed by the test before the line",
         [] {
             ConsoleRun console = shell("exec sleep 600");
             console.kill();
             Outcome o;
             o.failures = failuresOf([&] { o.answer = console.type("tree\n"); });
             o.status = console.run.status;
             return o;
         },
         {"it had ended: it was killed by signal 9 (Killed)"}, "was killed by signal 9 (Killed)", "", false},
        {"quit, the program ended before it",
         [] {
             ConsoleRun console = endedChild();
             Outcome o;
             o.failures = failuresOf([&] { o.status = console.quit(); });
             o.seen = console.run.seen;
             // Finished again: the same status, nothing read from or closed twice.
             EXPECT_EQ(console.run.finish(), o.status);
             return o;
         },
         {"could not type \"quit\n\"", "it had ended: it exited with status 3"}, "exited with status 3", "bye\n", true},
        {"a read, the program ending while it is read",
         [] {
             ConsoleRun console = shell("read line; echo \"got $line\"; exit 5");
             Outcome o;
             o.failures = failuresOf([&] {
                 o.answer = console.type("one\n");
                 // The text never comes: the read ends with the program's output.
                 EXPECT_FALSE(console.run.readUntil("\x01never"));
                 o.status = console.run.finish();
                 // Finished again: the same status, nothing read from a closed descriptor.
                 EXPECT_EQ(console.run.finish(), o.status);
             });
             o.seen = console.run.seen;
             return o;
         },
         {}, "exited with status 5", "got one\n", true},
        {"a read with a limit, the program ending before it",
         [] {
             ProgramRun run = ProgramRun::start({"/bin/sh", "-c", "echo early; exit 6"});
             run.limit = std::chrono::seconds(600);
             Outcome o;
             o.failures = failuresOf([&] {
                 EXPECT_FALSE(run.readUntil("\x01never"));
                 EXPECT_FALSE(run.timedOut);
                 o.status = run.finish();
             });
             o.seen = run.seen;
             return o;
         },
         {}, "exited with status 6", "early\n", true},
    };
    return table;
}

class AChildThatEnded : public ::testing::TestWithParam<Row> {};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

TEST_P(AChildThatEnded, FailsOnlyTheTestThatTalksToIt) {
    const Row& row = GetParam();
    const Outcome outcome = row.run();
    if (row.failureSays.empty()) {
        EXPECT_TRUE(outcome.failures.empty()) << outcome.failures.front();
    } else {
        ASSERT_EQ(outcome.failures.size(), 1u);
        for (const auto& text : row.failureSays) EXPECT_NE(outcome.failures[0].find(text), std::string::npos) << text << "\nin:\n" << outcome.failures[0];
    }
    EXPECT_EQ(testsupport::howItEnded(outcome.status), row.status);
    EXPECT_NE(outcome.seen.find(row.seen), std::string::npos) << outcome.seen;
    EXPECT_EQ(outcome.answer, row.answer);
}

INSTANTIATE_TEST_SUITE_P(Helpers, AChildThatEnded, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             std::string name;
                             for (const char c : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// A write to a pipe whose reader is gone fails with EPIPE: no SIGPIPE comes, now or once the
// writing thread takes signals again, and the thread's signal mask is as it was.
TEST(WriteToChild, APipeWithoutAReaderIsAnErrorNotASignal) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ::close(ends[0]);
    sigset_t before;
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, nullptr, &before), 0);
    EXPECT_EQ(testsupport::writeToChild(ends[1], "line\n"), EPIPE);
    sigset_t after;
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, nullptr, &after), 0);
    EXPECT_EQ(sigismember(&after, SIGPIPE), sigismember(&before, SIGPIPE));
    sigset_t waiting;
    sigpending(&waiting);
    EXPECT_EQ(sigismember(&waiting, SIGPIPE), 0);
    ::close(ends[1]);
}

}  // namespace
