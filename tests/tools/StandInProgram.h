#pragma once
// The stand-in program run on a data folder, as a person starts it: what it said until it listened
// (or ended); while it listens, `whileServing` gets its address ("http://127.0.0.1:PORT/"); then it
// is stopped with SIGTERM. Its exit status in `status`; with `fileSizeLimit`, every file it writes
// stops at that many bytes (as on a full disk).
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/ProgramRun.h"

namespace toolstest {

inline std::string runStandIn(const std::filesystem::path& folder, int& status, rlim_t fileSizeLimit = RLIM_INFINITY,
                              const std::function<void(const std::string& base)>& whileServing = {}) {
    auto run = testsupport::ProgramRun::start({COMIC_APISERVER_PROGRAM, "--port", "0", "--data", folder.string()}, fileSizeLimit);
    const bool listening = run.readUntil("apiserver listening on ");
    if (listening) {
        run.readUntil(" (public key");
        const std::string after = run.seen.substr(run.seen.find("apiserver listening on ") + 23);
        if (whileServing) whileServing(after.substr(0, after.find(' ')));
    }
    status = run.finish(listening ? SIGTERM : 0);
    return run.seen;
}

}  // namespace toolstest
