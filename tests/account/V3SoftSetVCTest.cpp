/*
 * Exercises the settings screen against real state: stored settings, files in the image cache
 * folder and entries in the object cache. The screen measures the image cache in the background,
 * so tests that need the size open it and then wait in measured. Cells are reached through the
 * table by section and row, and taps go through the window so that hit testing takes part. The
 * clearing tests follow the path from the row to the alert, then to the spinner and the toast, and
 * check both caches at the end.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "account/mine/SoftSetCell.h"
#include "account/mine/V3SoftSetVC.h"
#include "core/net/EncryptionManager.h"
#include "core/store/CacheManager.h"
#include "core/util/Tool.h"
#include "frame/AppDelegate.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/PropertyList.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "reader/state/ReadFileHelper.h"
#include "tests/account/MineFixture.h"

namespace {

using minetest::MineFixture;
using platform::Value;
namespace fs = std::filesystem;
namespace ui = platform::ui;

// Tests prepare settings and cache files before opening the screen, because the measurement starts
// from what is on disk then.
class V3SoftSetVCTest : public MineFixture {
protected:
    void TearDown() override {
        // The remover is a static hook, so it is reset before the base teardown; otherwise a
        // failing one would carry over into later tests.
        ReadFileHelper::setRemoverForTesting({});
        MineFixture::TearDown();
    }
    // The settings a first launch writes.
    static void freshInstall() {
        // Takes the values from the app delegate's own defaults, so the test follows them if they
        // change. Each write is expected to succeed.
        for (const auto& [key, value] : AppDelegate::defaultSettings()) EXPECT_TRUE(Tool::setUserDefaultsWithKey(key, value));
    }
    static fs::path imageCache() { return platform::HomeFolder::caches() / "ImageCache"; }
    // Writes filler of an exact length. The stream is a temporary that closes at the end of the
    // statement, so the full size is on disk before the next line runs.
    static void cacheFile(const std::string& name, std::size_t bytes) {
        fs::create_directories(imageCache());
        std::ofstream(imageCache() / name, std::ios::binary) << std::string(bytes, 'p');
    }

    std::shared_ptr<V3SoftSetVC> openSettings() {
        screen = open<V3SoftSetVC>();
        return screen;
    }
    // Waits for the first measurement of the image cache.
    void measured() {
        // The size is -1 until the first measurement comes back, so zero or more means it has
        // arrived, even for an empty cache.
        ASSERT_TRUE(runUntil([&] { return screen->spaceSize() >= 0; }, 10));
        window->layoutIfNeeded();
    }
    // Takes section then row, the reverse of forRow. The cast gives null if the table has no such
    // cell there, which is why some callers assert the result.
    std::shared_ptr<SoftSetCell> cell(int section, int row) {
        return std::dynamic_pointer_cast<SoftSetCell>(screen->tableView->cellForRowAtIndexPath(ui::IndexPath::forRow(row, section)));
    }
    void tapSwitch(int section, int row) {
        auto onOff = cell(section, row)->changeSwitch.lock();
        // The point is given in the switch's own coordinates and converted, so the tap lands on it
        // wherever the row is laid out.
        window->tap(onOff->convertPointToView({25, 15}, window.get()));
    }
    void tapRow(int section, int row) {
        auto c = cell(section, row);
        // Half of the 50 point row height, so the tap falls in the middle of the row vertically.
        window->tap(c->convertPointToView({100, 25}, window.get()));
        advance(0.5);
    }
    std::string cacheLabel() { return cell(1, 3)->cacheMBLabel.lock()->text(); }

    // Keeps the screen alive after a pop. The test about a vanished screen has to reset it as
    // well.
    std::shared_ptr<V3SoftSetVC> screen;
};

TEST_F(V3SoftSetVCTest, AFreshInstallShowsEveryRowAtItsDefault) {
    freshInstall();
    openSettings();
    measured();
    EXPECT_EQ(screen->navigationItem().title(), "软件设置");
    EXPECT_EQ(screen->tableView->frame().y(), 64);
    EXPECT_EQ(screen->tableViewTitleForHeaderInSection(*screen->tableView, 0), "阅读设置");
    EXPECT_EQ(screen->tableViewTitleForHeaderInSection(*screen->tableView, 1), "操作设置");
    // The heading is checked twice, once as the delegate's title and once as the label inside the
    // header view actually shown.
    for (int section : {0, 1}) {
        auto header = screen->tableView->headerViewForSection(section);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->frame().height(), 36);
        auto title = std::dynamic_pointer_cast<ui::Label>(header->subviews().at(0));
        ASSERT_TRUE(title);
        EXPECT_EQ(title->text(), section == 0 ? "阅读设置" : "操作设置");
    }
    // Describes one expected row. The on value is compared just for rows that have a switch, so
    // its value for the cache row has no effect.
    struct Row {
        int section, row;
        const char* title;
        const char* subtitle;  // null: none shown
        bool hasSwitch, on;
    };
    const std::vector<Row> rows = {
        {0, 0, "横竖屏设置", "竖屏", true, true},      {0, 1, "左右手习惯", "右手", true, true},
        {0, 2, "图片显示", "适应", true, true},        {0, 3, "预下载", "打开", true, true},
        {0, 4, "阅读时下载", "关闭", true, false},     {0, 5, "弹幕", "打开", true, true},
        {1, 0, "下载完成提示", nullptr, true, true},   {1, 1, "漫画更新提醒", nullptr, true, true},
        {1, 2, "仅适用WIFI网络", nullptr, true, true}, {1, 3, "清除在线缓存", nullptr, false, false},
    };
    EXPECT_EQ(screen->tableView->numberOfSections(), 2);
    EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), 6);
    EXPECT_EQ(screen->tableView->numberOfRowsInSection(1), 4);
    // Switch and cache size label exclude each other: a row shows one and hides the other, and the
    // label's tag tells which kind of row it is.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.title);
        auto c = cell(r.section, r.row);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->titleLabel.lock()->text(), r.title);
        auto subtitle = c->subTitleLabel.lock();
        EXPECT_EQ(subtitle->isHidden(), r.subtitle == nullptr);
        if (r.subtitle) {
            EXPECT_EQ(subtitle->text(), r.subtitle);
        }
        auto onOff = c->changeSwitch.lock();
        EXPECT_EQ(onOff->isHidden(), !r.hasSwitch);
        if (r.hasSwitch) {
            EXPECT_EQ(onOff->isOn(), r.on);
        }
        auto size = c->cacheMBLabel.lock();
        EXPECT_EQ(size->isHidden(), r.hasSwitch);
        EXPECT_EQ(size->tag(), r.hasSwitch ? SoftSetCell::kSwitchRowLabelTag : SoftSetCell::kCacheLabelTag);
        EXPECT_EQ(screen->tableViewHeightForRowAtIndexPath(*screen->tableView, ui::IndexPath::forRow(r.row, r.section)), 50);
    }
    EXPECT_EQ(cacheLabel(), "0.00MB");  // no image cache folder
}

TEST_F(V3SoftSetVCTest, ASwitchStoresItsSettingAtOnceAndOnlyTheWiFiSwitchAnnouncesIt) {
    freshInstall();
    openSettings();
    measured();
    int notices = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(SoftSetCell::kWiFiOnlyChanged,
                                                                           [&](const auto&) { ++notices; });
    // Portrait is on by default, so one tap stores false and the subtitle changes to landscape.
    tapSwitch(0, 0);
    EXPECT_FALSE(Tool::getUserDefaultsBoolWithKey("Global_UserDefaultsKey_isPortrait"));
    EXPECT_EQ(cell(0, 0)->subTitleLabel.lock()->text(), "横屏");
    // Written through: the settings file holds it already.
    const auto stored = platform::PropertyList::readFile(platform::HomeFolder::preferences() / "UserDefaults.plist");
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["Global_UserDefaultsKey_isPortrait"], Value(false));

    // Two taps turn the setting off and on again, and each change sends one notice, giving 1 and
    // then 2.
    tapSwitch(1, 2);
    EXPECT_FALSE(Tool::isWifiOnly());
    EXPECT_EQ(notices, 1);
    tapSwitch(1, 2);
    EXPECT_TRUE(Tool::isWifiOnly());
    EXPECT_EQ(notices, 2);
    // Together with the two switches already tapped, these seven cover the nine switch rows. The
    // notice count has to stay at 2.
    for (auto [section, row] : std::vector<std::pair<int, int>>{{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {1, 0}, {1, 1}})
        tapSwitch(section, row);
    EXPECT_EQ(notices, 2);
    // Downloading while reading is the one switch that starts off, so a single tap turns it on,
    // while the same tap turns the update reminder off.
    EXPECT_EQ(cell(0, 4)->subTitleLabel.lock()->text(), "打开");
    EXPECT_TRUE(Tool::getUserDefaultsBoolWithKey("Global_UserDefaultsKey_readDownloading"));
    EXPECT_FALSE(Tool::getUserDefaultsBoolWithKey("Global_UserDefaultsKey_isNotifyOnFavoriteComicsUpdate"));
}

TEST_F(V3SoftSetVCTest, TheCacheRowReadsCalculatingThenTheSize) {
    // 2 << 20 and 1 << 20 bytes add up to 3 × 1048576, so the exact 3.0 expected below shows that
    // a megabyte is counted as 1024 × 1024 bytes.
    cacheFile("A", 2u << 20);
    cacheFile("B", 1u << 20);
    // Shown before the main loop runs again, so before the measurement can come back.
    screen = std::make_shared<V3SoftSetVC>();
    nav->pushViewController(screen, false);
    window->layoutIfNeeded();
    EXPECT_EQ(screen->spaceSize(), -1);
    EXPECT_EQ(cacheLabel(), "计算中...");
    // The delegate method is called directly because tapRow advances time, which could let the
    // measurement finish first.
    screen->tableViewDidSelectRowAtIndexPath(*screen->tableView, ui::IndexPath::forRow(3, 1));
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());  // no reaction while measuring
    measured();
    EXPECT_DOUBLE_EQ(screen->spaceSize(), 3.0);
    EXPECT_EQ(cacheLabel(), "3.00MB");
}

// Shows that the keys from the exchange do not survive clearing: the object cache has an entry
// although this test stores none itself, and the next sealed call has to ask for keys again.
TEST_F(V3SoftSetVCTest, ClearingEmptiesBothCachesAndTheNextSealedRequestExchangesKeysAgain) {
    prepareChannel();
    // The baseline of one exchange, against which the count of 2 at the end is read.
    ASSERT_EQ(requests(kKeyPath), 1);
    cacheFile("A", 1u << 20);
    openSettings();
    measured();
    tapRow(1, 3);
    auto alert = ui::AlertView::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "确定要清除缓存吗？");
    ASSERT_EQ(alert->numberOfButtons(), 2);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "取消");
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "确定");
    alert->tapButtonAtIndex(0);  // cancelling changes nothing
    // Leaves time for a clearing that should not have started to show its effect.
    settle(0.2);
    EXPECT_TRUE(fs::exists(imageCache()));
    EXPECT_TRUE(CacheManager::hasAnyCache());

    tapRow(1, 3);
    ui::AlertView::topAlert()->tapButtonAtIndex(1);
    // The spinner is fetched while clearing is under way and held, so it can still be asked
    // whether it is showing after the work is done.
    auto spinner = ProgressHUD::HUDForView(*screen->view());
    ASSERT_TRUE(spinner);
    EXPECT_TRUE(spinner->isShowing());
    ASSERT_TRUE(runUntil([&] { return toast() == "缓存已清除"; }, 10));
    EXPECT_FALSE(spinner->isShowing());
    EXPECT_FALSE(fs::exists(imageCache()));
    EXPECT_FALSE(CacheManager::hasAnyCache());
    EXPECT_EQ(screen->spaceSize(), 0);
    EXPECT_EQ(cacheLabel(), "0.00MB");

    // Both caches are empty: a tap does nothing.
    tapRow(1, 3);
    // With a size of 0 and no object cache entry there is nothing to clear, so the row asks no
    // question.
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());

    // This call goes out after clearing and still succeeds, so the new exchange happens on its own
    // without any action by the caller.
    const auto reply = call("echo", Value{{"x", "1"}}, "POST", 1);
    EXPECT_FALSE(reply.error);
    EXPECT_EQ(requests(kKeyPath), 2);
}

// The row looks at both caches. The size reads 0.00MB because it covers the image folder alone,
// yet the tap still asks.
TEST_F(V3SoftSetVCTest, AnObjectCacheEntryAloneMakesTheRowReact) {
    EXPECT_TRUE(CacheManager::cacheObject("v", "someList"));
    openSettings();
    measured();
    EXPECT_EQ(cacheLabel(), "0.00MB");
    tapRow(1, 3);
    ASSERT_TRUE(ui::AlertView::topAlert());
    ui::AlertView::topAlert()->tapButtonAtIndex(1);
    ASSERT_TRUE(runUntil([&] { return toast() == "缓存已清除"; }, 10));
    EXPECT_FALSE(CacheManager::hasAnyCache());
}

TEST_F(V3SoftSetVCTest, AFailedRemovalIsReportedAndTheObjectCacheIsEmptiedAllTheSame) {
    cacheFile("A", 1u << 20);
    EXPECT_TRUE(CacheManager::cacheObject("v", "someList"));
    // Makes file removal report failure and leaves the file in place, so the second measurement
    // finds the same 1 << 20 bytes.
    ReadFileHelper::setRemoverForTesting([](const fs::path&) { return false; });
    openSettings();
    measured();
    tapRow(1, 3);
    ui::AlertView::topAlert()->tapButtonAtIndex(1);
    ASSERT_TRUE(runUntil([&] { return toast() == "清除缓存失败"; }, 10));
    // The two caches are cleared independently: the failure on the image side must not leave
    // object cache entries behind.
    EXPECT_FALSE(CacheManager::hasAnyCache());
    EXPECT_EQ(cacheLabel(), "1.00MB");  // measured again afterwards
}

TEST_F(V3SoftSetVCTest, AConfirmationAnsweredAfterTheScreenHasGoneClearsNothing) {
    cacheFile("A", 1u << 20);
    EXPECT_TRUE(CacheManager::cacheObject("v", "someList"));
    openSettings();
    measured();
    tapRow(1, 3);
    // The alert is held here so that it can still be answered once the screen is gone.
    auto alert = ui::AlertView::topAlert();
    ASSERT_TRUE(alert);
    // A weak reference observes the end of the screen. Both owners, the navigation stack and the
    // fixture, have to let go before it can expire.
    std::weak_ptr<V3SoftSetVC> gone = screen;
    nav->popViewControllerAnimated(false);
    screen.reset();
    // Runs the loop because work still pending may hold the screen for a moment. The next line
    // checks that it really went, since otherwise the answer would reach a living screen.
    runUntil([&] { return gone.expired(); }, 10);
    EXPECT_TRUE(gone.expired());
    // The confirming button is used, so the files and the entry survive just because there is no
    // screen left to act on it.
    alert->tapButtonAtIndex(1);
    settle(0.3);
    EXPECT_TRUE(fs::exists(imageCache() / "A"));
    EXPECT_TRUE(CacheManager::hasAnyCache());
    EXPECT_EQ(toast(), "");
}

TEST_F(V3SoftSetVCTest, ARowGreysWhilePressed) {
    openSettings();
    measured();
    // One row with a switch and the cache row, so both kinds of row are covered.
    for (auto [section, row] : std::vector<std::pair<int, int>>{{0, 0}, {1, 3}}) {
        auto c = cell(section, row);
        ASSERT_TRUE(c);
        auto content = c->myContentView.lock();
        EXPECT_EQ(content->backgroundColor(), platform::Color::white());
        c->setHighlighted(true, false);
        EXPECT_EQ(content->backgroundColor(), platform::Color::rgb(224, 224, 224));
        c->setHighlighted(false, false);
        EXPECT_EQ(content->backgroundColor(), platform::Color::white());
    }
}

TEST_F(V3SoftSetVCTest, OtherRowsTakeNoTaps) {
    // With a file in the cache a tap on the cache row would raise the alert, so a tap passed to
    // the wrong row could not go unnoticed.
    cacheFile("A", 1u << 20);
    openSettings();
    measured();
    for (auto [section, row] : std::vector<std::pair<int, int>>{{0, 0}, {1, 2}}) tapRow(section, row);
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
}

}  // namespace
