/*
 * Answers questions about the network, the system version and installed apps by asking the
 * platform on each call, with nothing cached here.
 */
#include "core/util/Tool.h"
#include "core/util/ValuePath.h"
#include "platform/device/Device.h"
#include "platform/device/StatusBar.h"
#include "platform/sdk/QQSDK.h"
#include "platform/sdk/WeChatSDK.h"

int Tool::getNetWorkType() {
    auto indicators = platform::StatusBar::dataNetworkIndicators();
    return indicators.empty() ? 0 : indicators.front();
}

std::string Tool::getNetWorkStates() {
    std::string state = "unkonwnNetType";
    // Each pass overwrites the text, so the last indicator wins, while getNetWorkType takes the
    // first: for {1, 5} that one gives 1 and this one "WIFI".
    for (int type : platform::StatusBar::dataNetworkIndicators()) {
        switch (type) {
            case 1: state = "2G"; break;
            case 2: state = "3G"; break;
            case 3: state = "4G"; break;
            case 5: state = "WIFI"; break;
            default: state = "unkonwn"; break;
        }
    }
    return state;
}

bool Tool::isVersion7() { return leadingReal(platform::Device::systemVersion()) > 6.99; }

bool Tool::isInstallWX() { return platform::WeChatSDK::isInstalled(); }

bool Tool::isInstallQQ() { return platform::QQSDK::isInstalled(); }
