#pragma once
// A child run of this test program for tests that watch another process (its memory, its death):
// only the named test runs in it, a disabled one that does its work when the variables it reads are
// set, and it reports to the parent through a pipe.
#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

struct TestChild {
    pid_t pid = -1;    // -1 when it could not be started
    int reports = -1;  // the read end of the pipe, for the parent to close
};

// Starts this program running only `testName` (with the disabled tests allowed), with `variables`
// ("NAME=value") added to the environment, and the write end of a fresh pipe at descriptor `reportFd`.
TestChild spawnTestChild(const std::string& testName, const std::vector<std::string>& variables, int reportFd);

}  // namespace testsupport
