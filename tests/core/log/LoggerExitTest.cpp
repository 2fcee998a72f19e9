// A test program whose tests leave log records being written in the background ends cleanly: the
// records are written before the program's static objects go.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "core/log/LoggerManager.h"
#include "tests/support/TestChild.h"
#include "tests/support/TestEnvironment.h"

namespace {

constexpr int kReportFd = 100;

using LoggerExitChild = testsupport::PlatformTest;

// Queues many records and ends, as a test that logs a network error does, without waiting for them.
TEST_F(LoggerExitChild, DISABLED_LogAndEnd) {
    if (!std::getenv("COMIC_LOG_EXIT_CHILD")) GTEST_SKIP();
    for (int i = 0; i < 3000; ++i) LoggerManager::saveLogWithFormat("record " + std::to_string(i), 1);
}

TEST(LoggerExitTest, ATestProgramEndingWhileRecordsAreWrittenEndsCleanly) {
    for (int round = 1; round <= 3; ++round) {
        const auto child = testsupport::spawnTestChild("LoggerExitChild.DISABLED_LogAndEnd", {"COMIC_LOG_EXIT_CHILD=1"},
                                                       kReportFd);
        ASSERT_GE(child.pid, 0);
        ::close(child.reports);
        int status = -1;
        ASSERT_EQ(::waitpid(child.pid, &status, 0), child.pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "round " << round << ": the program ended with "
            << (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                    : "status " + std::to_string(WEXITSTATUS(status)));
    }
}

}  // namespace
