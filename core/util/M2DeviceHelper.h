#pragma once
#include <cstdint>
#include <string>

// Device-family and screen-size tests, the base font size, and free disk space.
class M2DeviceHelper {
public:
    M2DeviceHelper() = delete;

    // The main screen's height in points equals 480, 568, 667 or 736 exactly (read at each call).
    static bool isIphone4Screen();
    static bool isIphone5Screen();
    static bool isIphone6Screen();
    static bool isIphone6PlusScreen();
    // The generic model name begins with "iPad".
    static bool isIpadSeries();
    // 12, 12, 13, 14 by the heights above; otherwise 16 on an iPad and 12 elsewhere.
    static double standardFontSystemSize();
    // Free space of the file system holding the home folder, as `sizeString` writes it.
    static std::string getFreeDiskSpace();
    // "512B", "1.0K", "1024.0K", "1.0M", "1.0G": steps of 1024, one decimal above bytes.
    static std::string sizeString(std::uint64_t bytes);
};
