/*
 * Runs the current test binary again as a child with a one-test filter and a pipe back to the
 * parent. The child's environment is the shared child environment plus the caller's variables. On
 * failure both pipe ends are closed and a default result is returned.
 */
#include "tests/support/TestChild.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/ChildEnvironment.h"

namespace testsupport {
namespace {

// The texts as a null-terminated array of pointers into them, as exec takes them.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

TestChild spawnTestChild(const std::string& testName, const std::vector<std::string>& variables, int reportFd) {
    int fds[2];
    // Close-on-exec keeps the original ends out of the child's program; the duplicate made at
    // reportFd stays open across exec.
    if (::pipe2(fds, O_CLOEXEC) != 0) return {};
    std::vector<std::string> environment = childEnvironment();
    environment.insert(environment.end(), variables.begin(), variables.end());
    std::vector<std::string> arguments{std::filesystem::read_symlink("/proc/self/exe").string(),
                                       "--gtest_filter=" + testName, "--gtest_also_run_disabled_tests"};
    const auto argv = pointersTo(arguments);
    const auto envp = pointersTo(environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], reportFd);
    TestChild child;
    // A failed spawn may leave the pid unspecified, so it is reset for the check below.
    if (posix_spawn(&child.pid, arguments[0].c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (child.pid < 0) {
        ::close(fds[0]);
        return {};
    }
    // The caller now owns the read end.
    child.reports = fds[0];
    return child;
}

}  // namespace testsupport
