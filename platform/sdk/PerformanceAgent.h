#pragma once
#include <string>

namespace platform {

// Stand-in of the performance-monitoring agent. The program entry starts it once, with the
// application key of the deployment, before the application runs; a second start is ignored and
// keeps the first key. It records what it was told (tests and the program entry look).
class PerformanceAgent {
public:
    PerformanceAgent() = delete;

    static void startWithAppID(const std::string& appKey);
    static bool isStarted();
    // The key of the first start; empty before it.
    static std::string appKey();
    // How many times a start was asked (the ignored ones included).
    static int startRequests();

    // Tests: back to not started.
    static void resetForTesting();
};

}  // namespace platform
