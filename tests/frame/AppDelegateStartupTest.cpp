// Start-up on the manual clock: the launch screen ending once, the frame and its starting tab, the
// first launch of a build against a later one, and the download-resume question.
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "core/net/AdvertiseItem.h"
#include "core/net/EncryptionManager.h"
#include "core/store/CacheManager.h"
#include "core/store/GlobalUserInfo.h"
#include "core/util/ConfigDefine.h"
#include "core/util/Tool.h"
#include "frame/AppHelper.h"
#include "frame/LaunchImageVC.h"
#include "frame/M2HelpView.h"
#include "frame/ServiceKeys.h"
#include "tests/frame/RecordingStartupServices.h"
#include "frame/TabBarVC.h"
#include "frame/TabButton.h"
#include "frame/TabScreens.h"
#include "platform/device/StatusBar.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/sdk/PerformanceAgent.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "tests/frame/FrameTestFixture.h"
#include "tools/apiserver/LaunchActions.h"
#include "tools/apiserver/SampleCatalogue.h"
#include "tests/support/RefusingPort.h"

namespace {

namespace ui = platform::ui;
using frametest::FrameTest;

// Fixture for the start-up tests. It puts recording doubles in place of the download and
// guest-login services, so a test can count what start-up asked of them. The services, tab
// screens, status bar and encryption state are shared by the whole process, so they are reset
// around the tests and nothing leaks from one to the next.
class AppDelegateStartupTest : public FrameTest {
protected:
    // The base fixture goes first, since it provides the delegate and window. The services are
    // reset before the doubles are installed; in the other order the reset would undo the
    // installation.
    void SetUp() override {
        FrameTest::SetUp();
        TabScreens::resetForTesting();
        StartupServices::resetForTesting();
        downloads = std::make_shared<RecordingStartupDownloads>();
        StartupServices::setDownloads(downloads);
        guest = std::make_shared<RecordingStartupGuestLogin>();
        StartupServices::setGuestLogin(guest);
        platform::StatusBar::setNetworkType(0);  // no network: nothing leaves the process
    }
    // Undoes the shared state while the base fixture is still up, then lets the base take down its
    // own part last.
    void TearDown() override {
        TabScreens::resetForTesting();
        StartupServices::resetForTesting();
        platform::StatusBar::reset();
        EncryptionManager::resetForTesting();
        FrameTest::TearDown();
    }

    // Runs the delegate's launch callback with empty options and does not move the clock. On
    // return the launch screen is still the root, which leaves a test room to set pending values
    // before the frame is built.
    void launch() { appDelegate->applicationDidFinishLaunchingWithOptions(ui::Application::shared(), platform::Value::object()); }
    // A build launched before: settings written and the guide seen.
    static void markEarlierLaunchOfThisBuild() {
        // Both marks are needed. With neither, a launch takes the first-launch path: the defaults
        // are written, the user is signed out and the guide covers the frame.
        EXPECT_TRUE(Tool::markSettingInitDone(platform::Value::object()));
        EXPECT_TRUE(M2HelpView::markHelpShown());
    }
    // True once the navigation controller exists and is the window's root. The null check matters:
    // without it, a window with no root would compare equal to a delegate with no controller.
    bool framed() const { return appDelegate->nav && window->rootViewController() == appDelegate->nav; }
    int analyticsEvents(const std::string& id) const {
        auto events = platform::AnalyticsSDK::recordedEvents();
        return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const auto& e) { return e.eventId == id; }));
    }
    // Puts an advertisement into the cache where the launch screen looks for it. Call it before
    // launch(), because the screen already has its item when launch() returns.
    static void storeLaunchAdvertisement(const std::string& target) {
        AdvertiseItem item;
        item.imageurl = testsupport::unreachableAddress("ad.png");
        item.targetmethod = 1;
        item.targetargument = target;
        item.name = "iPhone5Screen";
        const std::string png = apiserver::generatedAdvertisementPng(3, 20, 30);
        // The entry carries the encoded item and the PNG bytes side by side, so the picture can be
        // shown without being fetched from its address.
        platform::Value entry = {{LaunchImageVC::kLaunchItemKey, item.encodeWithCoder()},
                                 {LaunchImageVC::kLaunchImageKey,
                                  platform::Value::binary(std::vector<std::uint8_t>(png.begin(), png.end()))}};
        EXPECT_TRUE(CacheManager::cacheObject(entry, LaunchImageVC::kLaunchDicKey));
    }

    std::shared_ptr<RecordingStartupDownloads> downloads;
    std::shared_ptr<RecordingStartupGuestLogin> guest;
};

// Brackets the end of the launch screen: nothing happens after the fade, nor 0.01 s before the
// wait is over, and the frame stands 0.01 s after it. The steps add up to fade + wait + 0.01 s.
TEST_F(AppDelegateStartupTest, TheLaunchScreenEndsByItsTimerAfterTheFadeAndTheWait) {
    markEarlierLaunchOfThisBuild();
    launch();
    ASSERT_TRUE(appDelegate->launchImageVC);
    EXPECT_EQ(window->rootViewController(), appDelegate->launchImageVC);
    EXPECT_TRUE(appDelegate->firstLoadApp);
    advance(LaunchImageVC::kFadeInSeconds);
    EXPECT_FALSE(framed());
    advance(LaunchImageVC::kWaitSeconds - 0.01);
    EXPECT_FALSE(framed());
    advance(0.02);
    ASSERT_TRUE(framed());
    EXPECT_FALSE(appDelegate->launchImageVC);
    // The guest login and the creation of the download service belong to building the frame, so
    // their counts tell how often it was built.
    EXPECT_EQ(guest->calls, 1);
    EXPECT_EQ(downloads->createCalls, 1);
}

TEST_F(AppDelegateStartupTest, TheFrameFadesInOverTheLaunchScreenWithClearBarShadowsAndAPortraitStatusBar) {
    // The bar appearance is shared by the process. Clearing it here keeps an image left by an
    // earlier launch from satisfying the checks below, and it is cleared again at the end for
    // later tests.
    ui::NavigationBar::appearanceShadowImage() = platform::Image();
    // The status bar starts out landscape and hidden, the opposite of what is expected later, so
    // the final checks can pass only if building the frame changed both.
    ui::Application::shared().setStatusBarOrientation(ui::InterfaceOrientation::LandscapeLeft);
    ui::Application::shared().setStatusBarHidden(true);
    platform::Screen::setBounds(375, 667);
    markEarlierLaunchOfThisBuild();
    launch();
    // The transition must not be there yet: it belongs to the change from launch screen to frame,
    // not to the launch itself.
    EXPECT_EQ(window->layer().transitionForKey(AppDelegate::kFadeTransitionKey), nullptr);
    advance(LaunchImageVC::kFadeInSeconds + LaunchImageVC::kWaitSeconds + 0.01);
    ASSERT_TRUE(framed());

    // Looked up by its literal name, while the check above uses the constant, so a changed
    // constant shows up here.
    const auto* fade = window->layer().transitionForKey("FadeTransition");
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->type, "fade");
    EXPECT_DOUBLE_EQ(fade->startProgress, 0.0);
    EXPECT_DOUBLE_EQ(fade->endProgress, 1.0);
    EXPECT_DOUBLE_EQ(fade->duration, 0.5);

    // Every bar made from now on, the frame's own included, has the clear hairline.
    const platform::Image& shadow = ui::NavigationBar::appearanceShadowImage();
    ASSERT_FALSE(shadow.isNull());
    EXPECT_DOUBLE_EQ(shadow.size().width, 375);
    EXPECT_DOUBLE_EQ(shadow.size().height, 1);
    EXPECT_TRUE(shadow.colorAt(0, 0).isClear());
    // The frame's own bar has the image too, so the appearance must be set before the navigation
    // controller is made. A bar made by hand on the next line shows that later ones get it as
    // well.
    EXPECT_EQ(appDelegate->nav->navigationBar().shadowImage().size().width, 375);
    EXPECT_EQ(ui::NavigationBar(ui::Rect{0, 0, 375, 44}).shadowImage().size().height, 1);

    EXPECT_EQ(ui::Application::shared().statusBarOrientation(), ui::InterfaceOrientation::Portrait);
    EXPECT_FALSE(ui::Application::shared().isStatusBarHidden());
    EXPECT_EQ(ui::Application::shared().statusBarStyle(), ui::Application::StatusBarStyle::Default);
    ui::NavigationBar::appearanceShadowImage() = platform::Image();
}

// The agent's state is static, so the test resets it first and last. Otherwise an earlier start
// would count towards the number of requests.
TEST_F(AppDelegateStartupTest, ThePerformanceAgentStartsOnceWithTheConfiguredKey) {
    platform::PerformanceAgent::resetForTesting();
    AppDelegate::startPerformanceAgent();
    const std::string key = ServiceKeys::text(ServiceKeys::kPerformanceAgent, "appKey");
    // The key must be 32 lowercase hexadecimal digits. An empty or mistyped setting fails here
    // rather than in the comparison further down.
    EXPECT_EQ(key.size(), 32u);
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_TRUE(platform::PerformanceAgent::isStarted());
    EXPECT_EQ(platform::PerformanceAgent::appKey(), key);

    // A second start (a relaunch of the program entry's application) keeps the first one.
    platform::PerformanceAgent::startWithAppID("another");
    AppDelegate::startPerformanceAgent();
    EXPECT_EQ(platform::PerformanceAgent::appKey(), key);
    // Ignored starts are counted too: the first one, the one with another key and the repeat make
    // 3, while the key stays that of the first.
    EXPECT_EQ(platform::PerformanceAgent::startRequests(), 3);
    platform::PerformanceAgent::resetForTesting();
    EXPECT_FALSE(platform::PerformanceAgent::isStarted());
}

// Three things try to end the same launch screen: the skip button, its own timer and a direct
// call. The first one builds the frame and the others must leave it alone.
TEST_F(AppDelegateStartupTest, SkipThenTimerBuildsTheFrameOnce) {
    markEarlierLaunchOfThisBuild();
    launch();
    advance(0.5);
    // The screen holds its button by a weak pointer, so it has to be locked, and the lock succeeds
    // only while something else still owns the button.
    auto skip = appDelegate->launchImageVC->skipLaunchAdButtom.lock();
    ASSERT_TRUE(skip);
    // The delegate lets go of the screen when the frame is built. This extra owner keeps it alive,
    // so that its late timer and the direct call below still have an object to act on.
    auto screen = appDelegate->launchImageVC;
    skip->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    ASSERT_TRUE(framed());
    auto firstNav = appDelegate->nav;
    // Ten seconds run past whatever is left of the fade and the wait. The direct call then asks
    // once more for the end, and the last advance lets anything it might have scheduled come due.
    advance(10);
    screen->performFeedBackBlockIfNecessary();
    advance(4);
    EXPECT_EQ(appDelegate->nav, firstNav);
    EXPECT_EQ(guest->calls, 1);
    EXPECT_EQ(downloads->createCalls, 1);
}

// The strip starts at 568 - 95 = 473. A tap at y = 474 lies on it and is ignored; a tap at y = 473
// still belongs to the picture, ends the screen and records one advertisement event.
TEST_F(AppDelegateStartupTest, ATapOnTheStoredAdvertisementFollowsIt_AStripTapDoesNothing) {
    markEarlierLaunchOfThisBuild();
    storeLaunchAdvertisement("http://example.com/a");
    launch();
    auto screen = appDelegate->launchImageVC;
    ASSERT_TRUE(screen->item);
    EXPECT_DOUBLE_EQ(screen->bottomHeight, 95);  // the 568-point screen
    window->tap({100, 568 - 95 + 1});            // on the bottom strip
    EXPECT_FALSE(framed());
    window->tap({100, 568 - 95});                // the strip's top edge counts as the picture
    ASSERT_TRUE(framed());
    EXPECT_EQ(analyticsEvents("adversiment_launch"), 1);
}

// The comic id is set after the launch but before the tap, as if it had arrived while the launch
// screen was up. The tap still ends the screen, but no advertisement event is recorded.
TEST_F(AppDelegateStartupTest, APendingComicWinsOverTheTappedAdvertisement) {
    markEarlierLaunchOfThisBuild();
    storeLaunchAdvertisement("http://example.com/a");
    launch();
    appDelegate->bigBookId = "10005";
    window->tap({100, 100});
    ASSERT_TRUE(framed());
    EXPECT_EQ(analyticsEvents("adversiment_launch"), 0);
    // The id is used up when the frame is built, so the same comic is not opened a second time.
    // Its page follows within a second as the second controller on the stack.
    EXPECT_TRUE(appDelegate->bigBookId.empty());
    advance(1);
    ASSERT_EQ(appDelegate->nav->viewControllers().size(), 2u);
}

// A tap ends the launch screen even when there is no stored item. With nothing to follow, no event
// is recorded and the stack holds just the frame's root.
TEST_F(AppDelegateStartupTest, WithoutAStoredPictureATapStartsTheFrameWithoutFollowingAnything) {
    markEarlierLaunchOfThisBuild();
    launch();
    EXPECT_FALSE(appDelegate->launchImageVC->item);
    window->tap({100, 100});
    ASSERT_TRUE(framed());
    EXPECT_EQ(analyticsEvents("adversiment_launch"), 0);
    EXPECT_EQ(appDelegate->nav->viewControllers().size(), 1u);
}

// The application leaves 0.7 s into the launch, and twenty seconds in the background must not end
// the screen. After the return it is still up at 2.9 s and gone at 3.1 s, so coming back begins a
// full wait instead of ending the screen at once.
TEST_F(AppDelegateStartupTest, BackgroundDuringTheFadeHoldsTheScreenUntilTheReturn) {
    markEarlierLaunchOfThisBuild();
    launch();
    ui::Application::shared().becomeActive();  // right after launch: nothing restarts
    advance(0.7);
    ui::Application::shared().resignActive();
    ui::Application::shared().enterBackground();
    advance(20);
    EXPECT_FALSE(framed());
    ui::Application::shared().enterForeground();
    ui::Application::shared().becomeActive();
    advance(2.9);
    EXPECT_FALSE(framed());
    advance(0.2);
    EXPECT_TRUE(framed());
}

// Here the wait is already running when the application leaves, and its timer is not cancelled. It
// fires 1.0 + 2.1 = 3.1 s after the fade, when the second wait is just 2.1 s old.
TEST_F(AppDelegateStartupTest, BackgroundDuringTheWaitEndsOnceAtTheFirstTimer) {
    markEarlierLaunchOfThisBuild();
    launch();
    advance(LaunchImageVC::kFadeInSeconds + 1.0);
    ui::Application::shared().enterBackground();
    ui::Application::shared().becomeActive();  // a second wait starts
    advance(2.1);                              // the first one fires
    ASSERT_TRUE(framed());
    auto firstNav = appDelegate->nav;
    // Lets the second wait run out as well. It must find the screen already ended and build
    // nothing.
    advance(5);
    EXPECT_EQ(appDelegate->nav, firstNav);
    EXPECT_EQ(guest->calls, 1);
}

// One case: the pending index as the text the delegate keeps, and the tab that must be selected
// for it.
struct StartTabCase {
    const char* pending;
    int expected;
};

class StartingTabTest : public AppDelegateStartupTest, public ::testing::WithParamInterface<StartTabCase> {};

TEST_P(StartingTabTest, TheStartingTabComesFromAPendingIndex) {
    markEarlierLaunchOfThisBuild();
    launch();
    // Has to be set before the skip, because the index is read while the frame is being built.
    appDelegate->tabBarIndexString = GetParam().pending;
    appDelegate->launchImageVC->skipLaunchAdButtom.lock()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    ASSERT_TRUE(framed());
    auto tabs = appDelegate->tabBarVC;
    EXPECT_EQ(tabs->selectedIndex(), GetParam().expected);
    // Exactly the expected button may be lit, so the loop checks the others for being unselected
    // too. Buttons are matched by tag, not by their place in the list.
    for (const auto& button : tabs->buttons) EXPECT_EQ(button->isSelected(), button->tag() == GetParam().expected);
    auto screen = std::dynamic_pointer_cast<TabPlaceholderVC>(tabs->viewControllers()[static_cast<std::size_t>(GetParam().expected)]);
    ASSERT_TRUE(screen);
    // Selecting the starting tab refreshes its screen once. A second selection during set-up would
    // show here as 2.
    EXPECT_EQ(screen->refreshCount(), 1);
    EXPECT_EQ(tabs->navigationItem().title(), screen->screenName());
}

// Texts 0 to 3 name a tab and are taken as they are. No text, "4" and "-1" name none, so the frame
// falls back to tab 1.
INSTANTIATE_TEST_SUITE_P(Cases, StartingTabTest,
                         ::testing::Values(StartTabCase{"", 1}, StartTabCase{"2", 2}, StartTabCase{"0", 0},
                                           StartTabCase{"3", 3}, StartTabCase{"4", 1}, StartTabCase{"-1", 1}));

TEST_F(AppDelegateStartupTest, FirstLaunchOfABuildWritesTheDefaultsSignsOutAndShowsTheGuide) {
    // Two settings and a signed-in user are stored first. The first launch of a build has to write
    // over them: afterwards every key holds the value from defaultSettings() and the user is
    // signed out.
    EXPECT_TRUE(Tool::setUserDefaultsWithKey("Global_UserDefaultsKey_isWifiOnly", false));
    EXPECT_TRUE(Tool::setUserDefaultsWithKey("Global_UserDefaultsKey_readDownloading", true));
    GlobalUserInfo::sharedInstance().setIsLogin(true);
    launch();
    appDelegate->launchImageVC->skipLaunchAdButtom.lock()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    for (const auto& [key, value] : AppDelegate::defaultSettings())
        EXPECT_EQ(Tool::getUserDefaultsBoolWithKey(key), value) << key;
    // Pins the size of the table, since the loop above would also pass if an entry had been
    // dropped from it.
    EXPECT_EQ(AppDelegate::defaultSettings().size(), 18u);
    EXPECT_FALSE(GlobalUserInfo::sharedInstance().isLogin());
    // The guide is laid straight on the window, over the frame, so it is searched for by type
    // among the window's subviews.
    std::shared_ptr<M2HelpView> guide;
    for (const auto& sub : window->subviews())
        if (auto g = std::dynamic_pointer_cast<M2HelpView>(sub)) guide = g;
    ASSERT_TRUE(guide);
    // The guide is checked after 0.6 s, by which time it must stand at the left edge, covering the
    // frame.
    advance(0.6);
    EXPECT_DOUBLE_EQ(guide->x(), 0);
    // No rating count until the guide ends.
    EXPECT_FALSE(platform::UserDefaults::standard().objectForKey(AppHelper::kScoreRecordKey));
}

// While it lives, no file of this process can grow past `bytes`: a write beyond fails (EFBIG), as on
// a disk that has room for that much and no more.
class FileSizeLimit {
public:
    // By default SIGXFSZ ends the process when a write passes the limit. Ignoring it first turns
    // such a write into an ordinary error. Only the soft limit is lowered, because a process
    // without privileges could not raise the hard one again.
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit goes back before the handler does. The other way round, a write in between could
    // still hit the limit and end the process.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    // A copy would restore the old limit a second time, possibly while another guard is still
    // meant to hold.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

// A start that can write the settings file only as large as it is with the mark of the written
// defaults: whatever that start keeps, the next start finds every default, never the mark alone.
TEST_F(AppDelegateStartupTest, TheMarkOfTheWrittenDefaultsIsNeverKeptWithoutThem) {
    auto& defaults = platform::UserDefaults::standard();
    const auto file = platform::HomeFolder::preferences() / "UserDefaults.plist";
    const std::string build = platform::Bundle::objectForInfoDictionaryKey("CFBundleVersion").get<std::string>();
    // The mark is written by itself to learn how large the file is with it, and then removed so
    // that the start under test begins unmarked.
    ASSERT_TRUE(defaults.setObject("Global_UserDefaultsKey_isSettingInitDone", platform::Value(build)));
    const auto markOnly = std::filesystem::file_size(file);
    ASSERT_TRUE(defaults.removeObject("Global_UserDefaultsKey_isSettingInitDone"));
    {
        // Sixteen spare bytes leave room for the mark but not for the defaults as well. Code that
        // saved the mark first would get it onto the disk and then fail on the rest. The limit
        // ends with this block.
        FileSizeLimit limit(markOnly + 16);
        appDelegate->tryInitSetting();
    }
    platform::HomeFolder::setRoot(home());  // the next start
    // With no limit now, this start must complete the settings. Had the mark been kept alone, the
    // build would look initialised, the defaults would be skipped and the loop below would fail.
    appDelegate->tryInitSetting();
    for (const auto& [key, value] : AppDelegate::defaultSettings())
        EXPECT_EQ(defaults.objectForKey(key), platform::Value(value)) << key;
    EXPECT_EQ(defaults.stringForKey("Global_UserDefaultsKey_isSettingInitDone"), build);
}

TEST_F(AppDelegateStartupTest, ALaterLaunchOfTheSameBuildRewritesNothingAndCountsTheLaunch) {
    markEarlierLaunchOfThisBuild();
    // A choice made by the user since the first launch. It must still be false afterwards, as the
    // defaults are not written again for a build that is already marked.
    EXPECT_TRUE(Tool::setUserDefaultsWithKey("Global_UserDefaultsKey_isWifiOnly", false));
    // Launches are counted towards the rating prompt on Wi-Fi and not on mobile data, so the
    // fixture's "no network" has to be replaced before launching.
    platform::StatusBar::setNetworkType(5);
    launch();
    appDelegate->launchImageVC->skipLaunchAdButtom.lock()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_FALSE(Tool::getUserDefaultsBoolWithKey("Global_UserDefaultsKey_isWifiOnly"));
    auto record = platform::UserDefaults::standard().objectForKey(AppHelper::kScoreRecordKey);
    ASSERT_TRUE(record);
    EXPECT_EQ((*record)["launchNum"], 1);
    for (const auto& sub : window->subviews()) EXPECT_FALSE(std::dynamic_pointer_cast<M2HelpView>(sub));
}

// The mark is compared with the running build, not merely looked for: "1" is a mark, but of
// another build, so the changed setting goes back to true. The guide is marked as seen to keep it
// out of the way.
TEST_F(AppDelegateStartupTest, AChangedBuildRewritesEveryDefault) {
    EXPECT_TRUE(platform::UserDefaults::standard().setObject("Global_UserDefaultsKey_isSettingInitDone", platform::Value("1")));
    EXPECT_TRUE(M2HelpView::markHelpShown());
    EXPECT_TRUE(Tool::setUserDefaultsWithKey("Global_UserDefaultsKey_isPortrait", false));
    launch();
    appDelegate->launchImageVC->skipLaunchAdButtom.lock()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_TRUE(Tool::getUserDefaultsBoolWithKey("Global_UserDefaultsKey_isPortrait"));
}

// Calls the step after the launch screen directly. The question needs all three conditions: mobile
// data, the Wi-Fi-only setting and pages still to download.
TEST_F(AppDelegateStartupTest, MobileDataWithWifiOnlyAndPendingPagesAsksBeforeResuming) {
    markEarlierLaunchOfThisBuild();
    EXPECT_TRUE(Tool::setUserDefaultsWithKey("Global_UserDefaultsKey_isWifiOnly", true));
    platform::StatusBar::setNetworkType(3);
    downloads->pendingPages = 4;
    appDelegate->runApplicationDidFinishedLaunch();
    auto alert = ui::AlertView::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->tag(), AppDelegate::kWifiAlertTag);
    EXPECT_EQ(alert->title(), "Pellivar");
    // Button 0 declines. Ten seconds is twice the usual delay, so a download that was merely
    // postponed would have started by then.
    alert->tapButtonAtIndex(0);
    advance(10);
    EXPECT_EQ(downloads->startCalls, 0);

    // Declining is not remembered, so the next run asks again. Button 1 accepts, and the download
    // starts five seconds later: not at 4.9 s, but by 5.1 s.
    appDelegate->runApplicationDidFinishedLaunch();
    ui::AlertView::topAlert()->tapButtonAtIndex(1);
    advance(4.9);
    EXPECT_EQ(downloads->startCalls, 0);
    advance(0.2);
    EXPECT_EQ(downloads->startCalls, 1);
}

// The Wi-Fi-only setting is on, yet no question appears, because the connection already satisfies
// it. The delay is the same as after an accepted question.
TEST_F(AppDelegateStartupTest, OnWifiDownloadsResumeFiveSecondsLaterWithoutAQuestion) {
    EXPECT_TRUE(Tool::setUserDefaultsWithKey("Global_UserDefaultsKey_isWifiOnly", true));
    platform::StatusBar::setNetworkType(5);
    downloads->pendingPages = 4;
    appDelegate->runApplicationDidFinishedLaunch();
    EXPECT_FALSE(ui::AlertView::topAlert());
    advance(5.1);
    EXPECT_EQ(downloads->startCalls, 1);
}

// Goes through the conditions one at a time. Without a network the books are not even queried;
// with one but no books the query runs and nothing is sent; with one book a single update follows.
TEST_F(AppDelegateStartupTest, TheUpdateCheckRunsOnlyWithANetworkAndBooks) {
    auto check = std::make_shared<RecordingStartupUpdateCheck>();
    StartupServices::setUpdateCheck(check);
    appDelegate->startUpdateComicsInfo();
    EXPECT_EQ(check->queryCalls, 0);
    platform::StatusBar::setNetworkType(5);
    appDelegate->startUpdateComicsInfo();
    EXPECT_EQ(check->queryCalls, 1);
    EXPECT_TRUE(check->updateCalls.empty());
    check->books.push_back(platform::Value{{"bookid", 1}, {"updatetime", "2026-03-01 00:00:00"}});
    appDelegate->startUpdateComicsInfo();
    ASSERT_EQ(check->updateCalls.size(), 1u);
}

// Ids are stored as text whatever their type in the reply: the number 12 becomes "12", "13" stays,
// and "x1" is dropped because it is not a number.
TEST_F(AppDelegateStartupTest, HotListRepliesStoreIdsOrKeepThePreviousEntry) {
    EXPECT_TRUE(AppDelegate::storeHotComics(
        platform::Value{{"comicsList", {{{"bigbook_id", 12}}, {{"bigbook_id", "13"}}, {{"bigbook_id", "x1"}}}}}));
    auto stored = CacheManager::cachedObjectForKey(AppDelegate::kHotComicsTop20Key);
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, (platform::Value{"12", "13"}));
    // None of these replies holds a list under comicsList: it is absent, is text, has another
    // name, or the reply is itself an array. Each is refused and the earlier ids stay in the
    // cache.
    for (const platform::Value& reply : {platform::Value::object(), platform::Value{{"comicsList", "12"}},
                                         platform::Value{{"other", 1}}, platform::Value::array()}) {
        EXPECT_FALSE(AppDelegate::storeHotComics(reply)) << reply.dump();
    }
    EXPECT_EQ(*CacheManager::cachedObjectForKey(AppDelegate::kHotComicsTop20Key), (platform::Value{"12", "13"}));
    // An empty list is a valid answer, unlike a missing one, so it does replace the stored ids.
    EXPECT_TRUE(AppDelegate::storeHotComics(platform::Value{{"comicsList", platform::Value::array()}}));
    EXPECT_EQ(*CacheManager::cachedObjectForKey(AppDelegate::kHotComicsTop20Key), platform::Value::array());
}

TEST_F(AppDelegateStartupTest, TheLaunchAsksForTheTwentyHottestComicsAndKeepsTheirIds) {
    startServer();
    // The sealed channel is open on both sides.
    EXPECT_TRUE(CacheManager::cacheObject(platform::Value("K1234567890abcde"), EncryptionManager::kAESKeyCacheKey));
    EXPECT_TRUE(CacheManager::cacheObject(platform::Value("I1234567890abcde"), EncryptionManager::kAESIVCacheKey));
    EXPECT_TRUE(CacheManager::cacheObject(platform::Value("frame-device-token"), EncryptionManager::kTokenCacheKey));
    // The server's session must hold the same key, vector and token as the client's cache, or the
    // two sides could not read each other's messages.
    server.sessions().put(apiserver::DeviceSession{"device-1", "K1234567890abcde", "I1234567890abcde", "frame-device-token"});
    markEarlierLaunchOfThisBuild();
    launch();
    appDelegate->launchImageVC->skipLaunchAdButtom.lock()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    ASSERT_TRUE(framed());

    // The reply arrives over a real connection, so the test keeps the loop running until the ids
    // are cached instead of advancing the manual clock.
    ASSERT_TRUE(runUntil([] { return CacheManager::cachedObjectForKey(AppDelegate::kHotComicsTop20Key).has_value(); }, 10));
    const std::string path = "/comic_v2/comicsfilterlist_v2";
    EXPECT_EQ(server.script().requestCount(path), 1);
    auto request = server.script().lastRequest(path);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, "POST");
    EXPECT_TRUE(request->sealed);
    // The paging values travel as text, not numbers, and the comparison is of the whole body, so
    // an extra or missing field fails as well.
    EXPECT_EQ(request->body, (platform::Value{{"sort", "0"},
                                              {"pageno", "1"},
                                              {"pagesize", "20"},
                                              {"channel", platform::Bundle::objectForInfoDictionaryKey("ChannelId")},
                                              {"appversionno", ConfigDefine::appVersionName()},
                                              {"apptype", *ConfigDefine::appType()}}));
    // The first page is expected to be twenty consecutive ids from the catalogue's first one, in
    // the server's order and stored as text.
    platform::Value ids = platform::Value::array();
    for (int i = 0; i < 20; ++i) ids.push_back(std::to_string(apiserver::SampleCatalogue::kFirstComicId + i));
    EXPECT_EQ(*CacheManager::cachedObjectForKey(AppDelegate::kHotComicsTop20Key), ids);
}

// One device family: the model the device reports and the name of the sharing key that belongs to
// it.
struct SdkCase {
    const char* model;
    const char* shareKeyName;
};

class SdkRegistrationTest : public AppDelegateStartupTest, public ::testing::WithParamInterface<SdkCase> {};

TEST_P(SdkRegistrationTest, TheLaunchRegistersSharingByDeviceFamilyItsPlatformsAndAnalyticsWithTheChannel) {
    // The model must be set before the launch, since the sharing key is chosen during it.
    platform::Device::setModel(GetParam().model);
    launch();
    auto share = [](const char* key) { return ServiceKeys::text(ServiceKeys::kShareSDK, key); };
    // Checked first, because a missing key would otherwise equal an equally empty registration and
    // the test would pass.
    EXPECT_FALSE(share(GetParam().shareKeyName).empty());
    EXPECT_EQ(platform::ShareSDK::registeredAppKey(), share(GetParam().shareKeyName));

    using platform::ShareSDK;
    const auto connections = ShareSDK::connections();
    std::vector<int> types;
    for (const auto& c : connections) types.push_back(c.platformType);
    // An assertion rather than an expectation: the checks below index connections 0 to 4 and rely
    // on this order.
    ASSERT_EQ(types, (std::vector<int>{ShareSDK::kTypeSinaWeibo, ShareSDK::kTypeQZone, ShareSDK::kTypeQQFriend,
                                       ShareSDK::kTypeWeChatSession, ShareSDK::kTypeWeChatTimeline}));
    EXPECT_EQ(connections[0].appKey, share("sinaWeiboAppKey"));
    EXPECT_EQ(connections[0].appSecret, share("sinaWeiboAppSecret"));
    EXPECT_EQ(connections[0].redirectUri, share("sinaWeiboRedirectUri"));
    // Both QQ platforms use one application key, and both WeChat platforms share a key and secret,
    // so a changed key must reach two connections.
    EXPECT_EQ(connections[1].appKey, share("qqAppKey"));
    EXPECT_EQ(connections[1].appSecret, share("qqAppSecret"));
    EXPECT_EQ(connections[2].appKey, share("qqAppKey"));
    for (std::size_t i : {3u, 4u}) {
        EXPECT_EQ(connections[i].appKey, share("weChatAppId"));
        EXPECT_EQ(connections[i].appSecret, share("weChatAppSecret"));
    }
    EXPECT_TRUE(ShareSDK::isExchangeDataEnabled());

    EXPECT_TRUE(platform::AnalyticsSDK::isStarted());
    EXPECT_FALSE(ConfigDefine::umengKey().empty());
    EXPECT_EQ(platform::AnalyticsSDK::appKey(), ConfigDefine::umengKey());
    EXPECT_EQ(platform::AnalyticsSDK::reportPolicy(), 0);
    EXPECT_EQ(platform::AnalyticsSDK::channelId(), platform::Bundle::objectForInfoDictionaryKey("ChannelId").get<std::string>());
    EXPECT_EQ(platform::AnalyticsSDK::appVersion(),
              platform::Bundle::objectForInfoDictionaryKey("CFBundleVersion").get<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Families, SdkRegistrationTest,
                         ::testing::Values(SdkCase{"iPhone", "appKeyIPhone"}, SdkCase{"iPad", "appKeyIPad"}));

// With just the tab frame on the stack there is nothing to go back to, so the swipe is refused.
// One pushed page is enough to allow it.
TEST_F(AppDelegateStartupTest, TheBackSwipeBeginsOnlyAboveTheTabBar) {
    markEarlierLaunchOfThisBuild();
    launch();
    appDelegate->launchImageVC->skipLaunchAdButtom.lock()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    auto& pop = *appDelegate->nav->interactivePopGestureRecognizer();
    EXPECT_FALSE(appDelegate->gestureRecognizerShouldBegin(pop));
    appDelegate->nav->pushViewController(std::make_shared<ui::ViewController>(), false);
    EXPECT_TRUE(appDelegate->gestureRecognizerShouldBegin(pop));
}

TEST_F(AppDelegateStartupTest, TheCrashHandlerChainsToThePreviousOne) {
    // The terminate handler belongs to the whole process, so the one in place is kept and put back
    // at the end.
    std::terminate_handler before = std::get_terminate();
    AppDelegate::installUncaughtExceptionHandler();
    EXPECT_EQ(std::get_terminate(), &uncaughtExceptionHandler);
    // If a repeated installation took the handler already in place as its predecessor, the handler
    // would end up calling itself.
    AppDelegate::installUncaughtExceptionHandler();  // twice: still one link in the chain
    EXPECT_EQ(std::get_terminate(), &uncaughtExceptionHandler);
    std::set_terminate(before);
}

}  // namespace
