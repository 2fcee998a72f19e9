#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// Which way the device is held, with the platform's own values: 0 is unknown (the value before the
// first reading), 1 portrait, 2 portrait upside down, 3 landscape left (home button on the right),
// 4 landscape right, 5 face up, 6 face down.
enum class DeviceOrientation : int {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    FaceUp = 5,
    FaceDown = 6,
};

// Facts about the device the application runs on. The headless platform answers from settable
// values, so that tests and the program entry can pose as any phone or tablet; the defaults are
// those of a phone ("iPhone", "iPhone7,2", system 9.3, Chinese locale).
class Device {
public:
    // The generic model name: "iPhone", "iPad" or "iPod touch".
    static std::string model();
    static void setModel(const std::string& model);
    // The hardware model identifier, as the system's identification reports it ("iPhone7,2").
    // The host machine's own identifier (such as "x86_64") says nothing about the posed device.
    static std::string machine();
    static void setMachine(const std::string& machine);
    // The system version text ("9.3").
    static std::string systemVersion();
    static void setSystemVersion(const std::string& version);
    // The current locale identifier ("zh_CN").
    static std::string localeIdentifier();
    static void setLocaleIdentifier(const std::string& locale);

    // Battery monitoring, off until someone switches it on, as on the phone. While it is off the
    // level reads -1 (unknown).
    static bool isBatteryMonitoringEnabled();
    static void setBatteryMonitoringEnabled(bool enabled);
    // The battery's charge from 0 (empty) to 1 (full) while monitoring is on, else -1.
    static double batteryLevel();
    // Poses the battery's charge (default 1); a level outside 0 to 1 is clamped, one that is not a
    // number is ignored.
    static void setBatteryLevel(double level);

    // The device's current orientation (portrait by default). Setting a different orientation
    // posts kOrientationDidChangeNotification on the default notification centre; setting the same
    // one posts nothing. A value outside 0…6 is refused: the orientation stays and false is answered.
    static constexpr const char* kOrientationDidChangeNotification = "UIDeviceOrientationDidChangeNotification";
    static DeviceOrientation orientation();
    static bool setOrientation(int value);
    static void setOrientation(DeviceOrientation orientation);

    // Free bytes of the file system that holds the home folder, or nothing when it can't be read.
    static std::optional<std::uint64_t> freeDiskSpace();
    // Tests: answer this figure instead of asking the file system (nothing: ask again).
    static void setFreeDiskSpaceForTesting(std::optional<std::uint64_t> bytes);

    // Back to the default phone for every device fact: screen, status bar, model, orientation
    // (without a notification), identifiers cache (the stored identifiers stay in their home folder),
    // photo album access.
    static void resetForTesting();
};

}  // namespace platform
