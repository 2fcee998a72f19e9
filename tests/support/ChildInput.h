#pragma once
// Writing to a child process's input from a test. A write to a pipe whose reader has gone raises
// SIGPIPE, which by default ends the whole test program (status 141) and every test after it with
// it: here such a write fails with EPIPE instead, which the helper that talks to the child reports
// as a failure of its test, saying how the child ended and what it printed.
#include <string>

namespace testsupport {

// Writes all of `text` to `fd` (a pipe or socket a child reads). 0 once it is all written, else the
// error that stopped it (EPIPE: the child has ended, or no longer reads its input). SIGPIPE is held
// back in the writing thread for the write and taken if the write raised it, so that neither this
// process nor a child started later is changed.
int writeToChild(int fd, const std::string& text);

// How a child ended, from its wait status: "exited with status 3", "was killed by signal 9
// (Killed)"; "has not been waited for" for the status -1 of a child not reaped.
std::string howItEnded(int status);

}  // namespace testsupport
