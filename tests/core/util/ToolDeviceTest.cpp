/*
 * Checks what Tool reports about the device: network type and name, system version, and whether
 * WeChat and QQ are installed. Each case sets the platform's simulated state first and then asks
 * Tool, which must follow the change at the next call.
 */
#include "core/util/Tool.h"
#include "platform/device/StatusBar.h"
#include "tests/core/util/UtilTest.h"

class ToolDeviceTest : public UtilTest {};

TEST_F(ToolDeviceTest, NetworkTypeAndNameFollowTheStatusBarIndicators) {
    struct Case { std::vector<int> indicators; int type; const char* name; };
    // No indicators and a single indicator 0 share type 0 but differ in name, so the name cannot
    // be derived from the type alone.
    const Case cases[] = {
        {{}, 0, "unkonwnNetType"}, {{0}, 0, "unkonwn"}, {{1}, 1, "2G"},     {{2}, 2, "3G"},
        {{3}, 3, "4G"},            {{4}, 4, "unkonwn"}, {{5}, 5, "WIFI"},
        // The type is the first indicator's, the name the last one's.
        {{1, 5}, 1, "WIFI"},       {{5, 4}, 5, "unkonwn"},
    };
    for (const auto& c : cases) {
        platform::StatusBar::setDataNetworkIndicators(c.indicators);
        EXPECT_EQ(Tool::getNetWorkType(), c.type) << c.name;
        EXPECT_EQ(Tool::getNetWorkStates(), c.name) << c.type;
    }
}

TEST_F(ToolDeviceTest, DefaultIsWifiAndNoNetworkIsZero) {
    EXPECT_EQ(Tool::getNetWorkType(), 5);
    platform::StatusBar::setNetworkType(0);
    EXPECT_EQ(Tool::getNetWorkType(), 0);
    // Setting type 0 gives the name of an empty indicator list, not that of an indicator 0.
    EXPECT_EQ(Tool::getNetWorkStates(), "unkonwnNetType");
}

TEST_F(ToolDeviceTest, VersionSevenOrLaterBySystemVersion) {
    struct Case { const char* version; bool seven; };
    // "10.3" guards against comparing versions as text, where "1" sorts before "7", and "6.99"
    // against rounding up. Text without a leading number counts as earlier than seven.
    const Case cases[] = {{"7.0", true}, {"7.1.2", true}, {"10.3", true}, {"6.1.3", false},
                          {"6.99", false}, {"", false}, {"beta", false}};
    for (const auto& c : cases) {
        platform::Device::setSystemVersion(c.version);
        EXPECT_EQ(Tool::isVersion7(), c.seven) << c.version;
    }
}

TEST_F(ToolDeviceTest, InstalledApplicationsAreTheSDKsAnswers) {
    EXPECT_FALSE(Tool::isInstallWX());
    EXPECT_FALSE(Tool::isInstallQQ());
    platform::WeChatSDK::setInstalled(true);
    EXPECT_TRUE(Tool::isInstallWX());
    EXPECT_FALSE(Tool::isInstallQQ());
    platform::QQSDK::setInstalled(true);
    EXPECT_TRUE(Tool::isInstallQQ());
}
