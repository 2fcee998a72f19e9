// Hostile load against the stand-in server program on loopback:
//   standinload --server PATH [--case NAME|all] [--quick] [--uploads N] [--slow-clients N]
// NAME: slow-clients, many-uploads, many-sessions, or one of the cases of clients without a session
// (log-uploads, json-bodies, request-log, shelf-changes, topic-lists, long-replies, endless-header).
// Each case starts its own server (a temporary data folder), runs its load while an ordinary client
// sends one ordinary request every 200 ms, and prints the ordinary requests answered, the slowest
// of them, and the server's resident size before and after (and its peak).
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "tools/standinload/LoadCases.h"

namespace {

int usage() {
    std::cerr << "usage: standinload --server PATH [--case NAME|all] [--quick] [--uploads N] [--slow-clients N]\n";
    return 2;
}

void print(const standinload::CaseOutcome& outcome) {
    if (!outcome.started) {
        std::printf("%-14s the server did not start or the case could not be prepared\n", outcome.name.c_str());
        return;
    }
    std::printf("%-14s %s\n", outcome.name.c_str(), outcome.load.c_str());
    std::printf("%-14s ordinary requests answered %d of %d, slowest %lld ms; server RSS %.1f MB before, %.1f MB after "
                "(peak %.1f MB)\n",
                "", outcome.ordinaryAnswered, outcome.ordinarySent, outcome.slowestMs, outcome.rssBeforeMb,
                outcome.rssAfterMb, outcome.rssPeakMb);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    standinload::LoadSettings settings;
    std::string which = "all";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--quick") {
            settings.slowSeconds = 8;
            settings.uploads = 200;
            settings.largeUploadsAtOnce = 8;
            settings.sessions = 60;
            settings.hugeTokenRequests = 2;
        } else if (i + 1 < argc && arg == "--server") {
            settings.serverProgram = argv[++i];
        } else if (i + 1 < argc && arg == "--uploads") {
            settings.uploads = std::atoi(argv[++i]);
            if (settings.uploads < 1 || settings.uploads > 100000) return usage();
        } else if (i + 1 < argc && arg == "--slow-clients") {
            settings.slowClients = std::atoi(argv[++i]);
            if (settings.slowClients < 1 || settings.slowClients > 5000) return usage();
        } else if (i + 1 < argc && arg == "--case") {
            which = argv[++i];
        } else {
            return usage();
        }
    }
    if (settings.serverProgram.empty() || !std::filesystem::exists(settings.serverProgram)) return usage();
    const bool sessionless = std::find(std::begin(standinload::kSessionlessCases), std::end(standinload::kSessionlessCases),
                                       which) != std::end(standinload::kSessionlessCases);
    if (which != "all" && which != "slow-clients" && which != "many-uploads" && which != "many-sessions" && !sessionless)
        return usage();
    char pattern[] = "/tmp/standinload-XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    settings.workDir = pattern;
    if (which == "all" || which == "slow-clients") print(standinload::runSlowClients(settings));
    if (which == "all" || which == "many-uploads") print(standinload::runManyUploads(settings));
    if (which == "all" || which == "many-sessions") print(standinload::runManySessions(settings));
    for (const char* name : standinload::kSessionlessCases)
        if (which == "all" || which == name) print(standinload::runSessionlessCase(settings, name));
    std::filesystem::remove_all(settings.workDir);
    return 0;
}
