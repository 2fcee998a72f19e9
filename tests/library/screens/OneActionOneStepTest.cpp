// One action of a person is one step of the download manager: however many chapters it names, its
// change is stored whole or not at all, and what the screen says tells which. Every action of the
// download screens that changes chapters (the comic's download screen: ▶ on a row, its edit bar;
// the download list: a comic's ⏸, its edit bar), and the pauses and resumes no screen asks for (the
// mobile-data alert's, the reader's), each meets a disk with no room at all and one with room for
// the change of one chapter only.
#include <map>
#include <ostream>
#include <tuple>
#include <utility>

#include <gtest/gtest.h>

#include "core/store/DBOperator_book_download_table.h"
#include "core/util/ProgressHUD.h"
#include "library/download/DownloadDataProvider.h"
#include "library/screens/VDownloadCell.h"
#include "library/screens/VDownloadViewController.h"
#include "platform/runtime/SerialQueue.h"
#include "reader/state/ReaderDownloadManager.h"
#include "tests/library/screens/ScreensFixture.h"

namespace screenstest {
namespace {

// A row of the download tables: (comic, chapter) for a chapter's row, (comic, 0) for the comic's.
using RowKey = std::pair<long long, long long>;
constexpr int kNoRow = -1;

class OneStep;

struct Action {
    const char* id;  // the test's name: letters, digits and underscores
    const char* name;
    // The rows as the action finds them.
    std::function<void(OneStep&)> seed;
    // What the person does, on the screen it takes.
    std::function<void(OneStep&)> act;
    // Each row the action changes, with what it asks for: a chapter's status, or kNoRow.
    std::map<RowKey, int> asked;
    // How many chapter and comic rows its one step changes.
    int changes;
    // What the screen says when the change can't be stored (nullptr: the action says nothing).
    const char* failureSaid;
};

struct Room {
    const char* name;
    int changes;  // the changes of rows the disk has room for
};

void PrintTo(const Action& action, std::ostream* out) { *out << action.name; }
void PrintTo(const Room& room, std::ostream* out) { *out << room.name; }

class OneStep : public ScreensFixture, public ::testing::WithParamInterface<std::tuple<Action, Room>> {
public:
    // What the actions' seeds and steps use of the fixtures.
    using ManagerFixture::chapter;
    using ManagerFixture::nameBook;
    using ScreensFixture::openScreen;

    void TearDown() override {
        roomWithoutLimit();
        downloadList.reset();
        ScreensFixture::TearDown();
    }

    // A comic the download list shows: its record and its download row.
    static void comicListed(long long book) {
        nameBook(book, "漫画" + std::to_string(book));
        ASSERT_TRUE(DBOperator_book_download_table::tryUpdateBookDownload(book));
    }
    // A chapter whose three pages are listed and pending, held at the stand-in once asked for.
    void listedAt(long long book, long long part, int status) {
        listed(book, part, 3, true);
        if (status != PartDownloadStatus::Downloading)
            ASSERT_TRUE(DBOperator_part_download_table::updatePartStatusByBookID(book, part, status));
    }
    // A chapter whose pages ended with one failed.
    void endedFailed(long long book, long long part) {
        listed(book, part, 3, true);
        stored(book, part, 0);
        failedPage(book, part, 1);
        stored(book, part, 2);
        ASSERT_EQ(partStatus(book, part), PartDownloadStatus::EndedWithFailures);
    }
    // The rows' tasks queued as a start finds them; their pages are held at the stand-in.
    void running() {
        DEradazManager::getInstance().startAllUnfinishedTasks();
        ASSERT_TRUE(runUntil([] { return !DEradazManager::getInstance().pageDownloadingQueue().empty(); }, 20));
    }

    // The download tables keep only `changes` more changes of their rows: a statement that changes
    // a chapter's row (its status or counters), adds or removes one, or adds or removes a comic's row
    // (a comic's state kept beside its chapters takes no more), as a disk with room for that much. A
    // statement that leaves a row as it was takes none, as the database then writes nothing. One
    // past the room fails, and so does the transaction it is in, whose changes give their room back.
    static void roomFor(int changes) {
        auto& db = DB::instance();
        ASSERT_TRUE(db.executeUpdate("create temp table if not exists room(n integer)"));
        ASSERT_TRUE(db.executeUpdate("delete from room"));
        ASSERT_TRUE(db.executeUpdate("insert into room values (?)", {static_cast<long long>(changes)}));
        const std::string takeRoom =
            " begin select raise(abort, 'no room') where (select n from room) <= 0; update room set n = n - 1; end";
        const std::vector<std::pair<const char*, const char*>> writes = {
            {"part_download_table", "insert"}, {"part_download_table", "delete"},
            {"book_download_table", "insert"}, {"book_download_table", "delete"}};
        for (const auto& [table, write] : writes) {
            ASSERT_TRUE(db.executeUpdate(std::string("create temp trigger if not exists room_") + table + "_" + write +
                                         " before " + write + " on main." + table + takeRoom));
        }
        ASSERT_TRUE(db.executeUpdate(
            "create temp trigger if not exists room_part_download_table_update before update on "
            "main.part_download_table when old.status is not new.status or old.finish_page is not new.finish_page "
            "or old.fail_page is not new.fail_page or old.total_page is not new.total_page" + takeRoom));
    }
    static void roomWithoutLimit() {
        for (const char* table : {"part_download_table", "book_download_table"})
            for (const char* write : {"update", "insert", "delete"})
                (void)DB::instance().executeUpdate(std::string("drop trigger if exists room_") + table + "_" + write);
    }

    static int rowOf(const RowKey& key) {
        if (key.second == 0)
            return queryInt("select count(*) from book_download_table where book_id=?", {key.first}) > 0 ? 1 : kNoRow;
        return partStatus(key.first, key.second);
    }
    std::map<RowKey, int> rowsNow(const std::map<RowKey, int>& asked) const {
        std::map<RowKey, int> now;
        for (const auto& [key, status] : asked) now[key] = rowOf(key);
        return now;
    }
    // The pages queued or running, in queue order.
    static std::vector<std::string> queued() {
        auto& manager = DEradazManager::getInstance();
        std::vector<std::string> pages;
        for (const auto& task : manager.pageDownloadingQueue())
            pages.push_back(std::to_string(task->partID) + "_" + task->pageID);
        for (const auto& task : manager.pageReadyQueue()) pages.push_back(std::to_string(task->partID) + "_" + task->pageID);
        return pages;
    }

    // Every step the action set going has run: the work off the main loop, the removals, the
    // manager's queue, the posts back and the comic screen's bulk delay.
    void settleWork() {
        for (int i = 0; i < 3; ++i) {
            platform::GlobalQueue::drain();
            DownloadDataProvider::instance().drain();
            pump();
            advance(0.15);
        }
    }
    bool says(const char* text) const {
        if (!text) return false;
        if (toastSays(window, text)) return true;
        for (const auto& view : {screen ? list()->view() : nullptr, downloadList ? downloadList->view() : nullptr}) {
            if (!view) continue;
            auto hud = ProgressHUD::HUDForView(*view);
            if (hud && (hud->labelText() == text || hud->detailsLabelText() == text)) return true;
        }
        return false;
    }

    // The download list, hosted.
    void openList() {
        downloadList = std::make_shared<VDownloadViewController>();
        nav->pushViewController(downloadList, false);
        advance(0.1);
        window->layoutIfNeeded();
    }
    // The operation button of the comic screen's first row.
    void tapTheFirstRowsButton() {
        openScreen(12);
        tapOperationButton(0);
    }
    // The comic screen's edit bar: 编辑, 全选, then the action.
    void chooseEveryChapterAnd(void (VDownloadDetailViewController::*action)()) {
        openScreen(12);
        screen->rightButtonTapped();
        screen->allSelectDownloadBookPart();
        (screen.get()->*action)();
        advance(VDownloadTableViewController::kBulkDelaySeconds);
    }
    // The download list's edit bar: edit mode, 全选, then the action.
    void markEveryComicAnd(void (VDownloadViewController::*action)()) {
        openList();
        downloadList->operationBarShow(true);
        downloadList->selectAll();
        ((*downloadList).*action)();
    }
    void mobileDataAlertPause() {
        auto alert = ui::AlertView::create(DEradazManager::kMobileDataAlertTitle, DEradazManager::kMobileDataAlertMessage,
                                           DEradazManager::sharedPointer(),
                                           std::string(DEradazManager::kMobileDataAlertContinue),
                                           {DEradazManager::kMobileDataAlertPause});
        alert->setTag(DEradazManager::kMobileDataAlertTag);
        alert->show();
        alert->tapButtonAtIndex(alert->firstOtherButtonIndex());
    }
    static void asTheReader(bool pause) {
        ReaderDownloadManager::registerInstance(DEradazManager::sharedPointer());
        platform::GlobalQueue::async([pause] {
            auto reader = ReaderDownloadManager::getInstance();
            (void)(pause ? reader->pauseAllDownloadTask() : reader->resumeAllDownloadTask());
        });
    }

    std::shared_ptr<VDownloadViewController> downloadList;
};

const Action kActions[] = {
    {"row_start_paused", "the row's ▶ on a paused chapter", [](OneStep& t) { t.listedAt(12, 1, PartDownloadStatus::Paused); },
     [](OneStep& t) { t.tapTheFirstRowsButton(); },
     {{{12, 1}, 3}}, 1, DEradazManager::kStartFailedMessage},
    {"row_start_failed_pages", "the row's ▶ on a chapter whose pages failed", [](OneStep& t) { t.endedFailed(12, 1); },
     [](OneStep& t) { t.tapTheFirstRowsButton(); },
     {{{12, 1}, 3}}, 1, DEradazManager::kStartFailedMessage},
    {"row_start_before_its_list", "the row's ▶ on a chapter paused before its page list came",
     [](OneStep&) {
         ASSERT_TRUE(DBOperator_part_download_table::tryUpdatePartUrlDownloadByBookID(12, OneStep::chapter(12, 1)));
         ASSERT_TRUE(DBOperator_part_download_table::updatePartStatusByBookID(12, 1, PartDownloadStatus::Paused));
     },
     [](OneStep& t) { t.tapTheFirstRowsButton(); },
     // Asks for its page list again: to 3, then with nothing pending to 0.
     {{{12, 1}, 0}}, 2, DEradazManager::kStartFailedMessage},
    {"chapters_pause", "编辑 → 全选 → 暂停 on the comic's download screen",
     [](OneStep& t) {
         for (long long part : {1, 2, 3}) t.listedAt(12, part, PartDownloadStatus::Downloading);
         t.running();
     },
     [](OneStep& t) { t.chooseEveryChapterAnd(&VDownloadDetailViewController::pauseDownloadTask); },
     {{{12, 1}, 4}, {{12, 2}, 4}, {{12, 3}, 4}}, 3, DEradazManager::kPauseFailedMessage},
    {"chapters_start", "编辑 → 全选 → 开始 on the comic's download screen",
     [](OneStep& t) {
         for (long long part : {1, 2, 3}) t.listedAt(12, part, PartDownloadStatus::Paused);
     },
     [](OneStep& t) { t.chooseEveryChapterAnd(&VDownloadDetailViewController::startDownloadTask); },
     {{{12, 1}, 3}, {{12, 2}, 3}, {{12, 3}, 3}}, 3, DEradazManager::kStartFailedMessage},
    {"chapters_delete", "编辑 → 全选 → 删除 on the comic's download screen",
     [](OneStep& t) {
         for (long long part : {1, 2}) t.listedAt(12, part, PartDownloadStatus::Paused);
     },
     [](OneStep& t) { t.chooseEveryChapterAnd(&VDownloadDetailViewController::deleteDownloadBookPart); },
     {{{12, 1}, kNoRow}, {{12, 2}, kNoRow}}, 2, DownloadDataProvider::kRemovalFailedMessage},
    {"comic_pause", "the comic's ⏸ on the download list",
     [](OneStep& t) {
         t.comicListed(21);
         for (long long part : {1, 2}) t.listedAt(21, part, PartDownloadStatus::Downloading);
         t.running();
     },
     [](OneStep& t) {
         t.openList();
         t.downloadList->cellForBook(21)->operationBtnBlock();
     },
     {{{21, 1}, 4}, {{21, 2}, 4}}, 2, DEradazManager::kPauseFailedMessage},
    {"comics_pause", "编辑 → 全选 → 暂停 on the download list",
     [](OneStep& t) {
         for (long long book : {21, 22}) {
             t.comicListed(book);
             t.listedAt(book, 1, PartDownloadStatus::Downloading);
         }
         t.running();
     },
     [](OneStep& t) { t.markEveryComicAnd(&VDownloadViewController::pauseDownloads); },
     {{{21, 1}, 4}, {{22, 1}, 4}}, 2, DEradazManager::kPauseFailedMessage},
    {"comics_start", "编辑 → 全选 → 开始 on the download list",
     [](OneStep& t) {
         for (long long book : {21, 22}) {
             t.comicListed(book);
             t.listedAt(book, 1, PartDownloadStatus::Paused);
         }
     },
     [](OneStep& t) { t.markEveryComicAnd(&VDownloadViewController::startDownloads); },
     {{{21, 1}, 3}, {{22, 1}, 3}}, 2, DEradazManager::kStartFailedMessage},
    {"comics_delete", "编辑 → 全选 → 删除 on the download list, one comic without chapter rows",
     [](OneStep& t) {
         t.comicListed(21);
         t.comicListed(22);
         t.listedAt(22, 1, PartDownloadStatus::Paused);
     },
     [](OneStep& t) { t.markEveryComicAnd(&VDownloadViewController::deleteDownloads); },
     {{{21, 0}, kNoRow}, {{22, 0}, kNoRow}, {{22, 1}, kNoRow}}, 3, DownloadDataProvider::kRemovalFailedMessage},
    {"mobile_data_pause", "the mobile-data alert's 暂停下载",
     [](OneStep& t) {
         for (long long part : {1, 2}) t.listedAt(12, part, PartDownloadStatus::Downloading);
         t.running();
     },
     [](OneStep& t) {
         t.openScreen(12);
         t.mobileDataAlertPause();
     },
     {{{12, 1}, 4}, {{12, 2}, 4}}, 2, DEradazManager::kPauseFailedMessage},
    {"reader_pause_all", "the reader's pause of everything as it opens",
     [](OneStep& t) {
         for (long long part : {1, 2}) t.listedAt(12, part, PartDownloadStatus::Downloading);
         t.running();
     },
     [](OneStep&) { OneStep::asTheReader(true); }, {{{12, 1}, 4}, {{12, 2}, 4}}, 2, nullptr},
    {"reader_resume_all", "the reader's resume of everything as it closes",
     [](OneStep& t) {
         for (long long part : {1, 2}) t.listedAt(12, part, PartDownloadStatus::Paused);
     },
     [](OneStep&) { OneStep::asTheReader(false); }, {{{12, 1}, 3}, {{12, 2}, 3}}, 2, nullptr},
};

const Room kRooms[] = {{"no_room", 0}, {"room_for_one_change", 1}, {"room_for_two_changes", 2}};

// The action's rows change all together or not at all. Stored, the screen says nothing of a
// failure; not stored, it says so (where it says anything), every row is as it was, and so are the
// queues: what runs is what the tables hold.
TEST_P(OneStep, AnActionChangesEveryRowItAsksForOrNone) {
    const auto& [action, room] = GetParam();
    closeGate();
    action.seed(*this);
    if (HasFatalFailure()) return;
    const auto before = rowsNow(action.asked);
    const auto queuedBefore = queued();

    roomFor(room.changes);
    action.act(*this);
    settleWork();
    const bool said = OneStep::says(action.failureSaid);
    roomWithoutLimit();

    const auto after = rowsNow(action.asked);
    const bool stored = action.changes <= room.changes;
    if (stored) {
        EXPECT_EQ(after, action.asked) << "stored whole";
        EXPECT_FALSE(said) << "nothing failed";
    } else {
        EXPECT_EQ(after, before) << "nothing of it stored";
        if (action.failureSaid) EXPECT_TRUE(said) << "the screen says it failed";
        EXPECT_EQ(queued(), queuedBefore) << "the queues as they stood";
    }
    // Whatever the room: never a part of the change, and never the word of a failure over a change
    // that was stored.
    int changed = 0;
    for (const auto& [key, status] : after) changed += status != before.at(key) ? 1 : 0;
    EXPECT_TRUE(changed == 0 || after == action.asked) << changed << " of " << after.size() << " rows changed";
    EXPECT_FALSE(said && changed > 0) << "the screen said it failed, yet " << changed << " rows changed";
    openGate();
}

INSTANTIATE_TEST_SUITE_P(Actions, OneStep, ::testing::Combine(::testing::ValuesIn(kActions), ::testing::ValuesIn(kRooms)),
                         [](const ::testing::TestParamInfo<OneStep::ParamType>& info) {
                             return std::string(std::get<0>(info.param).id) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace screenstest
