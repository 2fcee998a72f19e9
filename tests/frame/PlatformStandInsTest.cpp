// The outside services' stand-ins the frame relies on.
#include <filesystem>

#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/PropertyList.h"
#include "platform/sdk/SharedGroupDefaults.h"
#include "platform/ui/MarqueeLabel.h"
#include "tests/frame/FrameTestFixture.h"

namespace {

using frametest::FrameTest;
using platform::Value;
namespace fs = std::filesystem;

TEST_F(FrameTest, SharedGroupDefaultsAreAnOwnerOnlyPropertyList) {
    platform::SharedGroupDefaults defaults("group.com.corvane.lumbrel");
    ASSERT_TRUE(defaults.isValid());
    Value list = Value::array({Value{{"bigbook_name", "海贼王"}, {"bigbook_id", "12"}}});
    defaults.setObject(list, "WidgetRecommendEradaz");
    // The file is read below only after this call, which writes out the value set before and
    // reports whether that worked.
    ASSERT_TRUE(defaults.synchronize());

    auto file = *platform::SharedGroupDefaults::fileForGroup("group.com.corvane.lumbrel");
    // rfind with position 0 matches only at the start, so this checks that the path begins with
    // the home folder's root.
    EXPECT_TRUE(file.string().rfind(platform::HomeFolder::root().string(), 0) == 0);
    EXPECT_EQ(fs::status(file).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    // Reading the file itself, not the defaults object, shows that the list reached the disk as a
    // property list.
    EXPECT_EQ(platform::PropertyList::readFile(file)->at("WidgetRecommendEradaz"), list);
    // Another reader (the widget) sees what was written.
    EXPECT_EQ(*platform::SharedGroupDefaults("group.com.corvane.lumbrel").objectForKey("WidgetRecommendEradaz"), list);
}

TEST_F(FrameTest, SharedGroupDefaultsRefuseNamesThatLeaveTheContainer) {
    // A step to the parent, a path that climbs out midway, an empty name, a space and a leading
    // dot are each refused.
    for (const char* name : {"../evil", "group/../../x", "", "a b", ".hidden"}) {
        platform::SharedGroupDefaults defaults(name);
        EXPECT_FALSE(defaults.isValid()) << name;
        // Setting a value on a refused group is still allowed; the refusal shows in synchronize,
        // which returns false, and in the absent file path.
        defaults.setObject(Value(1), "k");
        EXPECT_FALSE(defaults.synchronize()) << name;
        EXPECT_FALSE(platform::SharedGroupDefaults::fileForGroup(name)) << name;
    }
}

TEST_F(FrameTest, PushStandInKeepsTopicsAndAnswersThroughTheDelegate) {
    struct Delegate : platform::PushSDKDelegate {
        // Both lists hold the name of the call being answered, in order of arrival.
        std::vector<std::string> ok, failed;
        void miPushRequestSuccWithSelector(const std::string& s, const Value&) override { ok.push_back(s); }
        void miPushRequestErrWithSelector(const std::string& s, int, const Value&) override { failed.push_back(s); }
    };
    auto delegate = std::make_shared<Delegate>();
    platform::PushSDK::registerMiPush(delegate, 7, "app", "key");
    // The two raw bytes 0x01 and 0xab come back as the lower-case hex text "01ab".
    platform::PushSDK::bindDeviceToken(std::string("\x01\xab", 2));
    platform::PushSDK::subscribe("systemNotice");
    platform::PushSDK::subscribe("pgcpanrfqx144");
    platform::PushSDK::unsubscribe("systemNotice");
    // Set after five calls and before the sixth. The five still succeed, so the outcome follows
    // the setting at the time of the call and not at the time of the drain.
    platform::PushSDK::setFailureForTesting(3);
    platform::PushSDK::openAppNotify("test");
    // Lets the queued answers reach the delegate before its lists are compared.
    drain();
    EXPECT_EQ(platform::PushSDK::boundDeviceToken(), "01ab");
    EXPECT_EQ(platform::PushSDK::subscribedTopics(), std::vector<std::string>{"pgcpanrfqx144"});
    EXPECT_EQ(delegate->ok, (std::vector<std::string>{"registerMiPush", "bindDeviceToken", "subscribe", "subscribe", "unsubscribe"}));
    EXPECT_EQ(delegate->failed, std::vector<std::string>{"openAppNotify"});
}

TEST_F(FrameTest, ShareStandInRecognisesTheConnectedPlatformsCallbacks) {
    platform::ShareSDK::connectSinaWeibo("12345678", "secret", "https://redirect.example.com/");
    platform::ShareSDK::connectQQ("100371282");
    platform::ShareSDK::connectWeChatSession("wx1234567890abcdef", "secret");
    // Sina Weibo's callback scheme is "wb" followed by the connected app key.
    EXPECT_TRUE(platform::ShareSDK::handleOpenURL("wb12345678://response?x=1", "", Value()));
    EXPECT_TRUE(platform::ShareSDK::handleOpenURL("tencent100371282://qzapp", "", Value()));
    // The second QQ scheme carries the app id as eight hexadecimal digits: 100371282 is
    // 0x05FB8B52.
    EXPECT_TRUE(platform::ShareSDK::handleOpenURL("QQ05FB8B52://", "", Value()));
    EXPECT_TRUE(platform::ShareSDK::handleOpenURL("wx1234567890abcdef://oauth?code=1", "", Value()));
    EXPECT_FALSE(platform::ShareSDK::handleOpenURL("lumbrel://?bigBookId=1", "", Value()));
    EXPECT_FALSE(platform::ShareSDK::handleOpenURL("no-scheme", "", Value()));
    // The four recognised and the two refused addresses are all recorded.
    EXPECT_EQ(platform::ShareSDK::handedURLs().size(), 6u);
}

TEST_F(FrameTest, LocalNotificationsAreCancelledOneByOneAndSetTheBadgeWhenDue) {
    using platform::ui::LocalNotificationCenter;
    platform::ui::LocalNotification reminder;
    // 259200 seconds are three days; the clock is moved by the same amount below to reach this
    // date.
    reminder.fireDate = platform::Clock::now() + std::chrono::seconds(259200);
    reminder.applicationIconBadgeNumber = 1;
    reminder.userInfo = {{"localNotification", 101100}};
    LocalNotificationCenter::scheduleLocalNotification(reminder);
    // Scheduling an equal reminder again adds a second entry instead of replacing the first.
    LocalNotificationCenter::scheduleLocalNotification(reminder);
    auto scheduled = LocalNotificationCenter::scheduledLocalNotifications();
    ASSERT_EQ(scheduled.size(), 2u);
    EXPECT_TRUE(LocalNotificationCenter::cancelLocalNotification(scheduled[0]));
    // The other reminder has the same content and is still scheduled, yet this returns false:
    // cancelling goes by the scheduled entry, not by equal content.
    EXPECT_FALSE(LocalNotificationCenter::cancelLocalNotification(scheduled[0]));
    // Nothing fires while the date lies ahead, so the remaining reminder stays scheduled.
    EXPECT_TRUE(LocalNotificationCenter::fireDueNotifications().empty());
    platform::MainLoop::instance().advance(259200);
    EXPECT_EQ(LocalNotificationCenter::fireDueNotifications().size(), 1u);
    EXPECT_EQ(platform::ui::Application::shared().applicationIconBadgeNumber(), 1);
    // Firing takes a reminder off the schedule, so it cannot fire twice.
    EXPECT_TRUE(LocalNotificationCenter::scheduledLocalNotifications().empty());
}

TEST_F(FrameTest, WebViewLoadsOnlyWebAddresses) {
    struct Delegate : platform::ui::WebViewDelegate {
        std::vector<std::string> events;
        void webViewDidFinishLoad(platform::ui::WebView&) override { events.push_back("finish"); }
        void webViewDidFailLoadWithError(platform::ui::WebView&, const std::string& e) override { events.push_back(e); }
    };
    auto delegate = std::make_shared<Delegate>();
    auto web = platform::ui::make<platform::ui::WebView>(platform::ui::Rect{0, 0, 320, 480});
    web->setDelegate(delegate);
    web->loadRequest("https://m.example.com/");
    drain();
    // The refusal arrives through the delegate like any other load error, and the request still
    // counts among the loaded ones, hence 2 below.
    web->loadRequest("file:///etc/passwd");
    drain();
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"finish", "unsupported URL"}));
    EXPECT_EQ(web->loadedRequests().size(), 2u);
}

TEST_F(FrameTest, SpotlightIndexKeepsOneEntryPerIdentifier) {
    // This is a shared instance, so the count of 1 below relies on it starting without items.
    auto& index = platform::SearchableIndex::defaultSearchableIndex();
    platform::SearchableItem item{"12", "Lumbrel.Spotlight.comicBook", {"image", "海贼王", "brief", "png"}};
    index.indexSearchableItems({item});
    // Only the title changes; the identifier "12" stays, so the second indexing replaces the
    // entry.
    item.attributeSet.title = "ONE PIECE";
    // Starts with a value so that an empty error afterwards proves the completion ran and reported
    // none.
    std::optional<std::string> error = "unset";
    index.indexSearchableItems({item}, [&](const std::optional<std::string>& e) { error = e; });
    drain();
    EXPECT_FALSE(error);
    ASSERT_EQ(index.indexedItems().size(), 1u);
    EXPECT_EQ(index.indexedItems()[0].attributeSet.title, "ONE PIECE");
}

TEST_F(FrameTest, StaticShortcutsComeFromTheInformationList) {
    // The shipped information list may declare none; dynamic items are the application's own.
    for (const auto& item : platform::ui::ApplicationShortcutItems::staticShortcutItems()) EXPECT_FALSE(item.type.empty());
    platform::ui::ApplicationShortcutItem book;
    book.type = "comicBook";
    book.userInfo = {{"bigBookId", "12"}};
    platform::ui::ApplicationShortcutItems::setShortcutItems({book});
    ASSERT_EQ(platform::ui::ApplicationShortcutItems::shortcutItems().size(), 1u);
    EXPECT_EQ(platform::ui::ApplicationShortcutItems::shortcutItems()[0].userInfo, book.userInfo);
}

TEST_F(FrameTest, MarqueeLabelScrollsOnlyATextWiderThanItself) {
    // The label is 100 wide: one character fits, the long title does not.
    auto label = platform::ui::make<platform::ui::MarqueeLabel>(platform::ui::Rect{0, 0, 100, 44}, 3.0, 1.0);
    label->setText("短");
    EXPECT_FALSE(label->isScrolling());
    label->setText("一个非常非常非常非常长的标题");
    EXPECT_TRUE(label->isScrolling());
    // Turns scrolling off although the text is still too wide.
    label->setLabelize(true);
    EXPECT_FALSE(label->isScrolling());
}

}  // namespace
