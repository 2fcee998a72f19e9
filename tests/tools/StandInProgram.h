#pragma once
// The stand-in program run on a data folder, as a person starts it: what it said until it listened
// (or ended); while it listens, `whileServing` gets its address ("http://127.0.0.1:PORT/"); then it
// is stopped with SIGTERM. Its exit status in `status`; with `fileSizeLimit`, every file it writes
// stops at that many bytes (as on a full disk).
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/ProgramRun.h"

namespace toolstest {

// A start as runStandIn makes it, that may take at most `limit` to listen and stop (none: 0): past
// it, the program is killed. How long it took to listen, or that it was killed.
struct TimedStart {
    std::string said;
    int status = 0;
    double secondsToListen = 0;
    // The processor time (user and system) the program had used when it listened: unlike the time
    // on the clock, it doesn't grow when other work shares the machine.
    double cpuSecondsToListen = 0;
    bool listened = false;
    bool timedOut = false;
};

inline TimedStart startStandIn(const std::filesystem::path& folder, std::chrono::milliseconds limit,
                               rlim_t fileSizeLimit = RLIM_INFINITY,
                               const std::function<void(const std::string& base)>& whileServing = {}) {
    TimedStart out;
    auto run = testsupport::ProgramRun::start({COMIC_APISERVER_PROGRAM, "--port", "0", "--data", folder.string()}, fileSizeLimit);
    run.limit = limit;
    out.listened = run.readUntil("apiserver listening on ");
    out.secondsToListen = std::chrono::duration<double>(std::chrono::steady_clock::now() - run.started).count();
    if (out.listened) out.cpuSecondsToListen = testsupport::processorSeconds(run.pid);
    if (out.listened) {
        run.readUntil(" (public key");
        const std::string after = run.seen.substr(run.seen.find("apiserver listening on ") + 23);
        if (whileServing) whileServing(after.substr(0, after.find(' ')));
    }
    out.status = run.finish(out.listened ? SIGTERM : 0);
    out.said = run.seen;
    out.timedOut = run.timedOut;
    return out;
}

inline std::string runStandIn(const std::filesystem::path& folder, int& status, rlim_t fileSizeLimit = RLIM_INFINITY,
                              const std::function<void(const std::string& base)>& whileServing = {}) {
    TimedStart start = startStandIn(folder, std::chrono::milliseconds(0), fileSizeLimit, whileServing);
    status = start.status;
    return start.said;
}

}  // namespace toolstest
