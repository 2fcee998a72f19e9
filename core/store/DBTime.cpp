/*
 * Formats the clock's current reading, largest unit first, with zero-padded fields.
 */
#include "core/store/DBTime.h"

#include "platform/foundation/DateFormat.h"
#include "platform/runtime/Clock.h"

std::string dbTimeString() {
    return platform::DateFormat::format(platform::Clock::now(), "yyyy-MM-dd HH:mm:ss");
}
