/*
 * Answers time queries from the system clocks or, in manual mode, from a stored wall time and
 * microsecond count that move only on request. Both values and the mode sit in one process-wide
 * state behind a mutex, so a reader never sees a half-made change. Moving manual time has no
 * effect until `useManual` has run.
 */
#include "platform/runtime/Clock.h"

#include <cmath>
#include <mutex>

namespace platform {
namespace {

struct ClockState {
    std::mutex mutex;
    bool manual = false;
    Clock::WallTime manualWall{};
    long long manualMicros = 0;
};

ClockState& state() {
    static ClockState s;
    return s;
}

long long realMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

long long Clock::toMicros(double seconds) { return std::llround(seconds * 1e6); }

long long Clock::monotonicMicros() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.manual ? s.manualMicros : realMicros();
}

double Clock::monotonic() { return static_cast<double>(monotonicMicros()) / 1e6; }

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
    // Starting from the steady clock's reading keeps the monotonic scale from jumping when real
    // mode ends, so due times already set on it stay meaningful.
    s.manualMicros = realMicros();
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
    // One rounded amount moves both clocks, which keeps them in step: 1.5 seconds adds 1500000
    // microseconds to each.
    long long micros = toMicros(seconds);
    s.manualMicros += micros;
    s.manualWall += std::chrono::microseconds(micros);
}

void Clock::setManualNow(WallTime when) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.manual) return;
    long long diff = std::chrono::duration_cast<std::chrono::microseconds>(when - s.manualWall).count();
    // Setting the wall clock back 10 seconds leaves monotonic time alone; setting it forward again
    // by 10 then adds 10000000 microseconds.
    if (diff > 0) s.manualMicros += diff;
    s.manualWall = when;
}

}  // namespace platform
