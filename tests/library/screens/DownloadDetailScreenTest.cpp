// The per-comic download screen: the tab strip and its counts, the tabs, edit mode with its bar,
// and the disk-space overlay.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "core/store/DEradazFileHelper.h"
#include "library/download/DownloadDataProvider.h"
#include "library/screens/DownloadTabView.h"
#include "platform/ui/Label.h"
#include "tests/library/screens/ScreensFixture.h"

namespace screenstest {
namespace {

// Checks the comic's download screen through taps on its window, mostly against chapters written
// straight to the tables. The tab strip is first tested alone with a recording delegate, then
// inside the screen, where a tap also changes the rows listed. Deletes run in the background, so
// those tests pump until the tab counts or the failure message appear. Animations and timed
// messages move only with the fixture's advance, which has to run before positions or hidden
// states are read.
class DownloadDetailScreenTest : public ScreensFixture {
protected:
    using Titles = std::vector<std::string>;
    // A label with exactly this text somewhere under the view.
    static bool showsText(const std::shared_ptr<ui::View>& view, const std::string& text) {
        // A hidden view ends the search for its whole subtree, so text that is present but not
        // shown does not count.
        if (!view || view->isHidden()) return false;
        if (auto label = std::dynamic_pointer_cast<ui::Label>(view); label && label->text() == text) return true;
        for (const auto& child : view->subviews())
            if (showsText(child, text)) return true;
        return false;
    }
};

// Keeps the reported tabs in the order they came, so that the last entry belongs to the latest
// tap.
class RecordingTabDelegate : public DownloadTabViewDelegate {
public:
    void downloadTabViewDidSelectIndex(DownloadTabView&, int index) override { indexes.push_back(index); }
    std::vector<int> indexes;
};

TEST_F(DownloadDetailScreenTest, TheStripDividesItsWidthAndMovesItsMarkToTheTappedTab) {
    auto strip = DownloadTabView::initWithFrame({0, 100, 300, 40}, {"a", "b", "c"}, platform::Color::rgb(1, 2, 3),
                                                platform::Font::systemFontOfSize(12), platform::Image(),
                                                platform::Image::filled(platform::Color::black(), {2, 40}),
                                                platform::Image::filled(platform::Color::black(), {100, 3}));
    auto delegate = std::make_shared<RecordingTabDelegate>();
    strip->setDelegate(delegate);
    window->addSubview(strip);
    // Three titles share 300 points, 100 each. The separators are 2 wide and centred on the
    // borders, so they start at 99 and 199; the mark is 3 high in a strip of 40 and sits at 37.
    EXPECT_DOUBLE_EQ(strip->itemWidth(), 100);
    ASSERT_EQ(strip->lbls().size(), 3u);
    EXPECT_EQ(strip->lbls()[2]->frame(), (ui::Rect{200, 0, 100, 40}));
    ASSERT_EQ(strip->separators().size(), 2u);
    EXPECT_DOUBLE_EQ(strip->separators()[0]->x(), 99);
    EXPECT_DOUBLE_EQ(strip->separators()[1]->x(), 199);
    ASSERT_TRUE(strip->bottomIndicateView());
    EXPECT_EQ(strip->bottomIndicateView()->frame(), (ui::Rect{0, 37, 100, 3}));

    struct Case {
        double x;
        int index;
    };
    // The strip covers y 100 to 140, so 120 hits its middle. The x of 100.5 lies just past the
    // first border and must already count as tab 1.
    for (const Case& c : std::vector<Case>{{250, 2}, {100.5, 1}, {10, 0}}) {
        window->tap({c.x, 120});
        advance(DownloadTabView::kIndicatorDuration);
        EXPECT_EQ(delegate->indexes.back(), c.index) << c.x;
        EXPECT_DOUBLE_EQ(strip->bottomIndicateView()->center().x, 50 + 100 * c.index) << c.x;
    }
    // Selection shows in the mark alone: after three taps the labels still have the colour given
    // at the start.
    for (const auto& label : strip->lbls()) EXPECT_EQ(label->textColor(), platform::Color::rgb(1, 2, 3));

    strip->updateTitles({"x", "y"});
    EXPECT_EQ(strip->lbls()[0]->text(), "a") << "a list of another length changes nothing";
    strip->updateTitles({"x", "y", "z"});
    EXPECT_EQ(strip->lbls()[2]->text(), "z");

    // Without titles there is no width to divide; the strip stays bare and has no recognizer to
    // take a tap.
    auto empty = DownloadTabView::initWithFrame({0, 0, 300, 40}, {}, std::nullopt, std::nullopt, platform::Image(),
                                                platform::Image(), platform::Image());
    EXPECT_TRUE(empty->subviews().empty());
    EXPECT_TRUE(empty->gestureRecognizers().empty());
}

TEST_F(DownloadDetailScreenTest, CountsShowOnOpeningAndFollowFinishingAndDeletes) {
    openScreen(20);
    EXPECT_EQ(tabTitles(), (Titles{"全部(0)", "完成(0)", "下载(0)"}));
    EXPECT_FALSE(list()->noDataView()->isHidden());
    EXPECT_EQ(list()->noDataView()->label()->text(), "还没有下载漫画喔~");
    nav->popViewControllerAnimated(false);

    // Chapter 1 is finished with 3 of 3 pages and the other four are unfinished with none, which
    // gives the counts 5, 1 and 4.
    for (int part = 1; part <= 5; ++part) storeChapter(21, part, part, part == 1 ? 6 : 3, part == 1 ? 3 : 0, 3);
    openScreen(21);
    EXPECT_EQ(screen->navTitle(), "海贼王");
    EXPECT_EQ(tabTitles(), (Titles{"全部(5)", "完成(1)", "下载(4)"}));

    // A chapter finishing while the screen shows.
    ASSERT_TRUE(DB::instance().executeUpdate("update part_download_table set status=6 where part_id=2", {}));
    // The id joins comic and chapter with an underscore. The table was changed first, so it
    // already agrees with the event when the screen handles it.
    postEvent(DEradazCommon::kNotifyPartSuccess, DEradazCommon::kUserInfoKeyPartFullID, "21_2");
    pump();
    EXPECT_EQ(tabTitles(), (Titles{"全部(5)", "完成(2)", "下载(3)"}));

    // Three chapters deleted at once.
    screen->rightButtonTapped();
    // Rows 2 to 4 are chapters 3 to 5, the unfinished ones. Chapters 1 and 2 remain, both finished
    // by now, hence 2, 2 and 0.
    for (int row = 2; row < 5; ++row) tapRow(row);
    tapView(barButton("删除"));
    EXPECT_EQ(rows().size(), 5u) << "the rows stay until their removal is stored";
    EXPECT_FALSE(screen->editBtn->isSelected());
    ASSERT_TRUE(runUntil([&] { pump(); return tabTitles()[0] == "全部(2)"; }));
    EXPECT_EQ(rows().size(), 2u);
    EXPECT_EQ(tabTitles(), (Titles{"全部(2)", "完成(2)", "下载(0)"}));
    // A status of -1 means that the chapter has no row left.
    EXPECT_EQ(partStatus(21, 5), -1);

    // After the delete, a pause with nothing selected only alerts.
    screen->rightButtonTapped();
    // The three rows chosen for the delete must not linger in the selection, or this pause would
    // find chapters to act on.
    tapView(barButton("暂停"));
    ASSERT_TRUE(ui::AlertView::topAlert());
    EXPECT_EQ(ui::AlertView::topAlert()->message(), "请选择需要暂停下载的漫画");
}

// Chapters whose rows can't be deleted (the database takes no write, as on a full disk) stay
// listed with their pages and the tabs' numbers, and the screen says the deletion failed.
TEST_F(DownloadDetailScreenTest, ChaptersWhoseRemovalCannotBeStoredStayWithTheirPagesAndTheScreenSaysSo) {
    for (int part = 1; part <= 3; ++part) storeChapter(22, part, part, 6, 3, 3);
    const auto pages = DEradazFileHelper::getInstance().vComicsRootDirPath() / "22" / "3";
    std::filesystem::create_directories(pages);
    // One page file for chapter 3 shows whether files are removed although their rows could not
    // be.
    std::ofstream(pages / "0") << "page";
    openScreen(22);
    ASSERT_EQ(tabTitles(), (Titles{"全部(3)", "完成(3)", "下载(0)"}));

    // SQLite then refuses writes on this connection but still answers reads, so the screen can go
    // on listing its chapters.
    ASSERT_TRUE(DB::instance().executeUpdate("pragma query_only=1"));
    screen->rightButtonTapped();
    for (int row = 1; row < 3; ++row) tapRow(row);
    tapView(barButton("删除"));
    ASSERT_TRUE(runUntil([&] {
        pump();
        return showsText(screen->view(), DownloadDataProvider::kRemovalFailedMessage);
    }));
    // Writing is allowed again before the checks, and the pump gives work still waiting a chance
    // to run, so a delete that was merely put off would show up as missing rows.
    ASSERT_TRUE(DB::instance().executeUpdate("pragma query_only=0"));
    pump();
    EXPECT_EQ(rows().size(), 3u);
    EXPECT_EQ(tabTitles(), (Titles{"全部(3)", "完成(3)", "下载(0)"}));
    for (int part = 1; part <= 3; ++part) EXPECT_EQ(partStatus(22, part), 6) << part;
    EXPECT_TRUE(std::filesystem::exists(pages / "0"));
    EXPECT_FALSE(screen->editBtn->isSelected());
    advance(1.5);  // the message goes

    // With room again, the same deletion goes through.
    screen->rightButtonTapped();
    // Row 2 is chapter 3, the one with a page on disk; its whole directory must go along with its
    // row.
    tapRow(2);
    tapView(barButton("删除"));
    ASSERT_TRUE(runUntil([&] { pump(); return tabTitles()[0] == "全部(2)"; }));
    EXPECT_EQ(rows().size(), 2u);
    EXPECT_EQ(partStatus(22, 3), -1);
    EXPECT_FALSE(std::filesystem::exists(pages));
}

TEST_F(DownloadDetailScreenTest, ATabTapMovesTheMarkAndLoadsItsType) {
    // The three chapters have statuses 6, 3 and 0. The last has no pages known yet and still
    // belongs under 下载, next to the one in progress.
    storeChapter(22, 1, 1, 6, 3, 3);
    storeChapter(22, 2, 2, 3, 1, 3);
    storeChapter(22, 3, 3, 0, 0, 0);
    openScreen(22);
    auto strip = screen->menuTabView;
    const double item = strip->itemWidth();
    // The strip gets 231 of the 320 points, so each tab is 77 wide.
    EXPECT_DOUBLE_EQ(item, (320 - 14 - 70 - 5) / 3.0);
    struct Case {
        int tab;
        std::vector<long long> parts;
    };
    // Tab 0 comes last, so that its tap is a real change from tab 2 and the full list has to be
    // loaded again.
    for (const Case& c : std::vector<Case>{{1, {1}}, {2, {2, 3}}, {0, {1, 2, 3}}}) {
        // Taps the middle of the tab: for tab 2 that is 154 + 38.5 = 192.5. The y of 84 lies above
        // the list, which starts at 104.
        window->tap({item * c.tab + item / 2, 64 + 20});
        advance(DownloadTabView::kIndicatorDuration);
        pump();
        EXPECT_DOUBLE_EQ(strip->bottomIndicateView()->center().x, item / 2 + item * c.tab) << c.tab;
        EXPECT_EQ(list()->detailType(), c.tab);
        std::vector<long long> parts;
        for (const auto& row : list()->downloadDataArr()) parts.push_back(row->partID);
        EXPECT_EQ(parts, c.parts) << c.tab;
        for (const auto& label : strip->lbls()) EXPECT_EQ(label->textColor(), strip->lbls()[0]->textColor());
    }
}

TEST_F(DownloadDetailScreenTest, EditModeSlidesTheBarUpAndShortensTheList) {
    storeChapter(23, 1, 1, 3, 1, 3);
    openScreen(23);
    EXPECT_EQ(screen->editBtn->titleForState(ui::ControlStates::Normal), "编辑");
    EXPECT_EQ(screen->editBtn->titleForState(ui::ControlStates::Selected), "完成");
    // The list ends at 104 + 464 = 568, the bottom of the screen, so a bar at 568 is just out of
    // sight.
    EXPECT_DOUBLE_EQ(screen->operationView->y(), 568);
    EXPECT_EQ(list()->view()->frame(), (ui::Rect{0, 104, 320, 464}));

    tapView(screen->editBtn);
    advance(VDownloadDetailViewController::kEditAnimationSeconds);
    EXPECT_TRUE(screen->editBtn->isSelected());
    EXPECT_TRUE(list()->isEditingStatus());
    EXPECT_TRUE(list()->tableView()->isEditing());
    // The bar rises by 54 and the list loses the same height: 104 + 410 = 514 is where the bar now
    // begins, so the last rows are not covered.
    EXPECT_DOUBLE_EQ(screen->operationView->y(), 568 - 54);
    EXPECT_EQ(list()->view()->frame(), (ui::Rect{0, 104, 320, 410}));
    EXPECT_FALSE(cellAt(0)->selectV->isHidden());

    // The same button leaves edit mode, and each change made on entering has to be undone.
    tapView(screen->editBtn);
    advance(VDownloadDetailViewController::kEditAnimationSeconds);
    EXPECT_FALSE(list()->isEditingStatus());
    EXPECT_DOUBLE_EQ(screen->operationView->y(), 568);
    EXPECT_EQ(list()->view()->frame(), (ui::Rect{0, 104, 320, 464}));
    EXPECT_TRUE(cellAt(0)->selectV->isHidden());
}

TEST_F(DownloadDetailScreenTest, TheSpaceOverlayHidesTwoSecondsAfterTheFirstOfTwoTaps) {
    openScreen(24);
    ASSERT_TRUE(screen->remainSpaceView->isHidden());
    tapView(screen->spaceBtn);
    EXPECT_FALSE(screen->remainSpaceView->isHidden());
    EXPECT_EQ(screen->downloadedSpaceLabl->text(), "已下载0B");
    // Free space differs between machines, so only the prefix and the presence of something after
    // it are checked.
    EXPECT_EQ(screen->freeSpaceLabel->text().rfind("剩余", 0), 0u);
    EXPECT_GT(screen->freeSpaceLabel->text().size(), std::string("剩余").size());
    EXPECT_EQ(screen->view()->subviews().back(), screen->remainSpaceView) << "in front";
    // By the advances here the second tap comes at 1.0, the overlay still shows at 1.9 and is gone
    // at 2.1. If the second tap started the two seconds anew, it would stay until 3.0.
    advance(1.0);
    tapView(screen->spaceBtn);
    advance(0.9);
    EXPECT_FALSE(screen->remainSpaceView->isHidden());
    advance(0.2);
    EXPECT_TRUE(screen->remainSpaceView->isHidden()) << "2 s after the first tap";
}

}  // namespace
}  // namespace screenstest
