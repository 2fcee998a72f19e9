#pragma once
#include <string>

namespace platform {

// The device's advertising identifier and the vendor identifier: UUID texts (36 characters,
// upper-case hexadecimal with hyphens), made once per installation and kept in the home folder
// (Library/DeviceIdentifiers.plist, owner-only), so they stay the same across launches.
class DeviceIdentifiers {
public:
    static std::string advertisingIdentifier();
    static std::string identifierForVendor();
    // Drops the values held in memory; the next call reads the file again.
    static void forgetCached();
    // A fresh random UUID text (version 4) in upper case.
    static std::string makeUUID();
    static bool isUUID(const std::string& text);
};

}  // namespace platform
