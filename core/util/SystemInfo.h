#pragma once
#include <optional>
#include <string>

// The application's version and the device's model name, read once when the object is created
// (start-up creates it early) and kept for the process.
class SystemInfo {
public:
    static SystemInfo& sharedInstance();

    // "CFBundleShortVersionString" of the information list as text, or nothing when absent.
    const std::optional<std::string>& applicationVersion() const { return applicationVersion_; }
    // A model name such as "iPhone5S" or "iPad mini", derived from the hardware model identifier.
    const std::string& deviceName() const { return deviceName_; }

    // The model name for a hardware model identifier ("iPhone5,2" → "iPhone5"; unknown → "unknow").
    static std::string deviceNameForMachine(const std::string& machine);

    SystemInfo(const SystemInfo&) = delete;
    SystemInfo& operator=(const SystemInfo&) = delete;

private:
    SystemInfo();
    std::optional<std::string> applicationVersion_;
    std::string deviceName_;
};
