// The sticker pack list against the stand-in server: its rows, a pack downloaded from a row and
// deleted again, and the cached list kept when the request fails.
#include <filesystem>

#include <gtest/gtest.h>

#include "core/store/CacheManager.h"
#include "core/util/ProgressHUD.h"
#include "diy/stamp/StampPackDownload.h"
#include "diy/stamp/TarnStampDownloadStatusTool.h"
#include "diy/stamp/TarnStampDownloadView.h"
#include "diy/stamp/TarnStampDownloadViewCell.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "tests/core/net/NetworkServiceFixture.h"
#include "tests/support/RefusingPort.h"
#include "tests/support/Replies.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;

namespace {

// The base SetUp runs first and the base TearDown last, so the window and the application state
// are set up and dropped inside the life of the network fixture. The window is released before the
// application is reset.
class TarnStampDownloadViewTest : public nettest::NetworkServiceFixture {
protected:
    void SetUp() override {
        NetworkServiceFixture::SetUp();
        fs::create_directories(stamp::stampsRoot());
        ui::Application::shared().resetForTesting();
        window = std::make_shared<ui::Window>(ui::Rect{0, 0, 375, 667});
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        window.reset();
        ui::Application::shared().resetForTesting();
        NetworkServiceFixture::TearDown();
    }

    // Makes a new view at each call and leaves an earlier one in the window, so a test can hold
    // two lists at once and compare what they show.
    std::shared_ptr<TarnStampDownloadView> openList() {
        auto list = TarnStampDownloadView::init();
        window->addSubview(list);
        return list;
    }
    std::shared_ptr<TarnStampDownloadViewCell> row(TarnStampDownloadView& list, int index) {
        // The layout pass comes before the lookup so that the table has laid out its rows. The
        // cast below checks nothing at run time: the table must hold TarnStampDownloadViewCell
        // rows, and a missing row comes back as null.
        list.tableView()->layoutIfNeeded();
        return std::static_pointer_cast<TarnStampDownloadViewCell>(list.tableView()->cellForRowAtIndexPath({0, index}));
    }

    std::shared_ptr<ui::Window> window;
};

TEST_F(TarnStampDownloadViewTest, ARowDownloadsItsPackAndDeletesIt) {
    auto list = openList();
    // The rows come from the server's reply, so the run loop must turn until all eight packs are
    // there; dataList()[0] may not be read before that.
    ASSERT_TRUE(runUntil([&] { return list->dataList().size() == 8; }, 10));
    EXPECT_TRUE(CacheManager::cachedObjectForKey(TarnStampDownloadView::kCacheKey).has_value());
    auto cell = row(*list, 0);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->mainTitle()->text(), list->dataList()[0]->mainTitle);
    EXPECT_FALSE(cell->downloadButton()->isHidden());
    EXPECT_TRUE(cell->deleteButton()->isHidden());

    // Both checks after the tap run without a turn of the run loop, so the swap from button to
    // progress bar has to happen inside the tap handler itself.
    cell->downloadButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_TRUE(cell->downloadButton()->isHidden());
    EXPECT_FALSE(cell->progressView()->isHidden());
    // The icon address is the key of the pack: the running download and the downloaded status are
    // both looked up by it.
    const std::string icon = list->dataList()[0]->icon;
    ASSERT_TRUE(runUntil([&] { return !stamp::StampPackDownload::running(icon); }, 20));
    EXPECT_TRUE(cell->progressView()->isHidden());
    EXPECT_FALSE(cell->deleteButton()->isHidden());
    EXPECT_TRUE(TarnStampDownloadStatusTool::sharedStampDownloadStatus().isDownloadedByIconUrl(icon));
    // The paths are worked out from the item and kept, because the folder is checked again after
    // the pack has been deleted.
    const auto paths = stamp::packPathsFor(*list->dataList()[0]);
    EXPECT_EQ(stamp::stickerFilesOfPack(paths->icon).size(), 6u);

    // A list opened again shows the pack downloaded.
    auto again = openList();
    // The second list was never tapped, so the delete button on its first row can only come from
    // state kept outside the first list.
    ASSERT_TRUE(runUntil([&] { return again->dataList().size() == 8; }, 10));
    auto shown = row(*again, 0);
    EXPECT_FALSE(shown->deleteButton()->isHidden());
    // Deleting takes back three things before the handler returns: the button state, the pack's
    // folder on disk and the record in the status tool. Nothing is waited for here.
    shown->deleteButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_FALSE(shown->downloadButton()->isHidden());
    EXPECT_FALSE(fs::exists(paths->folder));
    EXPECT_FALSE(TarnStampDownloadStatusTool::sharedStampDownloadStatus().isDownloadedByIconUrl(icon));

    // The back button takes the list out of the window; the local pointer keeps the view alive so
    // that its superview can still be read.
    again->backToStampViewButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(again->superview(), nullptr);
}

TEST_F(TarnStampDownloadViewTest, AFailedRequestKeepsTheCachedListAndAPackWithoutAddressesHasNoButton) {
    TarnStampDownloadItem cached;
    cached.icon = testsupport::unreachableAddress("a.png");
    cached.mainTitle = "缓存的贴纸";
    // The copy is taken before downloadUrl is set below, so this item shares the icon address but
    // has no archive address. Swapping the two steps would give both rows a download button.
    TarnStampDownloadItem noArchive = cached;
    noArchive.mainTitle = "没有压缩包";
    cached.downloadUrl = testsupport::unreachableAddress("a.zip");
    EXPECT_TRUE(CacheManager::cacheObject(archiveModels(std::vector{std::make_shared<TarnStampDownloadItem>(cached),
                                                        std::make_shared<TarnStampDownloadItem>(noArchive)}),
                              TarnStampDownloadView::kCacheKey));
    // The failing reply and the cached list must both be in place before the list is opened, since
    // opening it sends the request.
    server.script().setReply("/comic/getpicpackagelist", apiserver::ServerReply::text("oops", 500));
    auto list = openList();
    // The count shows only that the request has arrived. The settling step after it gives the
    // reply time to be handled; without it the two cached rows could be seen before the failure
    // had any effect.
    ASSERT_TRUE(runUntil([&] { return server.script().requestCount("/comic/getpicpackagelist") > 0; }, 10));
    EXPECT_TRUE(testsupport::settleReplies(0.3)) << "a request never ended";
    ASSERT_EQ(list->dataList().size(), 2u);
    bool told = false;
    for (const auto& view : list->subviews()) {
        auto hud = std::dynamic_pointer_cast<ProgressHUD>(view);
        // The result is gathered with "or", so another progress view among the subviews cannot
        // undo a match already found.
        told = told || (hud && hud->detailsLabelText() == TarnStampDownloadView::kLoadFailedText);
    }
    EXPECT_TRUE(told) << "the failure is told in the list";
    EXPECT_FALSE(row(*list, 0)->downloadButton()->isHidden());
    // This is the item without an archive address: it can be neither downloaded nor deleted, so
    // all three controls stay hidden.
    auto bare = row(*list, 1);
    EXPECT_TRUE(bare->downloadButton()->isHidden());
    EXPECT_TRUE(bare->deleteButton()->isHidden());
    EXPECT_TRUE(bare->progressView()->isHidden());
}

}  // namespace
