/*
 * Reads the application's version and the device's model name once, when the shared instance is
 * first asked for. The model name comes from a lookup in two steps: exact machine identifiers
 * first, then prefixes for identifiers the exact table does not list.
 */
#include "core/util/SystemInfo.h"

#include <array>
#include <utility>

#include "core/util/ValuePath.h"
#include "platform/device/Device.h"
#include "platform/foundation/Bundle.h"

SystemInfo& SystemInfo::sharedInstance() {
    static SystemInfo info;
    return info;
}

SystemInfo::SystemInfo()
    : applicationVersion_(textOfValue(platform::Bundle::objectForInfoDictionaryKey("CFBundleShortVersionString"))),
      deviceName_(deviceNameForMachine(platform::Device::machine())) {}

std::string SystemInfo::deviceNameForMachine(const std::string& machine) {
    static const std::array<std::pair<const char*, const char*>, 23> exact{{
        {"iPhone5,1", "iPhone5"},   {"iPhone5,2", "iPhone5"},   {"iPhone4,1", "iPhone4S"},
        {"iPhone3,1", "iPhone4"},   {"iPhone3,2", "iPhone4"},   {"iPhone3,3", "iPhone4"},
        {"iPhone2,1", "iPhone3GS"}, {"iPhone1,2", "iPhone3G"},  {"iPhone1,1", "iPhone1"},
        {"iPad1,1", "iPad 1"},      {"iPad2,1", "iPad 2"},      {"iPad2,2", "iPad 2"},
        {"iPad2,3", "iPad 2"},      {"iPad2,4", "iPad 2"},      {"iPad2,5", "iPad mini"},
        {"iPad2,6", "iPad mini"},   {"iPad2,7", "iPad mini"},   {"iPad3,1", "iPad 3"},
        {"iPad3,2", "iPad 3"},      {"iPad3,3", "iPad 3"},      {"iPad3,4", "iPad 4"},
        {"iPad3,5", "iPad 4"},      {"iPad3,6", "iPad 4"},
    }};
    for (const auto& [id, name] : exact) {
        if (machine == id) return name;
    }
    // Order matters: the first matching prefix wins, so "iPhone6" must precede "iPhone". Thus
    // "iPhone6,1" gives "iPhone5S", while "iPhone7,2" falls through to the general "iPhone".
    static const std::array<std::pair<const char*, const char*>, 4> prefixes{{
        {"iPhone6", "iPhone5S"}, {"iPhone", "iPhone"}, {"iPad", "iPad"}, {"iPod", "iPod"},
    }};
    for (const auto& [prefix, name] : prefixes) {
        // Searching backwards from position 0 can match only at the start of the text. An
        // identifier with no known prefix, the empty one included, reaches the final return.
        if (machine.rfind(prefix, 0) == 0) return name;
    }
    return "unknow";
}
