#pragma once
#include <chrono>

namespace platform {

// The application's one source of time. In normal mode it reads the system clocks; in manual mode
// (tests) time stands still until `advance` moves it, and the wall clock moves with it, so that
// timers, expiry rules and relative time texts can be driven without waiting.
class Clock {
public:
    using WallTime = std::chrono::system_clock::time_point;

    // Seconds on a monotonic scale (timers are scheduled on it).
    static double monotonic();
    // The same scale in whole microseconds: manual time moves in exact steps on it.
    static long long monotonicMicros();
    // Seconds as whole microseconds, rounded to the nearest.
    static long long toMicros(double seconds);
    // The current wall-clock time (dates, stamps, expiry).
    static WallTime now();
    // Seconds since 1970 as a real number, the form dates take in stored records.
    static double nowSeconds();

    static bool isManual();
    // Switches to manual time starting at the given wall time (default: the real now).
    static void useManual(WallTime start = std::chrono::system_clock::now());
    static void useReal();
    // Moves manual time forward; does nothing in real mode. MainLoop::advance also fires timers.
    static void advanceManual(double seconds);
    // Sets the manual wall clock to an exact time (monotonic time moves by the difference, never back).
    static void setManualNow(WallTime when);
};

}  // namespace platform
