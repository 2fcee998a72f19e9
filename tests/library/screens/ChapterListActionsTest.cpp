// The chapter list's own actions: loading and placeholders, the operation button per status with
// the network rules, edit mode with selection and the bulk actions, and swipe delete.
#include <gtest/gtest.h>

#include "core/util/ProgressHUD.h"
#include "tests/library/screens/ScreensFixture.h"

namespace screenstest {
namespace {

// Drives the chapter list as a user would: a test stores chapters, opens the screen for their
// book, taps, and then compares three views of the result, namely the list's records, the cells
// and the stored status. A row may change at once while the manager's work ends later, so stored
// results are often awaited with runUntil and pump. Bulk actions also need the clock moved by
// kBulkDelaySeconds. Tests that start chapters call holdPages first, which keeps them in status 3
// long enough to be checked.
class ChapterListActionsTest : public ScreensFixture {
protected:
    // Page lists of three held pages, so that a chapter that starts stays in its page phase.
    void holdPages() {
        closeGate();
        // The list is built from the ids in the request, so several chapters can be started in one
        // test and each gets its own three pages.
        listReply = [this](long long book, long long part) { return sealedReply(listOf(book, part, 3, true)); };
    }
    // The id is compared as text. A body that is not an object is skipped before value() is
    // called, which would throw on it, and a body without a partid reads as "" and matches no
    // chapter.
    int listRequestsFor(long long part) {
        int count = 0;
        for (const auto& request : seenLists())
            if (request.body.is_object() && request.body.value("partid", "") == std::to_string(part)) ++count;
        return count;
    }
    // Joins both labels, so the text is found in whichever one holds it. "(none)" makes a missing
    // HUD readable in a failed comparison.
    std::string hudText(const std::shared_ptr<ui::View>& view) const {
        auto hud = ProgressHUD::HUDForView(*view);
        return hud ? hud->detailsLabelText() + hud->labelText() : "(none)";
    }
};

TEST_F(ChapterListActionsTest, RowsFollowChapterNumbersAndShowClampedCounts) {
    // The arguments are book, chapter id, sort number, status, finished pages and page count. The
    // sort number differs from the id on purpose here: 9, 2 and 5 for chapters 40, 41 and 42.
    storeChapter(12, 40, 9, 3, 2, 8);
    storeChapter(12, 41, 2, 0, 0, 0);   // page list not known yet
    storeChapter(12, 42, 5, 6, 25, 20);  // more page endings than pages
    openScreen(12);
    // Each row reads id:status:finished/total. Sorting by 2, 5, 9 gives 41, 42, 40, and the 25
    // finished pages of chapter 42 are cut to its total of 20.
    EXPECT_EQ(rows(), (std::vector<std::string>{"41:0:0/0", "42:6:20/20", "40:3:2/8"}));
    struct Expect {
        std::string name, info, image;
        double progress;
    };
    // Progress is finished over total, 2/8 = 0.25 for chapter 40. A total of 0 must give 0.0 and
    // not the result of a division by zero.
    const std::vector<Expect> expected = {
        {"第41话", "0/0", "shelf_pause", 0.0}, {"第42话", "20/20", "shelf_start", 1.0}, {"第40话", "2/8", "shelf_pause", 0.25}};
    for (int row = 0; row < 3; ++row) {
        auto cell = cellAt(row);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->lblPartNumber->text(), expected[row].name);
        EXPECT_EQ(cell->lblDownloadDetailInfo->text(), expected[row].info);
        EXPECT_EQ(buttonImage(row), expected[row].image);
        EXPECT_DOUBLE_EQ(cell->progressShow->progress(), expected[row].progress) << row;
    }
    EXPECT_TRUE(list()->noDataView()->isHidden());
}

TEST_F(ChapterListActionsTest, AnEmptyListShowsThePlaceholderOfItsType) {
    struct Case {
        int type;
        std::string text;
    };
    const std::vector<Case> cases = {
        {0, "还没有下载漫画喔~"}, {1, "还没有完成的漫画喔~"}, {2, "没有下载中的漫画喔~"}};
    storeChapter(12, 1, 1, 3, 0, 4);  // unfinished: the finished list is empty
    storeChapter(13, 1, 1, 6, 4, 4);  // another book
    openScreen(12);
    for (const Case& c : cases) {
        showType(c.type);
        // Only type 1 is empty: chapter 1 of book 12 has status 3, and the finished chapter of
        // book 13 must not fill the list.
        const bool empty = c.type == 1;
        EXPECT_EQ(list()->noDataView()->isHidden(), !empty) << c.type;
        // The text follows the type even while the placeholder is hidden.
        EXPECT_EQ(list()->noDataView()->label()->text(), c.text) << c.type;
        EXPECT_EQ(list()->downloadDataArr().size(), empty ? 0u : 1u) << c.type;
    }
    // A type the list does not know keeps the previous key and shows no text.
    list()->setDetailType(7);
    // Type 2 was the last one shown by the loop, so its key is the one that stays.
    EXPECT_EQ(list()->detailTypeKey(), VDownloadTableViewController::kKeyDownloading);
    EXPECT_EQ(VDownloadTableViewController::noDataText(7), "");
}

TEST_F(ChapterListActionsTest, ALoadWithTheSameChaptersRefreshesCellsWithoutReloadingTheTable) {
    storeChapter(12, 1, 1, 3, 1, 4);
    storeChapter(12, 2, 2, 3, 0, 4);
    openScreen(12);
    auto table = list()->tableView();
    // A reload clears the table's selection: it shows whether the table was reloaded.
    table->selectRowAtIndexPath({0, 1}, false, ui::TableView::ScrollPosition::None);
    // Written straight to the table, so the list can learn of the new count only by loading again.
    ASSERT_TRUE(DB::instance().executeUpdate("update part_download_table set finish_page=3 where part_id=1", {}));
    list()->requestNewPage();
    pump();
    EXPECT_EQ(cellAt(0)->lblDownloadDetailInfo->text(), "3/4");
    // The count moved from 1/4 to 3/4 while the selection survived, so the cell was refreshed in
    // place.
    EXPECT_EQ(table->indexPathsForSelectedRows().size(), 1u) << "same chapters: no reload";

    storeChapter(12, 3, 3, 0, 0, 0);
    list()->requestNewPage();
    pump();
    EXPECT_EQ(rows().size(), 3u);
    EXPECT_TRUE(table->indexPathsForSelectedRows().empty()) << "a new chapter reloads the table";
}

TEST_F(ChapterListActionsTest, TheOperationButtonActsOnItsChapterByStatus) {
    struct Case {
        int status;
        // What the row shows right after the tap, which can differ from what is stored later:
        // status 1 shows 0 at first and is stored as 3 once its page list has been asked for.
        int rowAfter;
        std::string imageAfter;
        int storedAfter;  // once the manager's work is done
        int listRequests;
    };
    // Statuses 0 and 3 are paused, to 1 and 4, without a list request. The other four are started
    // and send one request each.
    const std::vector<Case> cases = {
        {0, 1, "shelf_pending", 1, 0}, {1, 0, "shelf_pause", 3, 1}, {2, 0, "shelf_pause", 3, 1},
        {3, 4, "shelf_pending", 4, 0}, {4, 3, "shelf_pause", 3, 1}, {5, 3, "shelf_pause", 3, 1},
    };
    holdPages();
    // The status is also the sort number, so row i holds status i, and the chapter id is 10 more:
    // status 4 is chapter 14.
    for (const Case& c : cases) storeChapter(12, 10 + c.status, c.status, c.status, 0, c.status == 0 ? 0 : 3);
    openScreen(12);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const int row = static_cast<int>(i);
        tapOperationButton(row);
        EXPECT_EQ(list()->downloadDataArr()[i]->status, c.rowAfter) << c.status;
        EXPECT_EQ(buttonImage(row), c.imageAfter) << c.status;
        const long long part = 10 + c.status;
        // The tap's effect on the tables comes later than its effect on the row, so both the
        // stored status and the request count are awaited.
        EXPECT_TRUE(runUntil([&] {
            pump();
            return partStatus(12, part) == c.storedAfter && listRequestsFor(part) == c.listRequests;
        })) << "status " << c.status << ": stored " << partStatus(12, part) << ", lists " << listRequestsFor(part);
    }
    EXPECT_FALSE(ui::AlertView::topAlert()) << "on Wi-Fi nothing asks";
}

// An operation whose rows the database refuses (it takes no writes, as on a full disk) leaves the
// chapter as it is stored, and its row shows so; once writes are taken again the same tap starts it.
TEST_F(ChapterListActionsTest, AnOperationTheTablesRefuseLeavesTheRowAsStored) {
    holdPages();
    storeChapter(12, 1, 1, 1, 0, 3);  // paused before its page list
    storeChapter(12, 2, 2, 2, 0, 3);  // its page list failed
    openScreen(12);
    // With query_only set, SQLite refuses writes on this connection but still answers reads, so
    // the list can go on reading its rows.
    ASSERT_TRUE(DB::instance().executeUpdate("pragma query_only=1"));
    for (int row = 0; row < 2; ++row) tapOperationButton(row);
    ASSERT_TRUE(DB::instance().executeUpdate("pragma query_only=0"));
    EXPECT_TRUE(toastSays(window, DEradazManager::kStartFailedMessage));
    for (int row = 0; row < 2; ++row) {
        // Chapter 1 has status 1 and chapter 2 has status 2, so row + 1 is both the expected
        // status and, below, the chapter id.
        EXPECT_EQ(list()->downloadDataArr()[static_cast<std::size_t>(row)]->status, row + 1) << row;
        EXPECT_EQ(buttonImage(row), "shelf_pending") << row;
        EXPECT_EQ(partStatus(12, row + 1), row + 1) << row;
    }

    tapOperationButton(0);
    EXPECT_EQ(list()->downloadDataArr()[0]->status, 0);
    EXPECT_EQ(buttonImage(0), "shelf_pause");
    EXPECT_TRUE(runUntil([&] { pump(); return partStatus(12, 1) == 3; }));
}

// 暂停 on a downloading chapter whose paused state the tables can't keep (they take no writes, as on
// a full disk), from the row's button or marked in edit mode: the screen says so, and the row keeps
// showing the chapter downloading, as it is stored.
TEST_F(ChapterListActionsTest, APauseTheTablesRefuseSaysSoAndLeavesTheChapterDownloading) {
    for (const bool bulk : {false, true}) {
        SCOPED_TRACE(bulk ? "编辑 → 暂停" : "the row's button");
        // A book of its own for each pass, so the second does not start from rows the first has
        // used.
        const long long book = bulk ? 22 : 21;
        storeChapter(book, 1, 1, 3, 1, 3);
        openScreen(book);
        ASSERT_TRUE(DB::instance().executeUpdate("pragma query_only=1"));
        if (bulk) {
            screen->rightButtonTapped();
            tapRow(0);
            tapView(barButton("暂停"));
            // The bulk action does its work only after this delay, so the clock must pass it while
            // writes are still refused.
            advance(VDownloadTableViewController::kBulkDelaySeconds);
        } else {
            tapOperationButton(0);
        }
        // Lets queued main loop work run before the tables take writes again; later, the pause
        // could be stored after all.
        pump();
        ASSERT_TRUE(DB::instance().executeUpdate("pragma query_only=0"));
        EXPECT_TRUE(toastSays(window, DEradazManager::kPauseFailedMessage));
        EXPECT_EQ(list()->downloadDataArr()[0]->status, 3);
        EXPECT_EQ(buttonImage(0), "shelf_pause");
        EXPECT_EQ(partStatus(book, 1), 3);
        // Takes this pass's screen off before the next one is opened.
        nav->popViewControllerAnimated(false);
    }
}

TEST_F(ChapterListActionsTest, WithoutNetworkAnUnfinishedChapterShowsTheMessageAndStaysAsItIs) {
    storeChapter(12, 1, 1, 3, 1, 3);
    storeChapter(12, 2, 2, 4, 1, 3);
    openScreen(12);
    // Type 0 means no network here. It is set after the screen has opened, so the rule is applied
    // at the tap.
    platform::StatusBar::setNetworkType(0);
    for (int row = 0; row < 2; ++row) {
        tapOperationButton(row);
        EXPECT_EQ(hudText(cellAt(row)), VDownloadDetailCell::kNoNetworkMessage);
    }
    pump();
    // Neither direction goes through: chapter 1 is not paused and chapter 2 is not resumed.
    EXPECT_EQ(rows(), (std::vector<std::string>{"1:3:1/3", "2:4:1/3"}));
    EXPECT_EQ(partStatus(12, 1), 3);
    EXPECT_EQ(partStatus(12, 2), 4);
    advance(VDownloadDetailCell::kNoNetworkMessageSeconds + 0.5);
    EXPECT_FALSE(ProgressHUD::HUDForView(*cellAt(0))) << "the message goes after 2 s";
}

TEST_F(ChapterListActionsTest, OnMobileDataStartingAChapterAsksFirst) {
    holdPages();
    storeChapter(12, 1, 1, 4, 1, 3);
    storeChapter(12, 2, 2, 3, 1, 3);
    openScreen(12);
    // Type 3 is treated as mobile data.
    platform::StatusBar::setNetworkType(3);
    tapOperationButton(0);
    auto alert = ui::AlertView::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Pellivar");
    EXPECT_EQ(alert->message(), VDownloadDetailCell::kMobileDataMessage);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "取消");
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "确定");
    alert->tapButtonAtIndex(0);
    pump();
    EXPECT_EQ(rows()[0], "1:4:1/3") << "cancelled";
    EXPECT_EQ(partStatus(12, 1), 4);

    // Cancelling is not remembered as an answer, so the same tap must ask again.
    tapOperationButton(0);
    ASSERT_TRUE(ui::AlertView::topAlert());
    ui::AlertView::topAlert()->tapButtonAtIndex(1);
    EXPECT_EQ(rows()[0], "1:3:1/3");
    EXPECT_EQ(buttonImage(0), "shelf_pause");
    EXPECT_TRUE(runUntil([&] {
        pump();
        // Exactly one request also shows that the cancelled tap sent none.
        return listRequestsFor(1) == 1;
    })) << "resumed: a chapter without pending pages asks for its page list again";

    // Pausing on mobile data does not ask.
    tapOperationButton(1);
    EXPECT_FALSE(ui::AlertView::topAlert());
    EXPECT_EQ(rows()[1], "2:4:1/3");
}

TEST_F(ChapterListActionsTest, BulkPauseAndStartSkipFinishedChaptersAndClearTheSelection) {
    struct Case {
        const char* button;
        std::vector<int> statuses;
        std::vector<int> after;
        const char* hud;
    };
    // The bulk buttons set other statuses than a row's own button: 暂停 takes a queued 0 to 4, where
    // the row button gives 1, and 开始 takes a paused 4 to 0, where the row button gives 3. Status 6
    // stays in both.
    const std::vector<Case> cases = {
        {"暂停", {0, 3, 6}, {4, 4, 6}, "暂停中..."},
        {"开始", {4, 1, 6}, {0, 0, 6}, "恢复中..."},
    };
    holdPages();
    int book = 12;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ++book;
        for (int i = 0; i < 3; ++i) storeChapter(book, i + 1, i + 1, c.statuses[i], c.statuses[i] == 6 ? 3 : 0, 3);
        openScreen(static_cast<int>(book));
        screen->rightButtonTapped();
        for (int row = 0; row < 3; ++row) tapRow(row);
        ASSERT_EQ(list()->selectArr().size(), 3u);
        for (int row = 0; row < 3; ++row) EXPECT_TRUE(cellAt(row)->isChecked());

        tapView(barButton(c.button));
        // The HUD is up before the delay has passed; the statuses are checked only after it.
        EXPECT_EQ(hudText(window), c.hud);
        EXPECT_FALSE(screen->editBtn->isSelected()) << "the bar's action leaves edit mode";
        advance(VDownloadTableViewController::kBulkDelaySeconds);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(list()->downloadDataArr()[i]->status, c.after[i]) << i;
            EXPECT_FALSE(list()->downloadDataArr()[i]->isSelected()) << i;
        }
        EXPECT_TRUE(list()->selectArr().empty());
        EXPECT_FALSE(list()->tableView()->isEditing());
        pump();
        EXPECT_EQ(partStatus(book, 3), 6) << "the finished chapter is left alone";
        nav->popViewControllerAnimated(false);
    }
}

TEST_F(ChapterListActionsTest, BulkActionsWithoutSelectionOnlyAlert) {
    struct Case {
        const char* button;
        const char* alert;
    };
    const std::vector<Case> cases = {
        {"暂停", "请选择需要暂停下载的漫画"}, {"开始", "请选择需要开始下载的漫画"}, {"删除", "请选择需要删除的漫画"}};
    storeChapter(12, 1, 1, 3, 1, 3);
    openScreen(12);
    for (const Case& c : cases) {
        // Edit mode is entered anew on each round, because the bar's action leaves it even when
        // nothing was selected.
        screen->rightButtonTapped();
        ASSERT_TRUE(screen->editBtn->isSelected());
        tapView(barButton(c.button));
        auto alert = ui::AlertView::topAlert();
        ASSERT_TRUE(alert) << c.button;
        EXPECT_EQ(alert->title(), "Pellivar");
        EXPECT_EQ(alert->message(), c.alert);
        EXPECT_EQ(alert->buttonTitleAtIndex(0), "关闭");
        alert->tapButtonAtIndex(0);
        EXPECT_FALSE(screen->editBtn->isSelected()) << c.button << " still leaves edit mode";
    }
    // Bulk actions work after a delay, so time is moved on before checking that the chapter is
    // unchanged.
    advance(0.5);
    pump();
    EXPECT_EQ(rows(), std::vector<std::string>{"1:3:1/3"});
    EXPECT_EQ(partStatus(12, 1), 3);
}

TEST_F(ChapterListActionsTest, SelectAllMarksEveryRowAndTheButtonUndoesIt) {
    storeChapter(12, 1, 1, 3, 1, 3);
    storeChapter(12, 2, 2, 6, 3, 3);
    openScreen(12);
    screen->rightButtonTapped();
    tapView(screen->allDeleteBtn);
    EXPECT_EQ(screen->allDeleteBtn->titleForState(ui::ControlStates::Normal), "取消");
    EXPECT_EQ(list()->selectArr().size(), 2u);
    EXPECT_TRUE(cellAt(0)->isChecked() && cellAt(1)->isChecked());
    // A row tap takes one row out; select all again starts from nothing.
    tapRow(0);
    EXPECT_FALSE(cellAt(0)->isChecked());
    EXPECT_EQ(list()->selectArr().size(), 1u);
    // The button still stands at 取消 although one row was taken out, so this tap clears the
    // remaining one and does not select the missing one.
    tapView(screen->allDeleteBtn);
    EXPECT_EQ(screen->allDeleteBtn->titleForState(ui::ControlStates::Normal), "全选");
    EXPECT_TRUE(list()->selectArr().empty());
    EXPECT_FALSE(cellAt(0)->isChecked() || cellAt(1)->isChecked());
    // Outside edit mode a row tap marks nothing and the circles hide.
    screen->rightButtonTapped();
    EXPECT_TRUE(cellAt(0)->selectV->isHidden());
    tapRow(0);
    EXPECT_TRUE(list()->selectArr().empty());
}

TEST_F(ChapterListActionsTest, SwipeDeleteAsksAndTheLastRowLeavesThePlaceholderOfTheType) {
    storeChapter(12, 1, 1, 6, 3, 3);
    storeChapter(12, 2, 2, 3, 1, 3);
    openScreen(12);
    auto host = std::make_shared<RecordingHost>();
    list()->setDelegate(host);
    // Only chapter 1 has status 6, so deleting it empties this list while chapter 2 is still
    // stored.
    showType(VDownloadTableViewController::kTypeFinished);
    auto table = list()->tableView();
    ASSERT_EQ(table->swipeToDeleteRowAtIndexPath({0, 0}), std::optional<std::string>("删除"));
    table->tapDeleteConfirmationButton();
    auto alert = ui::AlertView::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "您确认删除您所下载的漫画章节吗？");
    EXPECT_EQ(alert->tag(), VDownloadTableViewController::kDeleteAlertTag);
    alert->tapButtonAtIndex(0);
    EXPECT_EQ(rows().size(), 1u) << "取消 keeps the row";

    // The row must be swiped again, as the first confirmation ended with the cancelled alert.
    table->swipeToDeleteRowAtIndexPath({0, 0});
    table->tapDeleteConfirmationButton();
    ui::AlertView::topAlert()->tapButtonAtIndex(1);
    // The row goes once its removal is stored (the rows read again), and the host is told.
    ASSERT_TRUE(runUntil([&] {
        pump();
        return rows().empty() && host->deletes > 0;
    })) << "the row goes once its removal is stored";
    EXPECT_FALSE(list()->noDataView()->isHidden());
    EXPECT_EQ(list()->noDataView()->label()->text(), "还没有完成的漫画喔~");
    EXPECT_EQ(host->deletes, 1) << "told once, when removed";
    // partStatus gives -1 for a chapter that is no longer stored.
    EXPECT_EQ(partStatus(12, 1), -1);
    EXPECT_EQ(partStatus(12, 2), 3);

    // In edit mode no row offers the swipe.
    screen->rightButtonTapped();
    // All chapters are shown so that a row exists at index 0; on the empty finished list a refused
    // swipe would prove nothing.
    showType(VDownloadTableViewController::kTypeAll);
    EXPECT_FALSE(table->swipeToDeleteRowAtIndexPath({0, 0}).has_value());
}

TEST_F(ChapterListActionsTest, AChapterDeletedWhileSelectedIsSkippedByALaterBulkStart) {
    holdPages();
    storeChapter(12, 1, 1, 4, 1, 3);
    storeChapter(12, 2, 2, 4, 1, 3);
    openScreen(12);
    screen->rightButtonTapped();
    tapRow(0);
    tapRow(1);
    // Leaving edit mode is needed for the swipe below, which is not offered while editing.
    screen->rightButtonTapped();  // the selection stays
    ASSERT_EQ(list()->selectArr().size(), 2u);
    // Kept in hand so that its status can still be read after the row has left the list. The
    // removal sets it to 6, the status that bulk actions skip.
    auto deleted = list()->selectArr()[0];
    list()->tableView()->swipeToDeleteRowAtIndexPath({0, 0});
    list()->tableView()->tapDeleteConfirmationButton();
    ui::AlertView::topAlert()->tapButtonAtIndex(1);
    // Once the removal is stored the screen takes the row off its list and marks the chosen chapter
    // deleted; the two come on the main loop one after the other.
    ASSERT_TRUE(runUntil([&] { pump(); return rows().size() == 1 && deleted->status == 6; }))
        << "rows " << rows().size() << ", the deleted chapter's mark " << deleted->status;
    EXPECT_EQ(partStatus(12, 1), -1);

    // Edit mode is entered again only to reach the bar. No row is tapped, so 开始 works on the
    // selection kept from before.
    screen->rightButtonTapped();
    tapView(barButton("开始"));
    advance(VDownloadTableViewController::kBulkDelaySeconds);
    // The request for chapter 2 shows that the bulk start has run; only then does the absence of
    // one for chapter 1 mean anything.
    EXPECT_TRUE(runUntil([&] { pump(); return listRequestsFor(2) == 1; }));
    pump();
    EXPECT_EQ(partStatus(12, 1), -1) << "not queued again";
    EXPECT_EQ(listRequestsFor(1), 0);
}

}  // namespace
}  // namespace screenstest
