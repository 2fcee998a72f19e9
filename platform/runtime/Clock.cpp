#include "platform/runtime/Clock.h"

#include <atomic>
#include <mutex>

namespace platform {
namespace {

struct ClockState {
    std::mutex mutex;
    bool manual = false;
    Clock::WallTime manualWall{};
    double manualMonotonic = 0;
};

ClockState& state() {
    static ClockState s;
    return s;
}

double realMonotonic() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

double Clock::monotonic() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.manual ? s.manualMonotonic : realMonotonic();
}

Clock::WallTime Clock::now() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.manual ? s.manualWall : std::chrono::system_clock::now();
}

double Clock::nowSeconds() {
    return std::chrono::duration<double>(now().time_since_epoch()).count();
}

bool Clock::isManual() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.manual;
}

void Clock::useManual(WallTime start) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.manual = true;
    s.manualWall = start;
    s.manualMonotonic = realMonotonic();
}

void Clock::useReal() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.manual = false;
}

void Clock::advanceManual(double seconds) {
    if (seconds <= 0) return;
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.manual) return;
    s.manualMonotonic += seconds;
    s.manualWall += std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::duration<double>(seconds));
}

void Clock::setManualNow(WallTime when) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.manual) return;
    double diff = std::chrono::duration<double>(when - s.manualWall).count();
    if (diff > 0) s.manualMonotonic += diff;
    s.manualWall = when;
}

}  // namespace platform
