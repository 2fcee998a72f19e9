#include <cstdio>
#include <string>

#include "app/ApiConnection.h"
#include "app/Screenshot.h"
#include "core/util/ConfigDefine.h"
#include "core/util/SystemInfo.h"
#include "core/util/ValuePath.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/sdk/AnalyticsSDK.h"

namespace {
void print(const char* name, const std::string& value) { std::printf("%s: %s\n", name, value.c_str()); }
}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--home") platform::HomeFolder::setRoot(argv[i + 1]);
    }
    setUpGraphics();
    print("home", platform::HomeFolder::root().string());
    print("resources", platform::Bundle::resourcesDir().string());

    auto appType = ConfigDefine::appType();
    print("api host", platform::AnalyticsSDK::getConfigParams("kPXJKDomainName").value_or("(embedded server)"));
    print("channel", textOfValue(platform::Bundle::objectForInfoDictionaryKey("ChannelId")).value_or(""));
    print("version", ConfigDefine::appVersionName());
    print("build", textOfValue(platform::Bundle::objectForInfoDictionaryKey("CFBundleVersion")).value_or(""));
    print("appType", appType ? textOfValue(*appType).value_or("") : "(none)");
    print("device model", ConfigDefine::deviceModel());
    print("device name", SystemInfo::sharedInstance().deviceName());
    print("system version", ConfigDefine::systemVersion());

    ApiConnection api;
    if (!api.open(argc, argv)) return 1;
    api.bringUpSealedChannel();
    if (!writeScreenshotIfAsked(argc, argv)) return 1;
    return 0;
}
