/*
 * Checks the device names derived from hardware model strings and the version texts taken from the
 * Info list. SystemInfo keeps the values it had when its shared instance was made, while COAppTool
 * looks at the list again at each call. The cases therefore overlay the Info resource and compare
 * what each of the two then answers.
 */
#include "core/util/COAppTool.h"
#include "core/util/SystemInfo.h"
#include "tests/core/util/UtilTest.h"

using platform::Value;

class SystemInfoTest : public UtilTest {};

TEST_F(SystemInfoTest, DeviceNamesByHardwareModel) {
    struct Case { const char* machine; const char* name; };
    // Models are matched exactly first: "iPhone5,1" has its own name, but with a trailing space it
    // falls back to the family name "iPhone", as the unlisted "iPhone5,3" does. Text of no known
    // family, the empty one included, gives "unknow".
    const Case cases[] = {
        {"iPhone5,1", "iPhone5"},    {"iPhone5,2", "iPhone5"},   {"iPhone5,3", "iPhone"},
        {"iPhone4,1", "iPhone4S"},   {"iPhone3,1", "iPhone4"},   {"iPhone3,3", "iPhone4"},
        {"iPhone2,1", "iPhone3GS"},  {"iPhone1,2", "iPhone3G"},  {"iPhone1,1", "iPhone1"},
        {"iPad1,1", "iPad 1"},       {"iPad2,1", "iPad 2"},      {"iPad2,4", "iPad 2"},
        {"iPad2,5", "iPad mini"},    {"iPad2,7", "iPad mini"},   {"iPad3,1", "iPad 3"},
        {"iPad3,3", "iPad 3"},       {"iPad3,4", "iPad 4"},      {"iPad3,6", "iPad 4"},
        {"iPhone6,1", "iPhone5S"},   {"iPhone6,2", "iPhone5S"},  {"iPhone7,2", "iPhone"},
        {"iPad4,1", "iPad"},         {"iPad2,8", "iPad"},        {"iPod5,1", "iPod"},
        {"x86_64", "unknow"},        {"", "unknow"},             {"iPhone5,1 ", "iPhone"},
    };
    for (const auto& c : cases) EXPECT_EQ(SystemInfo::deviceNameForMachine(c.machine), c.name) << c.machine;
}

TEST_F(SystemInfoTest, ValuesAreReadOnceAtCreation) {
    auto& info = SystemInfo::sharedInstance();
    // Both values are taken before the machine and the list change, so the later comparisons can
    // tell a kept value from a fresh one.
    auto version = info.applicationVersion();
    auto name = info.deviceName();
    platform::Device::setMachine("iPad1,1");
    overlayResource("Info", Value::object({{"CFBundleShortVersionString", "9.9.9"}}));
    EXPECT_EQ(&SystemInfo::sharedInstance(), &info);
    EXPECT_EQ(info.applicationVersion(), version);
    EXPECT_EQ(info.deviceName(), name);
    // COAppTool reads at each call.
    EXPECT_EQ(COAppTool::appVersionName(), "9.9.9");
}

TEST_F(SystemInfoTest, AppVersionNameIsTheInformationListsShortVersion) {
    EXPECT_EQ(COAppTool::appVersionName(),
              platform::Bundle::objectForInfoDictionaryKey("CFBundleShortVersionString").get<std::string>());
    // A number in the list is turned into text, here 3.5 into "3.5".
    overlayResource("Info", Value::object({{"CFBundleShortVersionString", 3.5}}));
    EXPECT_EQ(COAppTool::appVersionName(), "3.5");
    overlayResource("Info", Value::object());
    EXPECT_FALSE(COAppTool::appVersionName());
    // A list cut off in the middle gives no version, like a list without the key, and also leaves
    // a log line.
    overlayRawResource("Info", "<plist><dict>");
    EXPECT_FALSE(COAppTool::appVersionName());
    EXPECT_FALSE(platform::Log::captured().empty());
}
