#pragma once
#include <string>
#include <vector>

namespace platform {

// The process's own log output (what the phone would print to its console). Lines go to standard
// error; tests can capture them. Never pass tokens or keys here.
class Log {
public:
    static void line(const std::string& text);
    // Captured lines since the last `clearCaptured` (kept whether or not they are printed).
    static std::vector<std::string> captured();
    static void clearCaptured();
    // Silences standard error output (tests keep the capture).
    static void setQuiet(bool quiet);
};

}  // namespace platform
