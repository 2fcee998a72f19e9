// The lifecycle: the three-day reminder and the badge, the push topics by the shelf, the widget's
// data, push and background-transfer events.
#include "core/net/AdvertiseItem.h"
#include "core/store/ComicCacheManager.h"
#include "core/store/DB.h"
#include "core/store/DBOperator_bigbook_info.h"
#include "core/util/RoundCornerImageView.h"
#include "tests/frame/RecordingStartupServices.h"
#include "frame/WidgetData.h"
#include "platform/net/ImageDownloader.h"
#include "platform/net/LoopbackRoute.h"
#include "platform/sdk/SharedGroupDefaults.h"
#include "tests/frame/FrameTestFixture.h"
#include "tests/support/RefusingPort.h"

namespace {

namespace ui = platform::ui;
using frametest::FrameTest;

// The startup services are shared state, reset on both sides of a test so that a recording service
// put in by one test can't answer in the next.
class AppDelegateLifecycleTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        StartupServices::resetForTesting();
    }
    void TearDown() override {
        StartupServices::resetForTesting();
        FrameTest::TearDown();
    }
    // Picks the app's own reminder by its id in userInfo; an entry without that key counts as 0.
    // The result is a copy, so it must be asked for again after every change of state.
    static std::vector<ui::LocalNotification> reminders() {
        std::vector<ui::LocalNotification> out;
        for (const auto& n : ui::LocalNotificationCenter::scheduledLocalNotifications())
            if (n.userInfo.value("localNotification", 0LL) == AppDelegate::kReminderId) out.push_back(n);
        return out;
    }
    // Leaving takes two steps in this order, resigning and then entering the background;
    // toForeground() goes back through the matching pair.
    static void toBackground() {
        ui::Application::shared().resignActive();
        ui::Application::shared().enterBackground();
    }
    static void toForeground() {
        ui::Application::shared().enterForeground();
        ui::Application::shared().becomeActive();
    }
};

TEST_F(AppDelegateLifecycleTest, OneReminderWhileInTheBackgroundAndNoneInTheForeground) {
    // Set by hand, so that the false value afterwards can only come from going to the background.
    appDelegate->firstLoadApp = true;
    toBackground();
    EXPECT_FALSE(appDelegate->firstLoadApp);
    auto scheduled = reminders();
    ASSERT_EQ(scheduled.size(), 1u);
    EXPECT_EQ(scheduled[0].applicationIconBadgeNumber, 1);
    EXPECT_EQ(scheduled[0].alertBody, AppDelegate::kReminderText);
    EXPECT_EQ(scheduled[0].soundName, "default");
    const auto inThreeDays = std::chrono::duration_cast<std::chrono::seconds>(scheduled[0].fireDate - platform::Clock::now());
    // Three days are 3 × 24 × 3600 = 259200 seconds. The cast cuts off fractions, so a clock that
    // moved by even a millisecond since the scheduling would give 259199.
    EXPECT_EQ(inThreeDays.count(), 259200);

    // Puts the badge where a delivered reminder would have left it, so that the 0 after the return
    // shows a real reset.
    ui::Application::shared().setApplicationIconBadgeNumber(1);
    toForeground();
    EXPECT_TRUE(reminders().empty());
    EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 0);

    toBackground();
    toBackground();  // leaving twice still leaves one reminder
    EXPECT_EQ(reminders().size(), 1u);
}

TEST_F(AppDelegateLifecycleTest, OtherScheduledNotificationsCountIntoTheBadgeAndStay) {
    // A notification with a different id stands beside the reminder. The reminder's badge is the
    // number of others plus one, here 1 + 1 = 2, and returning to the foreground removes the
    // reminder but leaves this one.
    ui::LocalNotification other;
    other.userInfo = {{"localNotification", 7}};
    ui::LocalNotificationCenter::scheduleLocalNotification(other);
    toBackground();
    ASSERT_EQ(reminders().size(), 1u);
    EXPECT_EQ(reminders()[0].applicationIconBadgeNumber, 2);
    toForeground();
    EXPECT_EQ(ui::LocalNotificationCenter::scheduledLocalNotifications().size(), 1u);
}

TEST_F(AppDelegateLifecycleTest, AnEmptyShelfSubscribesToTheGeneralTopics) {
    DB::instance();
    toBackground();
    // Both topics are searched for and the full list is not compared, so further subscriptions
    // would not break this test.
    auto topics = platform::PushSDK::subscribedTopics();
    EXPECT_NE(std::find(topics.begin(), topics.end(), "systemNotice"), topics.end());
    EXPECT_NE(std::find(topics.begin(), topics.end(), "pgcpanrfqx144"), topics.end());
}

TEST_F(AppDelegateLifecycleTest, ACollectedComicUnsubscribesFromTheGeneralTopicsUntilTheShelfIsEmptyAgain) {
    DB::instance();
    // The first trip to the background happens with an empty shelf and subscribes to both topics.
    // Without it there would be nothing for the later unsubscribing to take back.
    ui::Application::shared().resignActive();
    ui::Application::shared().enterBackground();  // empty shelf: subscribed
    BigBook book;
    book.bigbook_id = 42;
    book.bigbook_name = "漫画";
    // The comic's own record is written first and then put on the shelf by its id.
    ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookInfo(book));
    ASSERT_TRUE(DBOperator_bigbook_info::addCollectBigBookInfo2BookShelf(42));
    // Only read history does not count as collected.
    ASSERT_TRUE(DBOperator_bigbook_info::addBigBookInfo2BookShelfHistory(42));

    // The search text leaves out the first letter so that it matches "subscribe", "Subscribe" and
    // "unsubscribe" alike. Selector and argument are joined into one string, which lets a call be
    // compared whole.
    auto calls = [] {
        std::vector<std::string> out;
        for (const auto& c : platform::PushSDK::recordedCalls())
            if (c.selector.find("ubscribe") != std::string::npos) out.push_back(c.selector + " " + c.argument);
        return out;
    };
    // The earlier subscriptions stay in the record, so their number is kept and only the calls
    // after it are compared. The size check below must come first, because it makes the step past
    // the old entries valid.
    const auto before = calls().size();
    // Termination makes the same decision about topics as going to the background, this time with
    // a collected comic on the shelf.
    ui::Application::shared().terminate();
    auto after = calls();
    ASSERT_EQ(after.size(), before + 2);
    EXPECT_EQ(std::vector<std::string>(after.begin() + static_cast<long>(before), after.end()),
              (std::vector<std::string>{"unsubscribe systemNotice", "unsubscribe pgcpanrfqx144"}));
    EXPECT_TRUE(platform::PushSDK::subscribedTopics().empty());

    // The history entry for comic 42 is not deleted, yet the shelf counts as empty again: only the
    // collected entry decides. The method is called directly, without a lifecycle event.
    ASSERT_TRUE(DBOperator_bigbook_info::deleteCollectWithBigBookId(42));
    appDelegate->mipushSubscribeOrUnSubscribe();
    auto topics = platform::PushSDK::subscribedTopics();
    EXPECT_NE(std::find(topics.begin(), topics.end(), "systemNotice"), topics.end());
    EXPECT_NE(std::find(topics.begin(), topics.end(), "pgcpanrfqx144"), topics.end());
}

TEST_F(AppDelegateLifecycleTest, ResigningHandsQueuedDownloadsOverAndTheHandOffKeepsTheCallback) {
    // The recording service must be installed before the app resigns, or the calls would go to
    // another one.
    auto downloads = std::make_shared<RecordingStartupDownloads>();
    StartupServices::setDownloads(downloads);
    ui::Application::shared().resignActive();
    // One resignation leads to two hand-over calls on the service.
    EXPECT_EQ(downloads->backgroundCalls, 2);
    bool called = false;
    ui::ApplicationEvents::handleEventsForBackgroundURLSession("session", [&] { called = true; });
    EXPECT_EQ(downloads->reconnectCalls, 1);
    // The delegate holds the system's callback until it is taken from it; whoever takes it has to
    // run it. The flag is set by that run, which shows that the callback handed out is the one
    // passed in.
    auto handler = appDelegate->takeBackgroundURLSessionCompletionHander();
    ASSERT_TRUE(handler);
    handler();
    EXPECT_TRUE(called);
}

TEST_F(AppDelegateLifecycleTest, PushEventsGoToThePushSDK) {
    ui::ApplicationEvents::receiveRemoteNotification(platform::Value::object());
    auto calls = platform::PushSDK::recordedCalls();
    // Guards the back() call below. The last entry is compared because other calls may have been
    // recorded before this event.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().argument, "receiveRemoteNotification");
}

TEST_F(AppDelegateLifecycleTest, TheWidgetGetsTheCachedRecommendations) {
    // With neither a cached list nor earlier widget data there is nothing to write, and the return
    // value says so.
    EXPECT_FALSE(WidgetData::writeWidgetData());  // nothing cached: nothing written
    AdvertiseItem a;
    a.name = "甲";
    a.imageurl = testsupport::unreachableAddress("a.png");
    a.targetargument = "101";
    AdvertiseItem b;
    // This item has no picture address. Its entry must still hold the coverurl key with an empty
    // string, as the second expected entry shows.
    b.name = "乙";
    b.targetargument = "102";
    // The cache takes the items in encoded form, so this also checks that name, address and target
    // survive being encoded and read back.
    ComicCacheManager::cachedBookCityRecommendDataInfo(platform::Value{a.encodeWithCoder(), b.encodeWithCoder()});
    ASSERT_TRUE(WidgetData::writeWidgetData());
    // Opened by group name, the way the widget reaches the data, and not through WidgetData.
    platform::SharedGroupDefaults widget(WidgetData::kGroup);
    auto stored = widget.objectForKey(WidgetData::kKey);
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, (platform::Value{{{"bigbook_name", "甲"}, {"coverurl", testsupport::unreachableAddress("a.png")}, {"bigbook_id", "101"}},
                                        {{"bigbook_name", "乙"}, {"coverurl", ""}, {"bigbook_id", "102"}}}));
}

// The widget fetches its covers on its own, while the program may not run: each entry names its
// cover where it is reached now, the cached recommendations' or, with none cached, the widget's
// own, and one reached nowhere is named by none.
TEST_F(AppDelegateLifecycleTest, TheWidgetsCoversFollowTheServerWhateverTheCacheHolds) {
    using platform::net::LoopbackRoute;
    // The two addresses differ only in the port: the server the cover was stored under, and the
    // one that answers now.
    const std::string left = "http://127.0.0.1:4001/";
    const std::string now = "http://127.0.0.1:4003/";
    AdvertiseItem item;
    item.name = "甲";
    item.imageurl = left + "cover/1.png";
    item.targetargument = "101";
    platform::SharedGroupDefaults widget(WidgetData::kGroup);
    // Opens the group anew for each reading, so the value doesn't come from the object that wrote
    // the starting entry.
    const auto held = [] { return platform::SharedGroupDefaults(WidgetData::kGroup).objectForKey(WidgetData::kKey); };
    // Builds the one-entry list for a given cover. It serves both as the starting data and as the
    // expected result, so a difference can lie only in the cover address.
    const auto entry = [](const std::string& cover) {
        return platform::Value::array({platform::Value{{"bigbook_name", "甲"}, {"coverurl", cover}, {"bigbook_id", "101"}}});
    };
    // The four combinations of a filled or empty cache with an embedded or outside server. A cover
    // kept as port 4001 with "cover/1.png" becomes the same path on port 4003 when the embedded
    // server moved. With an outside server the old local address leads nowhere, so the cover is
    // empty but the entry stays.
    const struct {
        std::string what;
        bool cached;
        bool outside;
        std::string cover;
    } cases[] = {
        {"cached, the server moved", true, false, now + "cover/1.png"},
        {"the cache cleared, the server moved", false, false, now + "cover/1.png"},
        {"cached, an outside server", true, true, ""},
        {"the cache cleared, an outside server", false, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Written again in each round: the cases without a cache work from the widget's own data,
        // and the result of the round before must not be taken for it.
        widget.setObject(entry(left + "cover/1.png"), WidgetData::kKey);
        ASSERT_TRUE(widget.synchronize());
        // A null value empties the cache. Writing must succeed even then, because the widget's
        // earlier entries take the place of the recommendations.
        ComicCacheManager::cachedBookCityRecommendDataInfo(c.cached ? platform::Value{item.encodeWithCoder()}
                                                                    : platform::Value(nullptr));
        if (c.outside) LoopbackRoute::toOutside("http://127.0.0.1:8080/");
        else LoopbackRoute::toEmbedded(now);
        ASSERT_TRUE(WidgetData::writeWidgetData());
        EXPECT_EQ(held(), std::optional<platform::Value>(entry(c.cover)));
        // The route is shared by the whole process and is cleared so that it can't reach the next
        // case or another test.
        LoopbackRoute::clear();
    }
}

TEST_F(AppDelegateLifecycleTest, AMemoryWarningEmptiesThePictureCachesHeldInMemory) {
    // This is the downloader's shared cache, which outlives the test; the entry is therefore
    // removed again at the end.
    auto& cache = platform::net::ImageDownloader::shared().cache();
    const std::string url = testsupport::unreachableAddress("covers/memory-warning.png");
    const platform::Image picture = platform::Image::filled(platform::Color::rgb(255, 0, 0), {40, 40});
    // The memory and disk layers are filled separately, so that the warning can be seen to empty
    // one and leave the other.
    cache.storeInMemory(url, picture);
    ASSERT_TRUE(cache.storeOnDisk(url, "picture bytes"));
    // Starts the count from nothing, so that the single picture waited for below is the one made
    // here.
    RoundCornerImageView::clearMemoryCache();
    auto rounded = ui::make<RoundCornerImageView>(ui::Rect{0, 0, 60, 60});
    rounded->setCornerRadius(10);
    rounded->setImage(picture);
    // The rounded picture is not ready as soon as the image is set, so the run loop turns until it
    // is in the cache. Without this wait the later count of 0 would prove nothing.
    ASSERT_TRUE(runUntil([] { return RoundCornerImageView::cachedImageCount() == 1; }, 10));
    ASSERT_TRUE(cache.imageFromMemory(url));

    ui::Application::shared().receiveMemoryWarning();
    EXPECT_FALSE(cache.imageFromMemory(url));
    EXPECT_EQ(RoundCornerImageView::cachedImageCount(), 0u);
    // The disk layer stays.
    EXPECT_TRUE(cache.isOnDisk(url));
    cache.removeImage(url);
}

}  // namespace
