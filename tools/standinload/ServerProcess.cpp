/*
 * Forks the server with its standard output on a pipe and learns the port from the first line it
 * prints. The constructor blocks on that line, and a failure at any step leaves port_ at 0, which
 * running() reports as false. The size queries look up the child's pid in /proc, so they give
 * figures only while it lives. The destructor asks the child to end, reaps it and then closes the
 * pipe.
 */
#include "tools/standinload/ServerProcess.h"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

namespace standinload {

ServerProcess::ServerProcess(const std::filesystem::path& program, const std::filesystem::path& dataDir)
    : dataDir_(dataDir) {
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        const std::string path = program.string(), data = dataDir.string();
        ::execl(path.c_str(), path.c_str(), "--port", "0", "--data", data.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    if (pid_ < 0) {
        ::close(out[0]);
        return;
    }
    // "apiserver listening on http://127.0.0.1:PORT/ (public key: ...)"
    // The pipe stays open while the server runs: a later line of its own must not fail.
    output_ = ::fdopen(out[0], "r");
    if (!output_) {
        ::close(out[0]);
        return;
    }
    char line[1024];
    const std::regex listening("listening on http://127\\.0\\.0\\.1:([0-9]+)/");
    std::cmatch match;
    // If the program cannot be run, the child exits and fgets meets end of file instead of
    // waiting, because the parent has closed its own write end.
    if (std::fgets(line, sizeof line, output_) && std::regex_search(line, match, listening)) port_ = std::stoi(match[1].str());
}

ServerProcess::~ServerProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    if (output_) std::fclose(output_);
}

double ServerProcess::statusMegabytes(const std::string& field) const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            std::istringstream values(line.substr(field.size() + 1));
            double kilobytes = 0;
            values >> kilobytes;
            // /proc counts in kB: a value of 20480 gives 20.0.
            return kilobytes / 1024.0;
        }
    }
    return 0;
}

double ServerProcess::residentMegabytes() const { return statusMegabytes("VmRSS"); }
double ServerProcess::peakResidentMegabytes() const { return statusMegabytes("VmHWM"); }

}  // namespace standinload
