#pragma once
// The stand-in server program run as a child process on a free loopback port, with a data folder of
// its own, so that its resident size can be read.
#include <cstdio>
#include <filesystem>
#include <string>

#include <sys/types.h>

namespace standinload {

class ServerProcess {
public:
    // Starts `program` (the `apiserver` executable) and waits until it listens.
    ServerProcess(const std::filesystem::path& program, const std::filesystem::path& dataDir);
    ~ServerProcess();  // stops it
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool running() const { return port_ > 0; }
    int port() const { return port_; }
    const std::filesystem::path& dataDir() const { return dataDir_; }
    // Resident size now and at its highest, in MB (from /proc).
    double residentMegabytes() const;
    double peakResidentMegabytes() const;

private:
    double statusMegabytes(const std::string& field) const;

    std::filesystem::path dataDir_;
    pid_t pid_ = -1;
    FILE* output_ = nullptr;
    int port_ = 0;
};

}  // namespace standinload
