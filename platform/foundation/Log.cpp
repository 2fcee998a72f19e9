/*
 * Keeps log lines in one process-wide list and echoes them to standard error; one mutex covers
 * both steps, so lines from several threads are printed in the order they are captured.
 */
#include "platform/foundation/Log.h"

#include <cstdio>
#include <mutex>

namespace platform {
namespace {
struct LogState {
    std::mutex mutex;
    std::vector<std::string> lines;
    bool quiet = false;
};
LogState& logState() {
    static LogState s;
    return s;
}
}  // namespace

void Log::line(const std::string& text) {
    auto& s = logState();
    std::lock_guard lock(s.mutex);
    // At 10000 lines the oldest 5000 go in one step, which bounds the list and keeps the shift of
    // the rest rare.
    if (s.lines.size() >= 10000) s.lines.erase(s.lines.begin(), s.lines.begin() + 5000);
    s.lines.push_back(text);
    if (!s.quiet) std::fprintf(stderr, "%s\n", text.c_str());
}

std::vector<std::string> Log::captured() {
    auto& s = logState();
    std::lock_guard lock(s.mutex);
    return s.lines;
}

void Log::clearCaptured() {
    auto& s = logState();
    std::lock_guard lock(s.mutex);
    s.lines.clear();
}

void Log::setQuiet(bool quiet) {
    auto& s = logState();
    std::lock_guard lock(s.mutex);
    s.quiet = quiet;
}

}  // namespace platform
