/*
 * Keeps the screen's values in one process-wide state, made on first use, and guards every read
 * and write with its mutex. Each getter locks for itself and returns a copy, so bounds and scale
 * read in two calls may come from either side of a reset between them.
 */
#include "platform/device/Screen.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace platform {
namespace {
constexpr Screen::Size kDefaultBounds{375, 667};
constexpr double kDefaultScale = 2.0;
constexpr double kDefaultBrightness = 0.5;

struct ScreenState {
    std::mutex mutex;
    Screen::Size bounds = kDefaultBounds;
    double scale = kDefaultScale;
    double brightness = kDefaultBrightness;
};
ScreenState& screenState() {
    static ScreenState s;
    return s;
}
}  // namespace

Screen::Size Screen::bounds() {
    auto& s = screenState();
    std::lock_guard lock(s.mutex);
    return s.bounds;
}

double Screen::scale() {
    auto& s = screenState();
    std::lock_guard lock(s.mutex);
    return s.scale;
}

void Screen::setBounds(double width, double height) {
    auto& s = screenState();
    std::lock_guard lock(s.mutex);
    s.bounds = {width, height};
}

void Screen::setScale(double scale) {
    auto& s = screenState();
    std::lock_guard lock(s.mutex);
    // Zero, negative and NaN scales all fail this test and give 2.
    s.scale = scale > 0 ? scale : kDefaultScale;
}

double Screen::brightness() {
    auto& s = screenState();
    std::lock_guard lock(s.mutex);
    return s.brightness;
}

void Screen::setBrightness(double brightness) {
    // std::clamp would hand NaN through, as each of its comparisons with NaN is false.
    if (std::isnan(brightness)) return;
    auto& s = screenState();
    std::lock_guard lock(s.mutex);
    s.brightness = std::clamp(brightness, 0.0, 1.0);
}

void Screen::reset() {
    auto& s = screenState();
    std::lock_guard lock(s.mutex);
    s.bounds = kDefaultBounds;
    s.scale = kDefaultScale;
    s.brightness = kDefaultBrightness;
}

}  // namespace platform
