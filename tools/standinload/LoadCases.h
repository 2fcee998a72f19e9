#pragma once
// The hostile load cases, each against a fresh stand-in server process. While the load runs, an
// ordinary client sends one ordinary request every 200 ms; each case reports how many of those were
// answered, the slowest of them, and the server's resident size before and after the load.
#include <filesystem>
#include <string>

namespace standinload {

struct CaseOutcome {
    std::string name;
    std::string load;              // what the hostile clients did
    int ordinarySent = 0;
    int ordinaryAnswered = 0;      // with status 200
    long long slowestMs = 0;       // of the ordinary requests
    double rssBeforeMb = 0;
    double rssAfterMb = 0;
    double rssPeakMb = 0;
    bool started = false;
};

struct LoadSettings {
    std::filesystem::path serverProgram;
    std::filesystem::path workDir;
    int slowClients = 150;
    int slowSeconds = 20;
    int uploads = 1300;
    int largeUploadsAtOnce = 32;
    int sessions = 300;
    int hugeTokenRequests = 4;
};

CaseOutcome runSlowClients(const LoadSettings& settings);
CaseOutcome runManyUploads(const LoadSettings& settings);
CaseOutcome runManySessions(const LoadSettings& settings);
// The cases of clients with no session or a made-up one, by name (SessionlessCases.cpp).
inline constexpr const char* kSessionlessCases[] = {"log-uploads", "json-bodies", "request-log", "shelf-changes",
                                                    "topic-lists", "long-replies", "endless-header"};
CaseOutcome runSessionlessCase(const LoadSettings& settings, const std::string& name);

}  // namespace standinload
