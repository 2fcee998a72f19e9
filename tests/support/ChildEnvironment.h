#pragma once
// The environment for a child run of this test program (kill and relaunch tests re-run the program
// with a filter naming one test): this process's variables without the shard settings (the test
// framework's and the grouped shards'), which would otherwise leave the named test out when the suite
// runs in shards.
#include <string>
#include <vector>

namespace testsupport {

std::vector<std::string> childEnvironment();

}  // namespace testsupport
