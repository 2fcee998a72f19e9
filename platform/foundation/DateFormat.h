#pragma once
#include <optional>
#include <string>

#include "platform/runtime/Clock.h"

namespace platform {

// Formats and parses dates in the local time zone with the platform's pattern letters:
// yyyy (year), MM (month), dd (day), HH (hour 0-23), mm (minute), ss (second), S… (fraction digits,
// as many as letters). Other characters stand for themselves; text between single quotes is literal.
class DateFormat {
public:
    using Time = Clock::WallTime;
    static std::string format(Time t, const std::string& pattern);
    // Parses the whole text with the pattern; nothing when it does not match or names a date that
    // does not exist (month 13, 31 February).
    static std::optional<Time> parse(const std::string& text, const std::string& pattern);

    // Calendar parts in the local time zone.
    struct Parts { int year, month, day, hour, minute, second; };
    static Parts parts(Time t);
    static bool sameDay(Time a, Time b);
    static bool sameYear(Time a, Time b);
};

}  // namespace platform
