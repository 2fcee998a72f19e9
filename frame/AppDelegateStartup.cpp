// The application delegate's launch: SDK registration, the launch screen, and — once the launch
// screen ends — the frame and the start-up work in a fixed order.
#include <exception>
#include <mutex>

#include "core/log/CrashInfo.h"
#include "core/log/LoggerManager.h"
#include "core/net/AdvertiseItem.h"
#include "core/net/NetHTTPServer.h"
#include "core/store/CacheManager.h"
#include "core/store/DB.h"
#include "core/store/GlobalUserInfo.h"
#include "core/util/ConfigDefine.h"
#include "core/util/M2DeviceHelper.h"
#include "core/util/NSObjectBlock.h"
#include "core/util/SystemInfo.h"
#include "core/util/Toast.h"
#include "core/util/Tool.h"
#include "core/util/UINavigationItemMargin.h"
#include "core/util/ValuePath.h"
#include "frame/AdvertisementJumpHelper.h"
#include "frame/AppHelper.h"
#include "frame/AppDelegate.h"
#include "frame/ComicDetailOpener.h"
#include "frame/LaunchImageVC.h"
#include "frame/ServiceKeys.h"
#include "frame/StartupServices.h"
#include "frame/TabBarVC.h"
#include "frame/TabScreens.h"
#include "frame/WidgetData.h"
#include "platform/device/Screen.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Font.h"
#include "platform/sdk/AnalyticsSDK.h"
#include "platform/sdk/PerformanceAgent.h"
#include "platform/sdk/PushSDK.h"
#include "platform/sdk/ShareSDK.h"
#include "platform/ui/Label.h"
#include "platform/ui/LocalNotificationCenter.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/Window.h"

namespace ui = platform::ui;

namespace {
const platform::Color kTint = platform::Color::rgb(161, 199, 24);
// The three bits 1, 2 and 4 together; the push SDK and the local notification settings are given
// the same set.
constexpr int kNotificationTypes = 7;  // badge, sound, alert

// A missing or unreadable entry gives empty text. Analytics and the hot comics request both report
// this value, so they agree on the channel.
std::string channelId() {
    return textOfValue(platform::Bundle::objectForInfoDictionaryKey("ChannelId")).value_or("");
}

// The terminate handler that was installed before the crash handler.
std::terminate_handler gPreviousHandler = nullptr;
}  // namespace

// Starting values for the user's switches, stored by tryInitSetting under exactly these keys. They
// are written once per installation: a changed value or a new row here does not reach a device
// that already carries the mark, so code reading a new key must cope with its absence there.
const std::vector<std::pair<const char*, bool>>& AppDelegate::defaultSettings() {
    static const std::vector<std::pair<const char*, bool>> table = {
        {"Global_UserDefaultsKey_isPortrait", true},
        {"Global_UserDefaultsKey_isRightHand", true},
        {"Global_UserDefaultsKey_PrefetchDownload", true},
        {"Global_UserDefaultsKey_readDownloading", false},
        {"Global_UserDefaultsKey_Shake", true},
        {"Global_UserDefaultsKey_BookShelfModeCover", false},
        {"Global_UserDefaultsKey_Score", true},
        {"Global_UserDefaultsKey_readSet", true},
        {"Global_UserDefaultsKey_readBookShare", false},
        {"Global_UserDefaultsKey_IntegralWall", true},
        {"Global_UserDefaultsKey_NextTime", true},
        {"Global_UserDefaultsKey_isReject", true},
        {"Global_UserDefaultsKey_isNotifyOnDownloadFinish", true},
        {"Global_UserDefaultsKey_isNotifyOnFavoriteComicsUpdate", true},
        {"Global_UserDefaultsKey_isWifiOnly", true},
        {"Global_UserDefaultsKey_isClearOnlineCache", false},
        {"Global_UserDefaultsKey_DetailViewController_Sort", false},
        {"Global_UserDefaultsKey_danmuSet", true},
    };
    return table;
}

// ---- launch ----

void AppDelegate::startPerformanceAgent() {
    platform::PerformanceAgent::startWithAppID(ServiceKeys::text(ServiceKeys::kPerformanceAgent, "appKey"));
}

// Prepares the SDKs and the window and puts up the launch screen, but builds no tabs. The rest of
// the start waits in launchCompleted, which the launch screen triggers through its completion
// block, so tabBarVC and nav are still null when this returns unless the block has already run.
bool AppDelegate::applicationDidFinishLaunchingWithOptions(ui::Application&, const platform::Value&) {
    static std::once_flag marginOnce;
    // The margin is installed once per process, even if this method is entered again.
    std::call_once(marginOnce, [] { installNavigationItemMargin(); });

    ui::NavigationBar::appearanceTitleTextAttributes() = {platform::Font::fontWithName("Heiti SC", 21),
                                                          platform::Color::black()};
    // The app key differs between iPad and iPhone. Registration comes before initializePlat, which
    // connects the single platforms to the registered app.
    platform::ShareSDK::registerApp(ServiceKeys::text(ServiceKeys::kShareSDK,
                                                      M2DeviceHelper::isIpadSeries() ? "appKeyIPad" : "appKeyIPhone"));
    initializePlat();
    setUMengSDK();
    // The widget's entries follow what they hold at once: a start may find the server's address
    // moved, or recommendations cached by a run that never went to the background.
    (void)WidgetData::writeWidgetData();

    // An existing window is kept and only restyled.
    if (!window_) {
        const auto size = platform::Screen::bounds();
        window_ = std::make_shared<ui::Window>(ui::Rect{0, 0, size.width, size.height});
    }
    window_->setTintColor(kTint);
    window_->setBackgroundColor(platform::Color::white());
    window_->makeKeyAndVisible();

    LaunchImageVC::refreshLaunchAdvertisement();
    launchImageVC = std::make_shared<LaunchImageVC>();
    window_->setRootViewController(launchImageVC);
    // The delegate owns the launch screen, and the launch screen is handed this block. A strong
    // pointer in it could close a ring of owners, so the block holds a weak one and does nothing
    // once the delegate is gone.
    std::weak_ptr<AppDelegate> weak = shared_from_this();
    launchImageVC->showLaunchAdvertisementWithCompleteBlock([weak](std::shared_ptr<AdvertiseItem> item) {
        if (auto self = weak.lock()) self->launchCompleted(std::move(item));
    });
    firstLoadApp = true;
    return true;
}

// Hands each share platform its credentials from the ShareSDK group of ServiceKeys. QZone and QQ
// share one app key, and the two WeChat targets share one id and secret, so a change to either
// entry affects both users of it.
void AppDelegate::initializePlat() {
    auto key = [](const char* name) { return ServiceKeys::text(ServiceKeys::kShareSDK, name); };
    platform::ShareSDK::connectSinaWeibo(key("sinaWeiboAppKey"), key("sinaWeiboAppSecret"), key("sinaWeiboRedirectUri"));
    platform::ShareSDK::connectQZone(key("qqAppKey"), key("qqAppSecret"));
    platform::ShareSDK::connectQQ(key("qqAppKey"));
    platform::ShareSDK::connectWeChatSession(key("weChatAppId"), key("weChatAppSecret"));
    platform::ShareSDK::connectWeChatTimeline(key("weChatAppId"), key("weChatAppSecret"));
    platform::ShareSDK::setAllowExchangeDataEnabled(true);
}

void AppDelegate::setUMengSDK() {
    // The version is given before the analytics start and the online configuration is requested
    // after it. Without a bundle version the text is empty.
    platform::AnalyticsSDK::setAppVersion(
        textOfValue(platform::Bundle::objectForInfoDictionaryKey("CFBundleVersion")).value_or(""));
    platform::AnalyticsSDK::startWithAppkey(ConfigDefine::umengKey(), 0, channelId());
    platform::AnalyticsSDK::updateOnlineConfig();
}

// Second half of the launch, entered when the launch screen ends, with the advertisement the user
// followed or null. The flag is set before the work starts, so a repeated or nested call returns
// at once instead of building a second frame and registering for push again.
void AppDelegate::launchCompleted(std::shared_ptr<AdvertiseItem> item) {
    if (launchCompletedRan_) return;
    launchCompletedRan_ = true;
    // The frame goes first because it also opens the database, writes the default settings and
    // sets up the user info, on which the later requests may draw.
    initControllersWithAdItem(item);
    initHelpView();
    getHotBook();
    startUpdateComicsInfo();
    StartupServices::guestLogin()->autoLogin();
    LoggerManager::logIntial();
    // Goes in after logIntial, since the handler writes its report through LoggerManager.
    installUncaughtExceptionHandler();
}

// ---- the frame ----

int AppDelegate::startingTabIndex(const std::string& text) {
    // No tab was asked for, so the start is on tab 1. A number from 0 to 3 is taken as it is, and
    // one outside that range also leads to tab 1: "2" gives 2, "7" and "-1" give 1, "abc" gives 0.
    // Trailing characters are ignored, so "3x" gives 3.
    if (text.empty()) return 1;
    int value = 0;
    try {
        std::size_t used = 0;
        long long parsed = std::stoll(text, &used);
        value = parsed < 0 || parsed > 3 ? 1 : static_cast<int>(parsed);
    } catch (const std::exception&) {
        value = 0;  // no leading number reads as 0, as the platform's integer value does
    }
    return value;
}

// Builds the navigation with its four tabs, decides what to show on top, and swaps it in for the
// launch screen. Expects to run once, from launchCompleted.
void AppDelegate::initControllersWithAdItem(const std::shared_ptr<AdvertiseItem>& item) {
    // Runs before the tab screens are made, so they are created with the database open and the
    // default settings stored.
    runApplicationDidFinishedLaunch();

    tabBarVC = std::make_shared<TabBarVC>();
    nav = ui::NavigationController::withRoot(tabBarVC);
    nav->setDelegate(weak_from_this());
    // Routes the back swipe to gestureRecognizerShouldBegin, which refuses it on the root screen.
    nav->interactivePopGestureRecognizer()->setDelegate(
        std::static_pointer_cast<ui::GestureRecognizerDelegate>(shared_from_this()));

    auto shelf = TabScreens::makeScreen(TabScreens::kShelf);
    auto city = TabScreens::makeScreen(TabScreens::kBooksCity);
    auto find = TabScreens::makeScreen(TabScreens::kFind);
    auto mine = TabScreens::makeScreen(TabScreens::kMine);
    // The order fixes the tab numbers: shelf 0, city 1, find 2, mine 3. The switch below,
    // startingTabIndex with its upper bound of 3, and the numbers used for links and shortcuts all
    // depend on it, so they have to change together.
    tabBarVC->setViewControllers({shelf, city, find, mine});
    tabBarVC->setBlock([shelf, city, find, mine](int index) {
        switch (index) {
            case 0: TabScreens::refreshNavigation(shelf); break;
            case 1: TabScreens::refreshNavigation(city); break;
            case 2: TabScreens::refreshNavigation(find); break;
            case 3: TabScreens::refreshNavigation(mine); break;
            default: break;
        }
    });
    // The text is filled in when a link asked for a tab before the tabs existed; otherwise it is
    // empty and tab 1 opens.
    tabBarVC->switchToIndex(startingTabIndex(tabBarIndexString));

    // A comic requested from outside beats the advertisement. With both present the advertisement
    // is dropped, and with neither the selected tab stays in front.
    if (item && bigBookId.empty()) {
        platform::AnalyticsSDK::event("adversiment_launch", "自家");
        AdvertisementJumpHelper::advertisementJumpWithItem(item, city);
    } else if (!bigBookId.empty()) {
        // The id is copied and the member cleared before the push, so one request opens one comic
        // and nothing stays behind for later.
        const std::string id = bigBookId;
        bigBookId.clear();
        ComicDetailOpener::push2DetailVCWithNav(nav, id);
    }

    if (window_) {
        // The launch screen gives way to the frame with a half-second fade.
        window_->layer().addTransition({"fade", 0.0, 1.0, 0.5}, kFadeTransitionKey);
        // The frame becomes the root after the tab is chosen and any detail screen pushed, so the
        // fade leads straight to the final screen.
        window_->setRootViewController(nav);
    }
    // Let go only after the window has its new root, so the window is not left without one in
    // between.
    launchImageVC.reset();
}

// Start-up work that needs no tabs: push registration, downloads, storage, notifications and the
// look of the bars. It runs ahead of the frame, so tabBarVC and nav are still null in here.
void AppDelegate::runApplicationDidFinishedLaunch() {
    platform::PushSDK::registerMiPush(std::static_pointer_cast<platform::PushSDKDelegate>(shared_from_this()),
                                      kNotificationTypes, ServiceKeys::text(ServiceKeys::kPushSDK, "appId"),
                                      ServiceKeys::text(ServiceKeys::kPushSDK, "appKey"));
    platform::PushSDK::openAppNotify("test");

    auto downloads = StartupServices::downloads();
    // The services are created before the page count is asked for and before any task is resumed.
    downloads->createDownloadServices();
    // Asks first only when all three hold: downloads are limited to Wi-Fi, the device is on a
    // mobile network, and pages are still outstanding. Otherwise the unfinished tasks resume
    // without a question.
    if (Tool::isWifiOnly() && NetHTTPServer::isWWAN() && downloads->downloadingPageCount() > 0) {
        auto alert = ui::AlertView::create(
            "Pellivar", "您还有漫画未下载完成，当前为非WiFi网络，恢复下载将消耗流量。是否恢复下载？",
            std::static_pointer_cast<ui::AlertViewDelegate>(shared_from_this()), std::string("取消"), {"确定"});
        // The answer comes back through alertViewClickedButtonAtIndex, which tells the alerts
        // apart by this tag. The cancel button is index 0 and the confirming one index 1.
        alert->setTag(kWifiAlertTag);
        alert->show();
    } else {
        reloadDownloadTasks();
    }

    DB::instance();
    tryInitSetting();

    ui::LocalNotificationCenter::registerUserNotificationSettings(kNotificationTypes);
    ui::LocalNotificationCenter::registerForRemoteNotifications();

    std::weak_ptr<AppDelegate> weak = shared_from_this();
    // The center is given a weak pointer, so the subscription does not keep the delegate alive.
    // The returned observer is stored in a member to last beyond this method.
    finishDownloadObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        kFinishDownloadNotification, [weak](const platform::Notification& note) {
            auto self = weak.lock();
            if (!self) return;
            // The pointer form of any_cast gives null instead of throwing, so a notification whose
            // object is not a std::string is ignored.
            if (const auto* text = std::any_cast<std::string>(&note.object)) self->showFinishDownloadToast(*text);
        });

    GlobalUserInfo::sharedInstance();
    // Every bar without its hairline: a clear shadow picture one point high across the screen.
    ui::NavigationBar::appearanceShadowImage() =
        platform::Image::filled(platform::Color::clear(), {platform::Screen::bounds().width, 1});
    ui::Application::shared().setStatusBarOrientation(ui::InterfaceOrientation::Portrait, false);
    ui::Application::shared().setStatusBarHidden(false);
    ui::Application::shared().setStatusBarStyle(ui::Application::StatusBarStyle::Default);
    SystemInfo::sharedInstance();
}

void AppDelegate::tryInitSetting() {
    // With the mark present nothing is written, which keeps the choices the user has made since
    // the first start.
    if (Tool::isSettingInitDone()) return;
    // The defaults and the mark that says they were written go in one write: a start that ends
    // before it, or a file that can't take it, leaves no mark, and the next start writes them.
    // Every screen shows what is stored; nothing claims they were written.
    platform::Value defaults = platform::Value::object();
    for (const auto& [key, value] : defaultSettings()) defaults[key] = value;
    (void)Tool::markSettingInitDone(defaults);
}

void AppDelegate::reloadDownloadTasks() {
    // The block captures nothing and looks the download service up when it runs, so a waiting call
    // holds no object alive.
    performBlock([] { StartupServices::downloads()->startAllUnfinishedTasks(); }, 5.0);
}

// ---- start-up requests ----

void AppDelegate::getHotBook() {
    // Asks for the first page of 20 comics. The values are sent as text, the page numbers
    // included.
    platform::Value params = {{"sort", "0"},
                              {"pageno", "1"},
                              {"pagesize", "20"},
                              {"channel", channelId()},
                              {"appversionno", ConfigDefine::appVersionName()}};
    // Sent only when the configuration names a type; otherwise the key is left out instead of
    // going out empty.
    if (auto appType = ConfigDefine::appType()) params["apptype"] = *appType;
    NetHTTPServer::requestWithURLString(
        "comicsfilterlist_v2", params, "POST", NetHTTPServer::kEncryptOptionSealed,
        [](const platform::Value& result, const std::optional<std::string>&) {
            // The list only marks hot comics in later answers; one not kept leaves the earlier list,
            // and the next start asks again.
            (void)storeHotComics(result);
        });
}

// Turns the server's answer into a plain list of id texts and caches it. False means the answer
// had no usable shape, in which case the cached list is untouched, or that the cache did not take
// the new one. A well-formed list without usable ids is still stored, as an empty list.
bool AppDelegate::storeHotComics(const platform::Value& result) {
    if (!result.is_object() || result.empty()) return false;
    auto list = result.find("comicsList");
    if (list == result.end() || !list->is_array()) return false;
    platform::Value ids = platform::Value::array();
    for (const auto& comic : *list) {
        if (!comic.is_object()) continue;
        auto id = comic.find("bigbook_id");
        if (id == comic.end()) continue;
        // The server sends numbers; a decimal text is taken as it is, anything else skipped.
        if (id->is_number_integer()) {
            // Numbers become text so that the cached list has one type throughout: 12 and "34" are
            // stored as "12" and "34".
            ids.push_back(std::to_string(id->get<long long>()));
        } else if (id->is_string() && ComicDetailOpener::isComicId(id->get<std::string>())) {
            ids.push_back(id->get<std::string>());
        }
    }
    return CacheManager::cacheObject(ids, kHotComicsTop20Key);
}

// Refreshes the comics due for an update. Without a network, type 0, it stops before querying, and
// an empty query result sends no request.
void AppDelegate::startUpdateComicsInfo() {
    if (Tool::getNetWorkType() == 0) return;
    auto check = StartupServices::updateCheck();
    const platform::Value books = check->queryNeedUpdateBooks();
    if (books.is_array() && !books.empty()) check->updateComicInfoWithBooks(books);
}

// ---- alerts, toast and gestures ----

void AppDelegate::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    if (alert.tag() == kWifiAlertTag) {
        if (buttonIndex == 1) reloadDownloadTasks();
    } else if (alert.tag() == kScoreAlertTag) {
        // The rating alert is created without a cancel button, so its three answers count from 0:
        // the first two open the store and the third puts the question off. A negative index does
        // neither.
        if (buttonIndex == 0 || buttonIndex == 1) AppHelper::openItunesStoreWebView();
        else if (buttonIndex > 1) AppHelper::ignoreAPPScoreAlert();
    }
}

// Sizes the toast to its text. For a text 100 wide and 17 high in the 300-wide toast, the height
// becomes 42 and the label starts at x 100 with a height of 27, leaving 7.5 above and below. The
// measuring limit of 290 keeps at least 5 free on each side.
void AppDelegate::showFinishDownloadToast(const std::string& text) {
    if (!window_) return;
    auto toast = ui::make<Toast>(ui::Rect{10, 270, 300, 40});
    window_->addSubview(toast);
    const platform::Size size = Tool::getStringSizeWithString(text, platform::Font::systemFontOfSize(14), 290);
    toast->setHeight(size.height + 25);
    toast->iTextLbl()->setFrame({(toast->width() - size.width) / 2, 7.5, size.width, size.height + 10});
    toast->setText(text);
    toast->iTextLbl()->setTextAlignment(ui::TextAlignment::Center);
    toast->show();
}

bool AppDelegate::gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) {
    if (nav && &recognizer == nav->interactivePopGestureRecognizer().get())
        return nav->viewControllers().size() != 1;
    return true;
}

// ---- crash handler ----

void AppDelegate::installUncaughtExceptionHandler() {
    std::terminate_handler previous = std::get_terminate();
    // Without this test a second call would store the handler as its own predecessor, and a crash
    // would then call it over and over.
    if (previous == &uncaughtExceptionHandler) return;  // installed already: keep the chain as it is
    // Stored before the new handler goes live, so a crash right after the switch already finds the
    // chain complete.
    gPreviousHandler = previous;
    std::set_terminate(&uncaughtExceptionHandler);
}

// Runs when the process is about to end on an unhandled exception. The report is written before
// the earlier handler gets its turn, because that one usually does not return. If it does return,
// or there was none, abort ends the process, as a terminate handler must not return to its caller.
void uncaughtExceptionHandler() {
    // The logger bounds its write: a crash on its own queue cannot hang here.
    CrashInfo info = CrashInfo::fromCurrentException();
    LoggerManager::logCrash(&info);
    if (gPreviousHandler) gPreviousHandler();
    std::abort();
}
