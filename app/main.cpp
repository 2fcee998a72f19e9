#include <cstdio>
#include <string>

#include "app/ApiConnection.h"
#include "app/CatalogueWiring.h"
#include "app/ScriptRunner.h"
#include "app/Screenshot.h"
#include "core/util/ConfigDefine.h"
#include "core/util/SystemInfo.h"
#include "core/util/ValuePath.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/HomeFolder.h"
#include "core/log/LoggerManager.h"
#include "frame/AppDelegate.h"
#include "frame/LaunchImageVC.h"
#include "platform/runtime/SerialQueue.h"
#include "platform/sdk/AnalyticsSDK.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationEvents.h"

#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

namespace {
void print(const char* name, const std::string& value) { std::printf("%s: %s\n", name, value.c_str()); }

std::string option(int argc, char** argv, const std::string& name) {
    for (int i = 1; i + 1 < argc; ++i)
        if (argv[i] == name) return argv[i + 1];
    return {};
}

bool flag(int argc, char** argv, const std::string& name) {
    for (int i = 1; i < argc; ++i)
        if (argv[i] == name) return true;
    return false;
}

// Starts the application: the delegate's launch, then the first activation.
std::shared_ptr<AppDelegate> launchApplication() {
    auto delegate = std::make_shared<AppDelegate>();
    platform::ui::Application::shared().setDelegate(delegate);
    platform::ui::ApplicationEvents::launch();
    platform::ui::Application::shared().becomeActive();
    return delegate;
}
}  // namespace

int main(int argc, char** argv) {
    AppDelegate::startPerformanceAgent();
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

    // The application: launch screen first, then the frame.
    wireCatalogue();
    auto delegate = launchApplication();
    auto relaunch = [&delegate] {
        // What the first launch fetched for the next one is stored before starting again.
        LaunchImageVC::waitForDownloads();
        delegate.reset();
        platform::ui::Application::shared().resetForTesting();
        delegate = launchApplication();
    };

    std::filesystem::path shots = option(argc, argv, "--screenshots");
    if (shots.empty()) shots = platform::HomeFolder::root() / "screenshots";
    ScriptRunner runner(shots, relaunch);
    const std::string script = option(argc, argv, "--script");
    bool ok = true;
    if (flag(argc, argv, "--console")) {
        std::printf("console: commands tap, wait, back, background, foreground, link, shot, tree, relaunch, quit\n");
        ok = runner.runScript(std::cin, false);
    } else if (!script.empty()) {
        std::ifstream in(script);
        if (!in) {
            std::fprintf(stderr, "comicreader: can't read the script %s\n", script.c_str());
            return 1;
        }
        print("script", script);
        ok = runner.runScript(in, true);
    } else if (option(argc, argv, "--screenshot").empty()) {
        print("script", "(the default walk)");
        print("screenshots", shots.string());
        std::istringstream in(ScriptRunner::defaultScript());
        ok = runner.runScript(in, true);
        print("screenshots written to", shots.string());
    }
    if (!writeScreenshotIfAsked(argc, argv)) return 1;

    LaunchImageVC::waitForDownloads();
    LoggerManager::waitUntilIdle();
    platform::GlobalQueue::drain();
    delegate.reset();
    platform::ui::Application::shared().resetForTesting();
    return ok ? 0 : 1;
}
