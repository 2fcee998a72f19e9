// The download list: the state button per row, the refresh that redraws rows in place, edit mode
// with its marks and bulk actions, swipe delete, and deletion through the provider against the
// download manager.
#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "core/store/DBOperator_book_info.h"
#include "core/store/DEradazFileHelper.h"
#include "library/download/DownloadDataProvider.h"
#include "library/screens/VDownloadCell.h"
#include "library/screens/VDownloadDetailViewController.h"
#include "library/screens/VDownloadViewController.h"
#include "platform/runtime/SerialQueue.h"
#include "reader/state/ReaderDownloadManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/TableView.h"
#include "tests/library/screens/ScreenHostFixture.h"

namespace screenstest {
namespace {

namespace ui = platform::ui;

// Counts the table's reloads: a reload asks for the row count again.
class CountingList : public VDownloadViewController {
public:
    int rowCountAsked = 0;
    int tableViewNumberOfRowsInSection(ui::TableView& table, int section) override {
        ++rowCountAsked;
        return VDownloadViewController::tableViewNumberOfRowsInSection(table, section);
    }
};

class VDownloadViewControllerTest : public ScreenHostFixture {
protected:
    // A comic of the list: a book record, `all` chapter rows of which `finished` are at 6 and the
    // rest at `status`, and the stored run state (0: none).
    static void seedBook(long long book, int all, int finished, int runState = 0, int status = 0) {
        nameBook(book, "漫画" + std::to_string(book));
        std::vector<long long> parts;
        for (int i = 1; i <= all; ++i) parts.push_back(book * 100 + i);
        seedRows(book, parts, status);
        for (int i = 1; i <= finished; ++i) {
            ASSERT_TRUE(DBOperator_part_download_table::updatePartStatusByBookID(book, book * 100 + i, 6));
        }
        if (runState != 0) {
            ASSERT_TRUE(DBOperator_book_info::tryUpdateBookStatusForDownloaded(book, runState));
        }
    }
    static long long storedRunState(long long book) {
        return queryInt("select download_state from book_download_table where book_id=?", {book});
    }
    static long long bookRows(long long book) {
        return queryInt("select count(*) from book_download_table where book_id=?", {book});
    }
    static long long chapterRows(long long book) {
        return queryInt("select count(*) from part_download_table where book_id=?", {book});
    }

    std::shared_ptr<CountingList> openList() {
        auto list = std::make_shared<CountingList>();
        list->jumpBlock = [this](std::shared_ptr<ui::ViewController> screen) { jumped.push_back(screen); };
        list->operationFinishBlock = [this] { ++finished; };
        // The shelf places the list below its own bars; here nothing covers it.
        nav->setNavigationBarHidden(true);
        host(list);
        return list;
    }
    std::vector<long long> rowIds(const VDownloadViewController& list) const {
        std::vector<long long> ids;
        for (const auto& row : list.downloadDataArr()) ids.push_back(row->bookID);
        return ids;
    }
    void tapRow(const VDownloadViewController& list, int row) {
        auto table = list.tableView();
        window->layoutIfNeeded();
        auto cell = table->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
        ASSERT_TRUE(cell);
        const auto box = cell->convertRectToView(cell->bounds(), nullptr);
        window->tap({box.origin.x + 40, box.origin.y + box.size.height / 2});
        advance(0.05);
    }
    void press(const std::shared_ptr<ui::Button>& button) {
        ASSERT_TRUE(button);
        window->layoutIfNeeded();
        const auto box = button->convertRectToView(button->bounds(), nullptr);
        window->tap({box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2});
        advance(0.05);
    }
    // Runs the off-main steps, the provider's removals and what they post back.
    void settleWork() {
        for (int i = 0; i < 3; ++i) {
            platform::GlobalQueue::drain();
            DownloadDataProvider::instance().drain();
            DEradazSerialQueue::shared().drain();
            platform::MainLoop::instance().runPending();
            advance(0.05);
        }
    }

    std::vector<std::shared_ptr<ui::ViewController>> jumped;
    int finished = 0;
};

TEST_F(VDownloadViewControllerTest, StateButtonFollowsFinishedCountsAndRunState) {
    const struct {
        int all, finished, runState;
        const char* image;
        const char* text;
        bool tappable;
        double progress;
    } cases[] = {
        {2, 2, 3, "download_goto_read", "已完成", false, 1.0},
        {4, 1, 3, "shelf_pause", "下载中", true, 0.25},
        {4, 1, 4, "shelf_start", "已暂停", true, 0.25},
        {4, 1, 0, "shelf_pause", "下载中", true, 0.25},
        {3, 0, 3, "shelf_pause", "下载中", true, 0.0},
        {3, 0, 4, "shelf_start", "已暂停", true, 0.0},
        {0, 0, 0, "shelf_pending", "等待中", false, 0.0},  // a comic row without chapters
        {0, 0, 7, "shelf_pending", "等待中", false, 0.0},  // another value counts as not set
    };
    long long book = 300;
    // The chapters say the run state: queued (0) while the comic runs, paused (4) while it is paused.
    for (const auto& c : cases) seedBook(++book, c.all, c.finished, c.runState, c.runState == 4 ? 4 : 0);
    auto list = openList();
    ASSERT_EQ(list->downloadDataArr().size(), std::size(cases));
    book = 300;
    for (const auto& c : cases) {
        SCOPED_TRACE(++book);
        auto cell = list->cellForBook(book);
        if (!cell) {
            list->tableView()->scrollToRowAtIndexPath(
                ui::IndexPath::forRow(static_cast<int>(std::size(cases) - (book - 300)), 0),
                ui::TableView::ScrollPosition::Middle, false);
            window->layoutIfNeeded();
            cell = list->cellForBook(book);
        }
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->statusBtn->imageForState(ui::ControlStates::Normal).name(), c.image);
        EXPECT_EQ(cell->downloadBriefInfo(), c.text);
        EXPECT_EQ(cell->lbldownloadBrief->text(), c.text);
        EXPECT_EQ(cell->statusBtn->isUserInteractionEnabled(), c.tappable);
        EXPECT_DOUBLE_EQ(cell->downloadProgress->progress(), c.progress);
        EXPECT_EQ(cell->finishDownloadBriefInfo(), "已下载数:" + std::to_string(c.finished) + "个");
        EXPECT_EQ(cell->bookName(), "漫画" + std::to_string(book));
    }
}

TEST_F(VDownloadViewControllerTest, StateButtonStoresTheNewStateAndPausesOrResumesTheComic) {
    seedBook(401, 3, 1, 4, 4);  // paused with progress
    seedBook(402, 3, 1, 3, 3);  // running with progress
    auto list = openList();
    auto paused = list->cellForBook(401);
    auto running = list->cellForBook(402);
    ASSERT_TRUE(paused && running);

    press(running->statusBtn);
    settleWork();
    EXPECT_EQ(storedRunState(402), 4);
    for (long long part : {40202, 40203}) EXPECT_EQ(partStatus(402, part), 4);
    EXPECT_EQ(list->cellForBook(402)->downloadBriefInfo(), "已暂停");

    press(paused->statusBtn);
    settleWork();
    EXPECT_EQ(storedRunState(401), 3);
    // Resumed chapters without page rows ask for their page lists again and finish.
    ASSERT_TRUE(waitUntilIdle());
    for (long long part : {40102, 40103}) EXPECT_EQ(partStatus(401, part), 6);
}

// A run state the database refuses to store (it takes no writes, as on a full disk): the screen says
// so, and the row and the comic stay as they were, so that the next tap, once writes are taken again,
// starts the paused comic rather than pausing it.
TEST_F(VDownloadViewControllerTest, AStateThatCannotBeStoredLeavesTheRowAsStoredForTheNextTap) {
    seedBook(411, 3, 1, 4, 4);  // paused with progress
    auto list = openList();
    auto cell = list->cellForBook(411);
    ASSERT_TRUE(cell);
    ASSERT_TRUE(DB::instance().executeUpdate("pragma query_only=1"));
    press(cell->statusBtn);
    settleWork();
    ASSERT_TRUE(DB::instance().executeUpdate("pragma query_only=0"));
    EXPECT_TRUE(toastSays(window, DEradazManager::kStartFailedMessage));
    EXPECT_EQ(storedRunState(411), 4);
    EXPECT_EQ(list->cellForBook(411)->downloadBriefInfo(), "已暂停");

    press(list->cellForBook(411)->statusBtn);
    settleWork();
    EXPECT_EQ(storedRunState(411), 3);
    EXPECT_EQ(list->cellForBook(411)->downloadBriefInfo(), "下载中");
}

// A comic's state is its chapters': whatever moves them while the list shows the comic, its row
// says so at once, and its stored state (which the previous version reads) says the same. The
// chapter's pages failing, its page list failing, a chapter ending failed while its end can't be
// stored (no room: then only the screens show it), the mobile-data alert's pause, and the reader's
// resume of everything as it closes.
TEST_F(VDownloadViewControllerTest, AComicsRowFollowsItsChaptersWhateverMovesThem) {
    struct Case {
        const char* name;
        int chapterAt;  // the comic's one chapter, its three pages listed (0: no page list yet)
        std::function<void(long long book)> move;
        const char* shown;
        int stored;  // the comic's stored state once moved
    };
    auto failingPages = [this](long long book) {
        for (int page = 0; page < 3; ++page)
            setPicture(std::to_string(book) + "_1_" + std::to_string(page),
                       apiserver::ServerReply::text(downloadtest::kHtmlPage));
    };
    auto startAndAwait = [](const std::function<bool()>& ended) {
        DEradazManager::getInstance().startAllUnfinishedTasks();
        ASSERT_TRUE(runUntil(ended, 20));
    };
    const std::vector<Case> cases = {
        {"its pages fail", 3,
         [&](long long book) {
             failingPages(book);
             startAndAwait([book] { return partStatus(book, 1) == 5; });
         },
         "已暂停", 4},
        {"its page list fails", 0,
         [&](long long book) {
             listReply = [](long long, long long) { return sealedReply(Value::array()); };
             startAndAwait([book] { return partStatus(book, 1) == 2; });
         },
         "已暂停", 4},
        {"it ends failed with no room to store that", 3,
         [&](long long book) {
             failingPages(book);
             ASSERT_TRUE(DB::instance().executeUpdate("pragma query_only=1"));
             startAndAwait([this] { return !eventsNamed(DEradazCommon::kNotifyPartFail).empty(); });
             ASSERT_TRUE(DB::instance().executeUpdate("pragma query_only=0"));
         },
         "已暂停", 3},
        {"the mobile-data alert's 暂停下载", 3,
         [&](long long) {
             closeGate();
             DEradazManager::getInstance().startAllUnfinishedTasks();
             auto alert = platform::ui::AlertView::create(
                 DEradazManager::kMobileDataAlertTitle, DEradazManager::kMobileDataAlertMessage,
                 DEradazManager::sharedPointer(), std::string(DEradazManager::kMobileDataAlertContinue),
                 {DEradazManager::kMobileDataAlertPause});
             alert->setTag(DEradazManager::kMobileDataAlertTag);
             alert->show();
             alert->tapButtonAtIndex(alert->firstOtherButtonIndex());
         },
         "已暂停", 4},
        {"the reader's resume of everything as it closes", 4,
         [&](long long) {
             closeGate();
             ReaderDownloadManager::registerInstance(DEradazManager::sharedPointer());
             platform::GlobalQueue::async([] { (void)ReaderDownloadManager::getInstance()->resumeAllDownloadTask(); });
         },
         "下载中", 3},
    };
    long long book = 600;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++book;
        nameBook(book, "漫画" + std::to_string(book));
        ASSERT_TRUE(DBOperator_book_download_table::tryUpdateBookDownload(book));
        if (c.chapterAt == 0) {
            seedRows(book, {1});
        } else {
            listed(book, 1, 3);
            ASSERT_TRUE(DBOperator_part_download_table::updatePartStatusByBookID(book, 1, c.chapterAt));
        }
        ASSERT_TRUE(DBOperator_book_info::tryUpdateBookStatusForDownloaded(book, c.chapterAt == 4 ? 4 : 3));
        auto list = openList();
        ASSERT_TRUE(list->cellForBook(book));
        const char* before = c.chapterAt == 4 ? "已暂停" : "下载中";
        ASSERT_EQ(list->cellForBook(book)->downloadBriefInfo(), before);
        events.clear();

        c.move(book);
        if (HasFatalFailure()) return;
        settleWork();
        EXPECT_EQ(list->cellForBook(book)->downloadBriefInfo(), c.shown);
        EXPECT_EQ(storedRunState(book), c.stored);

        openGate();
        ASSERT_TRUE(waitUntilIdle());
        listReply = nullptr;
        nav->popToRootViewControllerAnimated(false);
        advance(0.5);
        // Done with: out of the next case's way (nothing of it runs now).
        ASSERT_TRUE(DBOperator_part_download_table::deleteDownloadedChapters({{book, 1}}));
    }
}

TEST_F(VDownloadViewControllerTest, AFinishingChapterRedrawsRowsWithoutReloadingTheTable) {
    seedBook(501, 2, 0, 3);
    seedBook(502, 2, 0, 3);
    auto list = openList();
    const int asked = list->rowCountAsked;
    ASSERT_TRUE(DBOperator_part_download_table::updatePartStatusByBookID(501, 50101, 6));
    platform::NotificationCenter::defaultCenter().post(DEradazCommon::kNotifyPartSuccess);
    advance(0.05);
    EXPECT_EQ(list->cellForBook(501)->finishDownloadBriefInfo(), "已下载数:1个");
    EXPECT_DOUBLE_EQ(list->cellForBook(501)->downloadProgress->progress(), 0.5);
    EXPECT_EQ(list->rowCountAsked, asked);

    // A comic that appears reloads the table.
    seedBook(503, 1, 0);
    platform::NotificationCenter::defaultCenter().post(DEradazCommon::kNotifyPartSuccess);
    advance(0.05);
    EXPECT_GT(list->rowCountAsked, asked);
    EXPECT_EQ(rowIds(*list).size(), 3u);

    // Not showing: notes change nothing.
    nav->pushViewController(std::make_shared<ui::ViewController>(), false);
    advance(0.1);
    ASSERT_TRUE(DBOperator_part_download_table::updatePartStatusByBookID(501, 50102, 6));
    platform::NotificationCenter::defaultCenter().post(DEradazCommon::kNotifyPartSuccess);
    advance(0.05);
    for (const auto& row : list->downloadDataArr()) {
        if (row->bookID == 501) {
            EXPECT_EQ(row->downloadPartCount, 1);
        }
    }
    EXPECT_FALSE(list->isShowing());
}

TEST_F(VDownloadViewControllerTest, TheComicWhosePageWasStoredLastRunsBeforeAnyStoredState) {
    nameBook(1101, "漫画1101");
    {
        std::lock_guard lock(mutex);
        listReply = [this](long long book, long long part) { return sealedReply(listOf(book, part, 2, true)); };
    }
    closeGate();
    EXPECT_TRUE(DEradazManager::getInstance().downloadPartsByBookID(1101, {chapter(1101, 110101)}));
    release("1101_110101_0");
    ASSERT_TRUE(runUntil([&] { return DEradazManager::getInstance().downloadingBookId() == 1101; }, 10));
    auto list = openList();
    auto cell = list->cellForBook(1101);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->downloadBriefInfo(), "下载中");
    EXPECT_TRUE(cell->statusBtn->isUserInteractionEnabled());
    EXPECT_EQ(list->downloadDataArr()[0]->bookStatus, 3);
    EXPECT_EQ(storedRunState(1101), 3);  // stored with the queued chapter
    openGate();
}

TEST_F(VDownloadViewControllerTest, MarksSurviveARefreshInEditModeAndAreGoneAfterReentering) {
    seedBook(601, 1, 0);
    seedBook(602, 1, 0);
    auto list = openList();
    list->operationBarShow(true);
    advance(0.5);
    EXPECT_TRUE(list->isEditMode());
    EXPECT_DOUBLE_EQ(list->tableView()->frame().origin.y, VDownloadViewController::kBarHeight);
    EXPECT_FALSE(list->tableViewCanEditRowAtIndexPath(*list->tableView(), ui::IndexPath::forRow(0, 0)));
    tapRow(*list, 0);  // the newest first: 602
    ASSERT_EQ(list->selectedBooks().size(), 1u);
    EXPECT_TRUE(list->cellForBook(602)->checked());
    EXPECT_TRUE(list->cellForBook(602)->showCoverAndCheckButton());
    EXPECT_TRUE(jumped.empty());

    list->reloadItemsAndRefresh();
    EXPECT_TRUE(list->downloadDataArr()[0]->checking);
    EXPECT_FALSE(list->downloadDataArr()[1]->checking);
    EXPECT_TRUE(list->cellForBook(602)->checked());

    list->operationBarShow(false);
    advance(0.5);
    list->operationBarShow(true);
    advance(0.5);
    list->reloadItemsAndRefresh();
    EXPECT_FALSE(list->downloadDataArr()[0]->checking);
    EXPECT_TRUE(list->selectedBooks().empty());
    EXPECT_FALSE(list->cellForBook(602)->checked());
}

TEST_F(VDownloadViewControllerTest, TappingARowOutsideEditModeOpensItsChapterScreen) {
    seedBook(701, 2, 1);
    auto list = openList();
    tapRow(*list, 0);
    ASSERT_EQ(jumped.size(), 1u);
    auto screen = std::dynamic_pointer_cast<VDownloadDetailViewController>(jumped[0]);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->bookID, 701);
    EXPECT_EQ(screen->bookName, "漫画701");
}

TEST_F(VDownloadViewControllerTest, BulkPauseAndStartNeedMarksAndStoreTheStateOfTheMarkedComics) {
    seedBook(801, 2, 0, 3);
    seedBook(802, 2, 0, 3);
    auto list = openList();
    list->operationBarShow(true);
    advance(0.5);
    press(list->operationButton(1));
    EXPECT_TRUE(showsText(list->view(), "请选择需要暂停下载的漫画"));
    EXPECT_EQ(finished, 0);
    advance(1.5);  // the message box takes touches while it shows
    press(list->operationButton(3));
    EXPECT_TRUE(showsText(list->view(), "请选择需要开始下载的漫画"));
    advance(1.5);

    tapRow(*list, 1);  // 801
    press(list->operationButton(1));
    settleWork();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(storedRunState(801), 4);
    EXPECT_EQ(storedRunState(802), 3);
    for (long long part : {80101, 80102}) EXPECT_EQ(partStatus(801, part), 4);

    press(list->operationButton(3));
    settleWork();
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(storedRunState(801), 3);
}

// 暂停 on a marked comic whose state the database refuses to store (as on a full disk): the screen
// says so, and the row still reads 下载中 as stored, so its downloads go on and finish rather than
// stop unseen.
TEST_F(VDownloadViewControllerTest, ABulkPauseThatCannotBeStoredLeavesTheComicDownloading) {
    closeGate();
    listReply = [this](long long book, long long part) { return sealedReply(listOf(book, part, 2, true)); };
    seedBook(811, 1, 0, 4, 4);  // paused
    auto list = openList();
    press(list->cellForBook(811)->statusBtn);
    settleWork();
    ASSERT_EQ(storedRunState(811), 3);
    ASSERT_TRUE(runUntil([] { return !DEradazManager::getInstance().pageDownloadingQueue().empty(); }, 30));

    list->operationBarShow(true);
    advance(0.5);
    tapRow(*list, 0);
    ASSERT_TRUE(DB::instance().executeUpdate("pragma query_only=1"));
    press(list->operationButton(1));
    settleWork();
    ASSERT_TRUE(DB::instance().executeUpdate("pragma query_only=0"));
    EXPECT_TRUE(toastSays(window, DEradazManager::kPauseFailedMessage));
    EXPECT_EQ(storedRunState(811), 3);

    openGate();
    EXPECT_TRUE(waitForStatus(811, 81101, 6, 15)) << "status " << partStatus(811, 81101);
}

TEST_F(VDownloadViewControllerTest, DeletingEveryComicLeavesEditModeOnceAndRemovesChaptersBeforeTheBookRow) {
    seedBook(901, 2, 2);
    seedBook(902, 3, 1);
    nameBook(903, "漫画903");
    ASSERT_TRUE(DBOperator_book_download_table::tryUpdateBookDownload(903));  // a book row without chapters
    auto list = openList();
    ASSERT_EQ(list->downloadDataArr().size(), 3u);
    list->operationBarShow(true);
    advance(0.5);
    press(list->operationButton(2));
    EXPECT_TRUE(showsText(list->view(), "请选择需要删除的漫画"));
    EXPECT_EQ(finished, 0);  // the list is not empty
    advance(1.5);

    press(list->operationButton(0));  // select all
    EXPECT_EQ(list->operationButton(0)->titleForState(ui::ControlStates::Normal), "取消");
    EXPECT_EQ(list->selectedBooks().size(), 3u);
    press(list->operationButton(2));
    EXPECT_EQ(finished, 1);
    settleWork();
    EXPECT_FALSE(list->isEditMode());
    EXPECT_TRUE(list->downloadDataArr().empty());
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 0);
    for (long long book : {901, 902, 903}) {
        EXPECT_EQ(chapterRows(book), 0);
        EXPECT_EQ(bookRows(book), 0);
    }
    EXPECT_EQ(finished, 1);
}

TEST_F(VDownloadViewControllerTest, SwipeDeleteOfTheLastRowCallsTheFinishBlock) {
    seedBook(1001, 1, 0);
    seedBook(1002, 2, 1);
    auto list = openList();
    auto table = list->tableView();
    EXPECT_TRUE(table->swipeToDeleteRowAtIndexPath(ui::IndexPath::forRow(0, 0)).has_value());
    table->tapDeleteConfirmationButton();
    settleWork();
    EXPECT_EQ(rowIds(*list), std::vector<long long>{1001});
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(table->swipeToDeleteRowAtIndexPath(ui::IndexPath::forRow(0, 0)).has_value());
    table->tapDeleteConfirmationButton();
    settleWork();
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(list->downloadDataArr().empty());
    for (long long book : {1001, 1002}) EXPECT_EQ(bookRows(book), 0);
}

// Comics whose rows can't be deleted (the database takes no write, as on a full disk), by the bar
// and by a swipe: the list says the deletion failed and keeps them, with their chapters and pages;
// with room again the same deletion goes through.
TEST_F(VDownloadViewControllerTest, ComicsWhoseRemovalCannotBeStoredStayListedWithTheirPages) {
    seedBook(1101, 2, 2);
    seedBook(1102, 1, 1);
    const auto pages = DEradazFileHelper::getInstance().vComicsRootDirPath() / "1101" / "110101";
    std::filesystem::create_directories(pages);
    std::ofstream(pages / "0") << "page";
    auto list = openList();
    ASSERT_EQ(list->downloadDataArr().size(), 2u);

    ASSERT_TRUE(DB::instance().executeUpdate("pragma query_only=1"));
    list->operationBarShow(true);
    advance(0.5);
    press(list->operationButton(0));  // select all
    press(list->operationButton(2));
    settleWork();
    EXPECT_TRUE(showsText(list->view(), DownloadDataProvider::kRemovalFailedMessage));
    advance(1.5);
    list->operationBarShow(false);  // as the host does when told the bulk action ended
    advance(0.5);
    EXPECT_TRUE(list->tableView()->swipeToDeleteRowAtIndexPath(ui::IndexPath::forRow(0, 0)).has_value());
    list->tableView()->tapDeleteConfirmationButton();
    settleWork();
    EXPECT_TRUE(showsText(list->view(), DownloadDataProvider::kRemovalFailedMessage));
    ASSERT_TRUE(DB::instance().executeUpdate("pragma query_only=0"));
    EXPECT_EQ(list->downloadDataArr().size(), 2u);
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(chapterRows(1101), 2);
    EXPECT_EQ(chapterRows(1102), 1);
    EXPECT_EQ(bookRows(1101), 1);
    EXPECT_TRUE(std::filesystem::exists(pages / "0"));
    EXPECT_EQ(finished, 1);  // the bar's deletion ended edit mode; the swipe's kept list did not

    advance(1.5);
    EXPECT_TRUE(list->tableView()->swipeToDeleteRowAtIndexPath(ui::IndexPath::forRow(0, 0)).has_value());
    list->tableView()->tapDeleteConfirmationButton();
    settleWork();
    EXPECT_FALSE(showsText(list->view(), DownloadDataProvider::kRemovalFailedMessage));
    EXPECT_EQ(list->downloadDataArr().size(), 1u);
}

}  // namespace
}  // namespace screenstest
