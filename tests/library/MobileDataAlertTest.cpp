// The Wi-Fi-only setting against network changes: when the mobile-data alert shows, what its answers
// do, and transfers barred from mobile data waiting for Wi-Fi.
#include <gtest/gtest.h>

#include "platform/foundation/UserDefaults.h"
#include "platform/net/Reachability.h"
#include "platform/ui/AlertView.h"
#include "tests/library/ManagerFixture.h"

namespace {
using namespace downloadtest;
using platform::net::Reachability;

constexpr int kWiFi = 5;
constexpr int k4G = 3;

class MobileDataAlertTest : public ManagerFixture {
protected:
    void SetUp() override {
        ManagerFixture::SetUp();
        platform::ui::AlertView::resetForTesting();
        EXPECT_TRUE(platform::UserDefaults::standard().removeObject(kUserDefaultsKey_LastNetworkStatus));
        EXPECT_TRUE(Tool::setUserDefaultsWithKey(kUserDefaultsKey_isWifiOnly, true));
        platform::StatusBar::setNetworkType(kWiFi);
        DEradazManager::getInstance();
        observers.push_back(platform::NotificationCenter::defaultCenter().addObserver(
            DEradazCommon::kNotifyAllTaskPause, [this](const platform::Notification& n) {
                allTaskPause.push_back(platform::MainLoop::instance().isMainThread() && !n.userInfo &&
                                       !n.object.has_value());
            }));
    }
    void TearDown() override {
        platform::ui::AlertView::resetForTesting();
        ManagerFixture::TearDown();
    }

    // Moves the device to a network and lets the change notices through.
    static void moveTo(int type) {
        platform::StatusBar::setNetworkType(type);
        platform::MainLoop::instance().runPending();
        platform::MainLoop::instance().runPending();
    }
    static std::shared_ptr<platform::ui::AlertView> mobileDataAlert() {
        for (const auto& alert : platform::ui::AlertView::visibleAlerts())
            if (alert->tag() == DEradazManager::kMobileDataAlertTag) return alert;
        return nullptr;
    }
    static std::optional<std::string> lastStatus() {
        return platform::UserDefaults::standard().stringForKey(kUserDefaultsKey_LastNetworkStatus);
    }

    std::vector<bool> allTaskPause;  // one per notice: posted on the main thread without object or info
};

TEST_F(MobileDataAlertTest, TheAlertShowsOnEachMoveToMobileDataWhilePagesArePending) {
    listed(7, 1, 2);
    struct Step {
        const char* name;
        int type;         // -1: the same status announced again
        bool alert;
        const char* stored;
    };
    const std::vector<Step> steps = {
        {"Wi-Fi to mobile data", k4G, true, "1"},
        {"still on mobile data, announced with a bogus status", -1, false, "1"},
        {"back to Wi-Fi", kWiFi, false, "2"},
        {"mobile data again", k4G, true, "1"},
        {"no network", 0, false, "0"},
        {"mobile data from no network", 2, true, "1"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.type < 0) {
            // What the notice carries is not taken for the status: the monitor is asked.
            const Value bogus = {{"status", "2; drop"}};
            platform::NotificationCenter::defaultCenter().post(Reachability::kReachabilityChangedNotification, {}, &bogus);
            platform::MainLoop::instance().runPending();
        } else {
            moveTo(step.type);
        }
        auto alert = mobileDataAlert();
        EXPECT_EQ(alert != nullptr, step.alert);
        EXPECT_EQ(platform::ui::AlertView::visibleAlerts().size(), step.alert ? 1u : 0u);
        EXPECT_EQ(lastStatus().value_or("none"), step.stored);
        if (!alert) continue;
        EXPECT_EQ(alert->title(), "Pellivar");
        EXPECT_EQ(alert->message(), "当前为非WiFi网络，继续下载将消耗流量。是否继续下载？");
        ASSERT_EQ(alert->numberOfButtons(), 2);
        EXPECT_EQ(alert->buttonTitleAtIndex(alert->cancelButtonIndex()), "继续下载");
        EXPECT_EQ(alert->buttonTitleAtIndex(alert->firstOtherButtonIndex()), "暂停下载");
        alert->tapButtonAtIndex(alert->cancelButtonIndex());
    }
    EXPECT_TRUE(allTaskPause.empty());
    EXPECT_EQ(partStatus(7, 1), 3) << "continuing changes nothing";
}

TEST_F(MobileDataAlertTest, NoAlertWithTheSettingOffOrNothingPending) {
    struct Case {
        const char* name;
        bool wifiOnly;
        bool pending;
    };
    for (const Case c : {Case{"setting off", false, true}, Case{"nothing pending", true, false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Tool::setUserDefaultsWithKey(kUserDefaultsKey_isWifiOnly, c.wifiOnly));
        if (c.pending) listed(7, 1, 2);
        moveTo(k4G);
        platform::NotificationCenter::defaultCenter().post(DEradazManager::kWiFiOnlyChangedNotification);
        EXPECT_EQ(mobileDataAlert(), nullptr);
        EXPECT_EQ(lastStatus().value_or("none"), "1") << "the status is stored all the same";
        moveTo(kWiFi);
        EXPECT_EQ(lastStatus().value_or("none"), "2");
        if (c.pending) {
            ASSERT_TRUE(DEradazManager::getInstance().deleteChapters({{7, 1}}));
        }
    }
    // Turning the setting on while on mobile data with pages pending asks once.
    listed(7, 1, 2);
    moveTo(k4G);
    EXPECT_TRUE(Tool::setUserDefaultsWithKey(kUserDefaultsKey_isWifiOnly, true));
    platform::NotificationCenter::defaultCenter().post(DEradazManager::kWiFiOnlyChangedNotification);
    EXPECT_NE(mobileDataAlert(), nullptr);
    platform::NotificationCenter::defaultCenter().post(DEradazManager::kWiFiOnlyChangedNotification);
    EXPECT_EQ(platform::ui::AlertView::visibleAlerts().size(), 1u) << "one alert at a time";
}

TEST_F(MobileDataAlertTest, PausingFromTheAlertPausesEverythingAndSaysSo) {
    listed(7, 1, 2);
    ASSERT_TRUE(DBOperator_part_download_table::tryUpdatePartUrlDownloadByBookID(7, chapter(7, 2)));
    ASSERT_TRUE(DBOperator_part_download_table::tryUpdatePartUrlDownloadByBookID(7, chapter(7, 3)));
    ASSERT_TRUE(DBOperator_part_download_table::updatePartStatusByBookID(7, 3, 2));

    // An answer to another alert, even with the manager as its delegate, changes nothing.
    auto other = platform::ui::AlertView::create("t", "m", DEradazManager::sharedPointer(), std::string("a"), {"b"});
    other->setTag(6002);
    other->show();
    other->tapButtonAtIndex(1);
    EXPECT_EQ(partStatus(7, 1), 3);
    EXPECT_TRUE(allTaskPause.empty());

    moveTo(k4G);
    auto alert = mobileDataAlert();
    ASSERT_NE(alert, nullptr);
    alert->tapButtonAtIndex(alert->firstOtherButtonIndex());
    EXPECT_EQ(partStatus(7, 1), 4);
    EXPECT_EQ(partStatus(7, 2), 1);
    EXPECT_EQ(partStatus(7, 3), 2);
    EXPECT_EQ(allTaskPause, (std::vector<bool>{true}));
}

// 暂停下载 when one chapter's row refuses the pause (as on a disk with no room): the screen is told
// the pause failed and no event marks the rows paused, so no chapter may be stored paused either:
// what the lists show and what is stored stay one fact, and every chapter goes on.
TEST_F(MobileDataAlertTest, APauseFromTheAlertThatCantBeStoredPausesNoChapter) {
    listed(7, 1, 2);
    ASSERT_TRUE(DBOperator_part_download_table::tryUpdatePartUrlDownloadByBookID(7, chapter(7, 2)));
    moveTo(k4G);
    auto alert = mobileDataAlert();
    ASSERT_NE(alert, nullptr);
    ASSERT_TRUE(DB::instance().executeUpdate("create temp trigger refuse_pause before update of status on "
                                             "part_download_table when new.part_id=1 and new.status=4 "
                                             "begin select raise(abort, 'no room'); end"));
    alert->tapButtonAtIndex(alert->firstOtherButtonIndex());
    ASSERT_TRUE(DB::instance().executeUpdate("drop trigger refuse_pause"));
    platform::MainLoop::instance().runPending();
    EXPECT_TRUE(allTaskPause.empty());
    EXPECT_EQ(partStatus(7, 1), 3);
    EXPECT_EQ(partStatus(7, 2), 0);
}

// "继续下载": transfers handed over while the setting is on keep off mobile data; they start once
// the device is on Wi-Fi again.
TEST_F(MobileDataAlertTest, AfterContinuingTheBarredTransfersWaitForWiFi) {
    listed(7, 1, 2);
    moveTo(k4G);
    auto alert = mobileDataAlert();
    ASSERT_NE(alert, nullptr);
    alert->tapButtonAtIndex(alert->cancelButtonIndex());
    EXPECT_TRUE(DEradazManager::getInstance().resumeTasksByBookID(7, chapter(7, 1)));
    // A page is handed to the transfer service; had the service started it, it would be in flight
    // until answered, so the settle sees it arrive.
    ASSERT_TRUE(runUntil([] { return !M2SessionModule::getInstance().sessionDownloadTasks().empty(); }, 20));
    settle();
    EXPECT_TRUE(picturesAsked().empty());
    EXPECT_EQ(partStatus(7, 1), 3);

    moveTo(kWiFi);
    ASSERT_TRUE(waitForStatus(7, 1, 6));
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(picturesAsked().size(), 2u);
}

}  // namespace
