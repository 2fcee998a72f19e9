/*
 * Classifies the device by exact screen height and model name, and derives a font size and a
 * readable disk-space figure from platform queries.
 */
#include "core/util/M2DeviceHelper.h"

#include <cstdio>

#include "platform/device/Device.h"
#include "platform/device/Screen.h"

namespace {
double screenHeight() { return platform::Screen::bounds().height; }
}  // namespace

bool M2DeviceHelper::isIphone4Screen() { return screenHeight() == 480; }
bool M2DeviceHelper::isIphone5Screen() { return screenHeight() == 568; }
bool M2DeviceHelper::isIphone6Screen() { return screenHeight() == 667; }
bool M2DeviceHelper::isIphone6PlusScreen() { return screenHeight() == 736; }

// Searching backwards from position 0 can match only at the start, which makes this a prefix test.
bool M2DeviceHelper::isIpadSeries() { return platform::Device::model().rfind("iPad", 0) == 0; }

double M2DeviceHelper::standardFontSystemSize() {
    // Heights are tested before the family, so 16 is reached only when none of the four matches.
    if (isIphone4Screen() || isIphone5Screen()) return 12;
    if (isIphone6Screen()) return 13;
    if (isIphone6PlusScreen()) return 14;
    return isIpadSeries() ? 16 : 12;
}

std::string M2DeviceHelper::getFreeDiskSpace() {
    // An unknown free size is written as "0B".
    return sizeString(platform::Device::freeDiskSpace().value_or(0));
}

std::string M2DeviceHelper::sizeString(std::uint64_t bytes) {
    char text[64];
    auto b = static_cast<double>(bytes);
    // Units are chosen from the raw byte count before rounding, so 1048575 bytes gives "1024.0K"
    // and one byte more gives "1.0M".
    if (bytes <= 1023) std::snprintf(text, sizeof text, "%lluB", static_cast<unsigned long long>(bytes));
    else if (bytes < (1ULL << 20)) std::snprintf(text, sizeof text, "%.1fK", b / 1024);
    else if (bytes < (1ULL << 30)) std::snprintf(text, sizeof text, "%.1fM", b / 1024 / 1024);
    else std::snprintf(text, sizeof text, "%.1fG", b / 1024 / 1024 / 1024);
    return text;
}
