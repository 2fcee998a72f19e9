#include "platform/device/Device.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <mutex>
#include <sys/statvfs.h>

#include "platform/device/DeviceIdentifiers.h"
#include "platform/device/PhotoAlbum.h"
#include "platform/device/Screen.h"
#include "platform/device/StatusBar.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/Log.h"
#include "platform/runtime/NotificationCenter.h"

namespace platform {
namespace {
constexpr const char* kDefaultModel = "iPhone";
constexpr const char* kDefaultMachine = "iPhone7,2";
constexpr const char* kDefaultSystemVersion = "9.3";
constexpr const char* kDefaultLocale = "zh_CN";
constexpr double kDefaultBatteryLevel = 1.0;

struct DeviceState {
    std::mutex mutex;
    std::string model = kDefaultModel;
    std::string machine = kDefaultMachine;
    std::string systemVersion = kDefaultSystemVersion;
    std::string locale = kDefaultLocale;
    std::optional<std::uint64_t> freeDiskOverride;
    bool batteryMonitoring = false;
    double batteryLevel = kDefaultBatteryLevel;
    DeviceOrientation orientation = DeviceOrientation::Portrait;
};
DeviceState& state() {
    static DeviceState s;
    return s;
}

std::string get(std::string DeviceState::*field) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.*field;
}

void set(std::string DeviceState::*field, const std::string& value) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.*field = value;
}
}  // namespace

std::string Device::model() { return get(&DeviceState::model); }
void Device::setModel(const std::string& model) { set(&DeviceState::model, model); }
std::string Device::machine() { return get(&DeviceState::machine); }
void Device::setMachine(const std::string& machine) { set(&DeviceState::machine, machine); }
std::string Device::systemVersion() { return get(&DeviceState::systemVersion); }
void Device::setSystemVersion(const std::string& version) { set(&DeviceState::systemVersion, version); }
std::string Device::localeIdentifier() { return get(&DeviceState::locale); }
void Device::setLocaleIdentifier(const std::string& locale) { set(&DeviceState::locale, locale); }

bool Device::isBatteryMonitoringEnabled() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.batteryMonitoring;
}

void Device::setBatteryMonitoringEnabled(bool enabled) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.batteryMonitoring = enabled;
}

double Device::batteryLevel() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.batteryMonitoring ? s.batteryLevel : -1.0;
}

void Device::setBatteryLevel(double level) {
    if (std::isnan(level)) return;
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.batteryLevel = std::clamp(level, 0.0, 1.0);
}

DeviceOrientation Device::orientation() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.orientation;
}

bool Device::setOrientation(int value) {
    if (value < static_cast<int>(DeviceOrientation::Unknown) || value > static_cast<int>(DeviceOrientation::FaceDown)) {
        Log::line("device orientation refused: " + std::to_string(value));
        return false;
    }
    setOrientation(static_cast<DeviceOrientation>(value));
    return true;
}

void Device::setOrientation(DeviceOrientation orientation) {
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        if (s.orientation == orientation) return;
        s.orientation = orientation;
    }
    // Posted outside the lock: observers read the new orientation back.
    NotificationCenter::defaultCenter().post(kOrientationDidChangeNotification);
}

std::optional<std::uint64_t> Device::freeDiskSpace() {
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        if (s.freeDiskOverride) return s.freeDiskOverride;
    }
    struct statvfs info{};
    if (::statvfs(HomeFolder::root().c_str(), &info) != 0) {
        Log::line(std::string("free disk space unknown: ") + std::strerror(errno));
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(info.f_bavail) * static_cast<std::uint64_t>(info.f_frsize);
}

void Device::setFreeDiskSpaceForTesting(std::optional<std::uint64_t> bytes) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.freeDiskOverride = bytes;
}

void Device::resetForTesting() {
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        s.model = kDefaultModel;
        s.machine = kDefaultMachine;
        s.systemVersion = kDefaultSystemVersion;
        s.locale = kDefaultLocale;
        s.freeDiskOverride.reset();
        s.batteryMonitoring = false;
        s.batteryLevel = kDefaultBatteryLevel;
        s.orientation = DeviceOrientation::Portrait;
    }
    Screen::reset();
    StatusBar::reset();
    DeviceIdentifiers::forgetCached();
    PhotoAlbum::resetForTesting();
}

}  // namespace platform
