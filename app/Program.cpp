#include "app/Program.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "account/mine/MineScreens.h"
#include "account/user/UserScreens.h"
#include "community/circle/CircleScreens.h"
#include "community/detail/DiscussDetailScreens.h"
#include "community/person/PersonScreens.h"
#include "community/post/PostScreens.h"
#include "diy/post/DiyPostScreens.h"
#include "platform/sdk/QQSDK.h"
#include "platform/sdk/ShareSDK.h"
#include "tools/apiserver/AccountStore.h"
#include "app/ApiConnection.h"
#include "app/CatalogueWiring.h"
#include "app/ConsoleInput.h"
#include "app/DownloadWiring.h"
#include "app/BoardsWiring.h"
#include "app/ComicListWiring.h"
#include "app/ReaderWiring.h"
#include "app/DiyWiring.h"
#include "app/HomeSetup.h"
#include "app/Interruption.h"
#include "app/SamplePhotos.h"
#include "app/ShareSheet.h"
#include "app/ScriptRunner.h"
#include "app/Screenshot.h"
#include "core/log/LoggerManager.h"
#include "core/util/ConfigDefine.h"
#include "core/util/SystemInfo.h"
#include "core/util/ValuePath.h"
#include "frame/AppDelegate.h"
#include "frame/LaunchImageVC.h"
#include "library/download/M2SessionModule.h"
#include "platform/device/Device.h"
#include "platform/device/NetworkLink.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/net/BackgroundSession.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/SerialQueue.h"
#include "platform/sdk/AnalyticsSDK.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationEvents.h"

namespace {

void print(const char* name, const std::string& value) {
    std::printf("%s: %s\n", name, value.c_str());
    std::fflush(stdout);
}

void printError(const std::string& text) { std::fprintf(stderr, "comicreader: %s\n", text.c_str()); }

void printConfiguration() {
    auto appType = ConfigDefine::appType();
    // The online parameter that may name another API host; without it requests go to the API base.
    if (auto host = platform::AnalyticsSDK::getConfigParams("kPXJKDomainName")) print("online api host", *host);
    print("channel", textOfValue(platform::Bundle::objectForInfoDictionaryKey("ChannelId")).value_or(""));
    print("version", ConfigDefine::appVersionName());
    print("build", textOfValue(platform::Bundle::objectForInfoDictionaryKey("CFBundleVersion")).value_or(""));
    print("appType", appType ? textOfValue(*appType).value_or("") : "(none)");
    print("device model", ConfigDefine::deviceModel());
    print("device name", SystemInfo::sharedInstance().deviceName());
    print("system version", ConfigDefine::systemVersion());
}

// Real seconds a relaunch waits for the background session's waiting results to be delivered.
constexpr double kBackgroundEventsSeconds = 60.0;

bool downloadEventsWait() {
    const auto pending = platform::net::BackgroundSession::pendingEventIdentifiers();
    return std::find(pending.begin(), pending.end(), M2SessionModule::kComicDownloadURLSessionIdentifier) !=
           pending.end();
}

// Starts the application: the delegate's launch, then the first activation. When the download
// session holds results not yet handed back, the system starts the application in the background
// and hands it the session's events first; the application comes to the front once the delegate's
// completion handler has been called.
std::shared_ptr<AppDelegate> launchApplication() {
    auto delegate = std::make_shared<AppDelegate>();
    auto& application = platform::ui::Application::shared();
    application.setDelegate(delegate);
    if (downloadEventsWait()) {
        application.launchInBackground();
        platform::ui::ApplicationEvents::launch();
        auto handled = std::make_shared<bool>(false);
        print("background events", "relaunched for the download session");
        platform::ui::ApplicationEvents::handleEventsForBackgroundURLSession(
            M2SessionModule::kComicDownloadURLSessionIdentifier, [handled] { *handled = true; });
        platform::MainLoop::instance().runUntil([handled] { return *handled; }, kBackgroundEventsSeconds);
        print("background events", *handled ? "handled" : "still waiting");
    } else {
        platform::ui::ApplicationEvents::launch();
    }
    application.becomeActive();
    return delegate;
}

// Lets what the application started in the background finish, then takes it down.
void shutDown(std::shared_ptr<AppDelegate>& delegate) {
    LaunchImageVC::waitForDownloads();
    LoggerManager::waitUntilIdle();
    platform::GlobalQueue::drain();
    delegate.reset();
    platform::ui::Application::shared().resetForTesting();
}

// The script's text, read whole before the application starts, so that a script that can't be read
// stops the program before anything happens; nothing, with `error` saying why, when it can't.
std::optional<std::string> readScript(const std::string& path, std::string& error) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = "can't read the script " + path + ": it is a folder";
        return std::nullopt;
    }
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "can't read the script " + path + ": " + (errno ? std::strerror(errno) : "it can't be opened");
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        error = "can't read the script " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    return text.str();
}

// From here on Ctrl-C ends the program at once with status 130, saying so and what stays: the
// stores write each change whole (a file by its rename, the database by its transaction), so the
// home folder keeps every change made before it, and the screenshots written so far stay.
void sayWhenInterrupted(const std::filesystem::path& home, const std::filesystem::path& shots) {
    Interruption::install("\ncomicreader: interrupted; the home folder " + home.string() +
                          " keeps what the application stored before, and the screenshots written so far stay in " +
                          shots.string() + "\n");
}

}  // namespace

int Program::run(const ProgramOptions& options) {
    const auto home = HomeSetup::choose(options.home, HomeSetup::defaultHome());
    // The default walk starts from the first launch in an emptied home folder, so that every run
    // of it shows the same screens.
    const bool walk = !options.console && options.script.empty() && options.screenshot.empty();
    const bool fresh = options.fresh || walk;
    std::string error;
    // What the run needs from outside is checked before anything starts: the script, and the
    // folders the screenshots go to.
    std::optional<std::string> script;
    if (!options.script.empty() && !(script = readScript(options.script, error))) {
        printError(error);
        return 1;
    }
    if (!options.screenshots.empty()) {
        if (const std::string problem = folderProblem(options.screenshots); !problem.empty()) {
            printError("can't write screenshots to --screenshots: " + problem);
            return 1;
        }
    }
    if (!options.screenshot.empty()) {
        const auto folder = std::filesystem::path(options.screenshot).parent_path();
        if (const std::string problem = folderProblem(folder.empty() ? "." : folder); !problem.empty()) {
            printError("can't write the screenshot --screenshot " + options.screenshot + ": " + problem);
            return 1;
        }
    }
    // Held until the program ends. A screenshot folder named inside the home folder, in a place of
    // its own, is where the person asked for the screenshots: --fresh leaves it as it is.
    std::vector<std::string> kept;
    if (!options.screenshots.empty()) {
        const auto entry = HomeSetup::topEntryFor(home, options.screenshots);
        const auto& own = HomeSetup::ownEntries();
        if (!entry.empty() && std::find(own.begin(), own.end(), entry) == own.end()) kept.push_back(entry);
    }
    const auto lock = HomeSetup::prepare(home, fresh, error, kept);
    if (!lock) {
        printError(error);
        return 1;
    }
    platform::HomeFolder::setRoot(home);
    const std::filesystem::path shots = options.screenshots.empty() ? platform::HomeFolder::root() / "screenshots"
                                                                     : std::filesystem::absolute(options.screenshots);
    sayWhenInterrupted(platform::HomeFolder::root(), shots);
    // Once the home folder is set: the agent's key is read from the resources, overlay first.
    AppDelegate::startPerformanceAgent();
    setUpGraphics();
    if (!setUpSamplePhotos(error)) printError(error);
    print("home", platform::HomeFolder::root().string() + (fresh ? " (emptied first)" : ""));
    // The lock holds without the id in its file (a full disk): named like every file not written.
    if (!lock->idNotWritten().empty())
        print("not written", "the process id in " + lock->path().string() + " (" + lock->idNotWritten() + ")");
    print("resources", platform::Bundle::resourcesDir().string());
    printConfiguration();
    if (options.battery) platform::Device::setBatteryLevel(*options.battery);

    // Offline, the device has no network from the start: nothing reaches a server, and the sealed
    // channel comes up with the first request once the network is back.
    if (options.offline) platform::NetworkLink::select(platform::NetworkLink::Kind::None);
    print("network", platform::NetworkLink::nameOf(platform::NetworkLink::current()));
    ApiConnection api;
    ApiConnection::Settings settings{options.apiBase, options.apiKey};
    settings.offline = options.offline;
    if (!api.open(settings)) {
        printError(api.error());
        return 1;
    }

    // Sign-in: the SDK authorises at the API server's stand-in, where a person would pick the
    // sample accounts; QQ counts as installed, so both buttons show.
    platform::ShareSDK::setAuthorizeUrl(api.baseUrl() + "sdk/authorize");
    platform::ShareSDK::setAuthorizeAnswer(platform::ShareSDK::kTypeSinaWeibo,
                                           {platform::ShareSDK::AuthorizeAnswer::Kind::Account,
                                            apiserver::AccountStore::kSampleWeiboAccount});
    platform::ShareSDK::setAuthorizeAnswer(platform::ShareSDK::kTypeQQ,
                                           {platform::ShareSDK::AuthorizeAnswer::Kind::Account,
                                            apiserver::AccountStore::kSampleQQAccount});
    platform::QQSDK::setInstalled(true);
    installShareSheet();

    // The application: launch screen first, then the frame.
    wireCatalogue();
    wireDownloads();
    wireComicLists();
    wireBoards();
    wireReader();
    wireDiy();
    registerMineScreens();
    registerUserScreens();
    registerPostScreens();
    registerCircleScreens();
    registerPersonScreens();
    registerDiscussDetailScreens();
    registerDiyPostScreens();
    std::shared_ptr<AppDelegate> delegate;
    std::string startError;
    // The application's start, once a script's leading set-up lines (the device's network, the
    // embedded server's delays and refusals) are in place. Once the screens are registered: a token
    // the exchange makes acts for nobody until the signed-in user signs in on it again, which the
    // user screens' handler of new tokens does. Without a network (--offline, or a script's leading
    // `network none`) nothing reaches a server: the sealed channel comes up with the first request
    // once the network is back.
    const auto start = [&]() -> bool {
        if (platform::NetworkLink::isConnected() && !options.offline && !api.bringUpSealedChannel()) {
            startError = api.error();
            return false;
        }
        delegate = launchApplication();
        return true;
    };
    auto relaunch = [&delegate] {
        // What the first launch fetched for the next one is stored before starting again.
        LaunchImageVC::waitForDownloads();
        delegate.reset();
        platform::ui::Application::shared().resetForTesting();
        delegate = launchApplication();
    };

    ScriptRunner runner(shots, relaunch, std::cout);
    runner.setPageDelaySetter([&api](double seconds, std::string& error) {
        if (api.setPageDelay(seconds)) return true;
        error = api.error();
        return false;
    });
    runner.setListDelaySetter([&api](double seconds, std::string& error) {
        if (api.setListDelay(seconds)) return true;
        error = api.error();
        return false;
    });
    runner.setRefusalSetter([&api](const std::string& what, std::string& error) {
        if (api.setRefusal(what)) return true;
        error = api.error();
        return false;
    });
    bool ok = true;
    if (options.console) {
        // With a script, the script first: its leading set-up lines before the start, as a script
        // alone runs; the console follows unless the script failed or said `quit`.
        bool console = true;
        if (!options.script.empty()) {
            std::istringstream in(*script);
            print("script", options.script);
            runner.setStart(start);
            ok = runner.runScript(in, true);
            console = delegate && ok && !runner.quitAsked();
        } else if (!start()) {
            // A person at the console sees the launch before typing: the application starts first.
            printError(startError);
            return 1;
        }
        if (console) {
            // Commands that come through a pipe are shown, so that the output reads as a transcript.
            const bool piped = !::isatty(STDIN_FILENO);
            print("console", piped ? "reading commands from standard input" : "type a command; help lists them, quit stops");
            // Each line runs as soon as it has come: a person types the next after seeing the last.
            // Between lines the application runs on: what a touch set going goes on while the next
            // line is awaited.
            ConsoleInput input(STDIN_FILENO);
            ok = runner.runLines([&input](std::string& line) { return input.nextLine(line); }, piped, false) && ok;
        }
    } else if (!options.script.empty()) {
        std::istringstream in(*script);
        print("script", options.script);
        runner.setStart(start);
        ok = runner.runScript(in, true);
    } else if (walk) {
        print("script", "(the default walk)");
        print("screenshots", shots.string());
        const auto began = std::chrono::steady_clock::now();
        std::istringstream in(ScriptRunner::defaultScript());
        runner.setStart(start);
        ok = runner.runScript(in, true);
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - began).count();
        print("walk", "took " + std::to_string(seconds / 60) + " min " + std::to_string(seconds % 60) + " s, " +
                          std::to_string(runner.screenshotsWritten()) + " screenshots written to " +
                          shots.string());
    } else {
        // The screenshot alone is of the launch once it has settled: the launch advertisement with
        // its picture, rather than whatever was half drawn the moment the program started.
        std::istringstream in("settle\n");
        runner.setStart(start);
        ok = runner.runScript(in, false);
    }
    if (!delegate) {
        // The start failed: what the set-up lines reported, then why.
        std::cout << runner.failureReport();
        std::cout.flush();
        printError(startError);
        return 1;
    }
    if (const std::string failed = runner.failureReport(); !failed.empty()) {
        std::cout << failed;
        std::cout.flush();
    }
    if (!options.screenshot.empty() && !writeScreenshot(options.screenshot)) ok = false;

    shutDown(delegate);
    return ok ? 0 : 1;
}
