// Control of queued downloads: pausing, resuming, retrying and deleting a chapter, a book or
// everything, with the statuses, events and fetches that follow, and control calls racing results.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <SQLiteCpp/SQLiteCpp.h>

#include "core/store/DB.h"
#include "core/store/DBOperator_book_download_table.h"
#include "platform/runtime/SerialQueue.h"
#include "reader/state/ReaderDownloadManager.h"
#include "tests/library/ManagerFixture.h"

namespace {
using namespace downloadtest;
using apiserver::ServerReply;

class DownloadControlTest : public ManagerFixture {
protected:
    void TearDown() override {
        openList();
        ManagerFixture::TearDown();
    }

    // Page lists of the chapters in `heldLists` wait at the stand-in until `openList`.
    void holdListsOf(std::set<long long> parts, int pages = 3, bool heldPages = false) {
        heldLists = std::move(parts);
        listReply = [this, pages, heldPages](long long book, long long part) {
            {
                std::unique_lock lock(listMutex);
                if (heldLists.count(part)) listGate.wait_for(lock, std::chrono::seconds(30), [&] { return listOpen; });
            }
            return sealedReply(listOf(book, part, pages, heldPages));
        };
    }
    void openList() {
        {
            std::lock_guard lock(listMutex);
            listOpen = true;
        }
        listGate.notify_all();
    }
    std::size_t listsAskedFor(long long book) {
        std::size_t count = 0;
        for (const auto& list : seenLists())
            if (list.body.is_object() && list.body.value("bookid", "") == std::to_string(book)) ++count;
        return count;
    }
    std::vector<std::string> pagesAskedFor(long long book) {
        std::vector<std::string> pages;
        const std::string prefix = std::to_string(book) + "_";
        for (const auto& name : picturesAsked())
            if (name.starts_with(prefix)) pages.push_back(name.substr(prefix.size()));
        return pages;
    }
    static long long pageRows(long long book, long long part) {
        return queryInt("select count(*) from page_download_table where book_id=? and part_id=?", {book, part});
    }
    static long long partRows(long long book, long long part) {
        return queryInt("select count(*) from part_download_table where book_id=? and part_id=?", {book, part});
    }

    std::mutex listMutex;
    std::condition_variable listGate;
    bool listOpen = false;
    std::set<long long> heldLists;
};

// One chapter: (rows before, operation) → (status at once, status in the end, what was fetched).
TEST_F(DownloadControlTest, ChapterOperationsMoveStatusesAndQueueWhatIsMissing) {
    auto& manager = DEradazManager::getInstance();
    auto resume = [&](long long book) { EXPECT_TRUE(manager.resumeTasksByBookID(book, chapter(book, 1))); };
    // The edit bar's 开始 on the chapter chosen alone.
    auto resumeChosen = [&](long long book) { EXPECT_TRUE(manager.resumeChaptersOfBook(book, {1})); };
    struct Case {
        const char* name;
        std::function<void(long long book)> before;
        std::function<void(long long book)> operation;
        int statusAtOnce;
        int statusInTheEnd;
        std::size_t lists;                // page-list requests after the operation
        std::vector<std::string> pages;   // pictures fetched after the operation, in order
    };
    auto pausedInListPhase = [&](long long book) {
        ASSERT_TRUE(DBOperator_part_download_table::tryUpdatePartUrlDownloadByBookID(book, chapter(book, 1)));
        ASSERT_TRUE(DBOperator_part_download_table::updatePartStatusByBookID(book, 1, 1));
    };
    auto listFailed = [&](long long book) {
        ASSERT_TRUE(DBOperator_part_download_table::tryUpdatePartUrlDownloadByBookID(book, chapter(book, 1)));
        ASSERT_TRUE(DBOperator_part_download_table::updatePartStatusByBookID(book, 1, 2));
    };
    auto pausedWithFivePending = [&](long long book) {
        listed(book, 1, 5);
        ASSERT_TRUE(DBOperator_part_download_table::updatePartStatusByBookID(book, 1, 4));
    };
    auto endedWithAFailedPage = [&](long long book) {
        listed(book, 1, 3);
        stored(book, 1, 0);
        failedPage(book, 1, 1);
        stored(book, 1, 2);
        ASSERT_EQ(partStatus(book, 1), 5);
    };
    auto pausedAfterEveryPageStored = [&](long long book) {
        listed(book, 1, 3);
        for (int page = 0; page < 3; ++page) stored(book, 1, page);
        ASSERT_TRUE(DBOperator_part_download_table::updatePartStatusByBookID(book, 1, 4));
    };
    auto pausedAtFiveInPagePhase = [&](long long book) {
        endedWithAFailedPage(book);
        EXPECT_TRUE(manager.pauseTasksByBookID(book, 1));
        ASSERT_EQ(partStatus(book, 1), 4);
    };
    const std::vector<Case> cases = {
        {"resume at 1: the page list again", pausedInListPhase, resume, 0, 6, 1, {"1_0", "1_1", "1_2"}},
        {"resume at 4: pending pages in order", pausedWithFivePending, resume, 3, 6, 0, {"1_0", "1_1", "1_2", "1_3", "1_4"}},
        {"resume at 5: the failed page", endedWithAFailedPage, resume, 3, 6, 0, {"1_1"}},
        {"resume at 4 after 5: the failed page", pausedAtFiveInPagePhase, resume, 3, 6, 0, {"1_1"}},
        {"resume with every page stored: the list again", pausedAfterEveryPageStored, resume, 0, 6, 1, {}},
        {"chosen resume at 2 without page rows: the list again", listFailed, resumeChosen, 0, 6, 1, {"1_0", "1_1", "1_2"}},
        {"chosen resume at 5: only the failed page", endedWithAFailedPage, resumeChosen, 3, 6, 0, {"1_1"}},
        {"pause list phase at 5", endedWithAFailedPage, [&](long long b) { EXPECT_TRUE(manager.pauseUrlsDownloadByBookID(b, 1)); }, 1, 1, 0, {}},
        {"pause page phase at 2", listFailed, [&](long long b) { EXPECT_TRUE(manager.pauseTasksByBookID(b, 1)); }, 4, 4, 0, {}},
    };
    long long book = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++book;
        c.before(book);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(waitUntilIdle());
        const std::size_t listsBefore = listsAskedFor(book);
        const std::size_t pagesBefore = pagesAskedFor(book).size();
        events.clear();
        c.operation(book);
        EXPECT_EQ(partStatus(book, 1), c.statusAtOnce);
        ASSERT_TRUE(waitUntilIdle());
        EXPECT_EQ(partStatus(book, 1), c.statusInTheEnd);
        EXPECT_EQ(listsAskedFor(book) - listsBefore, c.lists);
        const auto pages = pagesAskedFor(book);
        EXPECT_EQ(std::vector<std::string>(pages.begin() + static_cast<long>(pagesBefore), pages.end()), c.pages);
        const std::string id = std::to_string(book) + "_1";
        // A chapter finished by a stored page says so; one whose list finds every page stored not.
        EXPECT_EQ(eventsNamed(DEradazCommon::kNotifyPartSuccess),
                  c.pages.empty() ? std::vector<std::string>{} : std::vector<std::string>{id});
        EXPECT_TRUE(eventsNamed(DEradazCommon::kNotifyPartFail).empty());
        EXPECT_EQ(partRows(book, 1), 1);
    }
}

TEST_F(DownloadControlTest, ResumingOrRetryingADeletedChapterDoesNotBringItBack) {
    auto& manager = DEradazManager::getInstance();
    EXPECT_TRUE(manager.resumeTasksByBookID(7, chapter(7, 1)));
    EXPECT_TRUE(manager.resumeChaptersOfBook(7, {2}));
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(partRows(7, 1), 0);
    EXPECT_EQ(partRows(7, 2), 0);
    EXPECT_FALSE(DBOperator_book_download_table::queryBookIsDownloaded(7));
    EXPECT_TRUE(seenLists().empty());
}

TEST_F(DownloadControlTest, PausingAChapterWhoseListIsInFlightCancelsItWithoutAFailure) {
    holdListsOf({1});
    auto& manager = DEradazManager::getInstance();
    EXPECT_TRUE(manager.downloadPartsByBookID(7, {chapter(7, 1), chapter(7, 2)}));
    ASSERT_TRUE(runUntil([&] { return seenLists().size() == 1; }, 20));
    EXPECT_TRUE(manager.pauseUrlsDownloadByBookID(7, 1));
    EXPECT_EQ(partStatus(7, 1), 1);
    // The next chapter's list goes out at once.
    ASSERT_TRUE(runUntil([&] { return seenLists().size() == 2; }, 20));
    openList();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(partStatus(7, 1), 1);
    EXPECT_EQ(pageRows(7, 1), 0);
    EXPECT_EQ(partStatus(7, 2), 6);
    EXPECT_TRUE(eventsNamed(DEradazCommon::kNotifyPartUrlFail).empty());
    EXPECT_EQ(eventsNamed(DEradazCommon::kNotifyPartSuccess), (std::vector<std::string>{"7_2"}));
}

TEST_F(DownloadControlTest, PausingAChapterInThePagePhaseEmptiesItsQueuesAndTheNextChapterRuns) {
    closeGate();
    listReply = [&](long long book, long long part) { return sealedReply(listOf(book, part, 4, true)); };
    auto& manager = DEradazManager::getInstance();
    EXPECT_TRUE(manager.downloadPartsByBookID(7, {chapter(7, 1), chapter(7, 2)}));
    ASSERT_TRUE(runUntil([&] { return manager.pageReadyQueue().size() == 7; }, 20));
    ASSERT_EQ(manager.pageDownloadingQueue().size(), 1u);
    ASSERT_EQ(manager.pageDownloadingQueue()[0]->partID, 1);

    EXPECT_TRUE(manager.pauseTasksByBookID(7, 1));
    EXPECT_EQ(partStatus(7, 1), 4);
    const auto running = manager.pageDownloadingQueue();
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(running[0]->partID, 2) << "the next chapter's first page started";
    EXPECT_EQ(running[0]->pageID, "0");
    for (const auto& task : manager.pageReadyQueue()) EXPECT_EQ(task->partID, 2);

    openGate();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(partStatus(7, 1), 4);
    EXPECT_EQ(partStatus(7, 2), 6);
    for (int page = 0; page < 4; ++page) {
        EXPECT_EQ(pageStatus(7, 1, std::to_string(page)), 0) << page;
        EXPECT_FALSE(std::filesystem::exists(pageFile(7, 1, std::to_string(page)))) << page;
    }
    EXPECT_TRUE(eventsNamed(DEradazCommon::kNotifyPartFail).empty());
}

// A pause the chapter's row can't keep (the database held by another writer, as on a disk with no
// room for the change) answers false and leaves the chapter running as stored: its pages, the one
// in flight included, stay queued and the chapter finishes.
TEST_F(DownloadControlTest, APauseTheTablesCantKeepLeavesTheChapterRunning) {
    closeGate();
    listReply = [&](long long book, long long part) { return sealedReply(listOf(book, part, 4, true)); };
    auto& manager = DEradazManager::getInstance();
    ASSERT_TRUE(manager.downloadPartsByBookID(7, {chapter(7, 1)}));
    ASSERT_TRUE(runUntil([&] { return manager.pageReadyQueue().size() == 3; }, 20));
    ASSERT_EQ(manager.pageDownloadingQueue().size(), 1u);
    {
        SQLite::Database other(DB::databasePath(), SQLite::OPEN_READWRITE);
        other.exec("BEGIN EXCLUSIVE");
        EXPECT_FALSE(manager.pauseTasksByBookID(7, 1));
        EXPECT_FALSE(manager.pauseUrlsDownloadByBookID(7, 1));
        other.exec("ROLLBACK");
    }
    EXPECT_EQ(partStatus(7, 1), 3);
    std::set<std::string> pages;
    for (const auto& task : manager.pageReadyQueue()) pages.insert(task->pageID);
    for (const auto& task : manager.pageDownloadingQueue()) pages.insert(task->pageID);
    EXPECT_EQ(pages, (std::set<std::string>{"0", "1", "2", "3"}));
    EXPECT_EQ(manager.pageDownloadingQueue().size(), 1u) << "the pages go on at once";

    openGate();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(partStatus(7, 1), 6);
}

// Every control whose rows can't be stored (the database takes no writes, as on a disk with no room
// for the change) answers false, starts and stops nothing, and leaves the queues in the order they
// had: the chapters go on as stored, first asked for first. Three chapters of a comic fetch their
// pages (held at the stand-in), the first page in flight.
TEST_F(DownloadControlTest, AControlTheTablesCantKeepLeavesTheQueuesAsTheyStood) {
    auto& manager = DEradazManager::getInstance();
    struct Case {
        const char* name;
        std::function<bool()> control;
    };
    const std::vector<Case> cases = {
        {"pause-all", [&] { return manager.pauseAllDownloadTask(); }},
        {"the comic's pause", [&] { return manager.pauseTaskForOneBook(7); }},
        {"the comics' pause", [&] { return manager.pauseBooks({7, 9}); }},
        {"the chosen chapters' pause", [&] { return manager.pauseChaptersOfBook(7, {1, 3}); }},
        {"a chapter's pause", [&] { return manager.pauseTasksByBookID(7, 2); }},
        {"a chapter's pause of its list", [&] { return manager.pauseUrlsDownloadByBookID(7, 1); }},
        {"two chapters deleted", [&] { return manager.deleteChapters({{7, 1}, {7, 3}}); }},
        {"a chapter's resume", [&] { return manager.resumeTasksByBookID(7, chapter(7, 2)); }},
        {"the chosen chapters' resume", [&] { return manager.resumeChaptersOfBook(7, {2, 3}); }},
        {"the comics' resume", [&] { return manager.resumeBooks({9, 7}); }},
        {"the comics deleted", [&] { return manager.deleteBooks({7}); }},
        {"the comic's resume", [&] { return manager.resumeTasksByBookID(7); }},
        {"resume-all", [&] { return manager.resumeAllDownloadTask(); }},
        {"a chapter asked for again", [&] { return manager.downloadPartsByBookID(7, {chapter(7, 2)}); }},
    };
    closeGate();
    listReply = [&](long long book, long long part) { return sealedReply(listOf(book, part, 3, true)); };
    ASSERT_TRUE(manager.downloadPartsByBookID(7, {chapter(7, 1), chapter(7, 2), chapter(7, 3)}));
    ASSERT_TRUE(runUntil([&] { return manager.pageReadyQueue().size() == 8 && manager.pageDownloadingQueue().size() == 1; }, 20));
    auto order = [&] {
        std::vector<std::string> pages;
        for (const auto& task : manager.pageDownloadingQueue()) pages.push_back(std::to_string(task->partID) + "_" + task->pageID);
        for (const auto& task : manager.pageReadyQueue()) pages.push_back(std::to_string(task->partID) + "_" + task->pageID);
        return pages;
    };
    const std::vector<std::string> asked = {"1_0", "1_1", "1_2", "2_0", "2_1", "2_2", "3_0", "3_1", "3_2"};
    ASSERT_EQ(order(), asked);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(DB::instance().executeUpdate("pragma query_only=1"));
        const bool stored = c.control();
        ASSERT_TRUE(DB::instance().executeUpdate("pragma query_only=0"));
        EXPECT_FALSE(stored);
        EXPECT_EQ(order(), asked);
        EXPECT_TRUE(manager.urlReadyQueue().empty() && manager.urlDownloadingQueue().empty());
        for (long long part = 1; part <= 3; ++part) EXPECT_EQ(partStatus(7, part), 3) << part;
    }
    openGate();
    ASSERT_TRUE(waitUntilIdle());
    for (long long part = 1; part <= 3; ++part) EXPECT_EQ(partStatus(7, part), 6) << part;
}

// The comic's run state, as the download list shows it and as its row keeps it, follows its
// chapters through every control: a chapter's pause, pause-all, a resume, the comic's pause and a
// start; and a start repairs a run state an earlier process left astray and removes a comic row
// without chapters.
TEST_F(DownloadControlTest, TheComicsRunStateFollowsItsChapters) {
    auto& manager = DEradazManager::getInstance();
    nameBook(7, "海贼");
    nameBook(9, "火影");
    closeGate();
    listReply = [&](long long book, long long part) { return sealedReply(listOf(book, part, 2, true)); };
    ASSERT_TRUE(manager.downloadPartsByBookID(7, {chapter(7, 1), chapter(7, 2)}));
    ASSERT_TRUE(runUntil([&] { return partStatus(7, 1) == 3 && partStatus(7, 2) == 3; }, 20));
    auto shown = [] {
        for (const auto& book : DBOperator_book_download_table::queryDownloadingBooks())
            if (book.bookID == 7) return book.bookStatus;
        return -1;
    };
    auto kept = [] { return queryInt("select download_state from book_download_table where book_id=?", {7}); };
    struct Step {
        const char* name;
        std::function<bool()> control;
        int state;  // 3 running, 4 paused
    };
    const std::vector<Step> steps = {
        {"the first chapter paused", [&] { return manager.pauseTasksByBookID(7, 1); }, 3},
        {"the second chapter paused", [&] { return manager.pauseTasksByBookID(7, 2); }, 4},
        {"the second chapter resumed", [&] { return manager.resumeTasksByBookID(7, chapter(7, 2)); }, 3},
        {"pause-all", [&] { return manager.pauseAllDownloadTask(); }, 4},
        {"resume-all", [&] { return manager.resumeAllDownloadTask(); }, 3},
        {"the comic paused", [&] { return manager.pauseTaskForOneBook(7); }, 4},
        {"the comic resumed", [&] { return manager.resumeTasksByBookID(7); }, 3},
        {"the first chapter's list paused", [&] { return manager.pauseUrlsDownloadByBookID(7, 1); }, 3},
        {"the second chapter's list paused", [&] { return manager.pauseUrlsDownloadByBookID(7, 2); }, 4},
        {"the first chapter asked for again", [&] { return manager.downloadPartsByBookID(7, {chapter(7, 1)}); }, 3},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_TRUE(step.control());
        EXPECT_EQ(shown(), step.state);
        EXPECT_EQ(kept(), step.state);
    }

    // Astray: the row says paused while a chapter runs; a comic row without chapters.
    ASSERT_TRUE(DB::instance().executeUpdate("update book_download_table set download_state=4 where book_id=7"));
    ASSERT_TRUE(DBOperator_book_download_table::tryUpdateBookDownload(9));
    DEradazManager::resetForTesting();
    DEradazManager::getInstance().startAllUnfinishedTasks();
    EXPECT_EQ(kept(), 3);
    EXPECT_EQ(queryInt("select count(*) from book_download_table where book_id=?", {9}), 0);
    openGate();
    ASSERT_TRUE(waitUntilIdle());
}

// A page result waiting on the serial queue when its chapter is paused or deleted is dropped: no
// file, no event, no finish message, no local notification.
TEST_F(DownloadControlTest, APauseOrDeleteWhileAResultWaitsLeavesNoFileNoEventNoNotice) {
    nameBook(7, "海贼");
    auto& manager = DEradazManager::getInstance();
    struct Case {
        const char* name;
        std::function<void(long long part)> operation;
        int status;  // -1: no row
    };
    const std::vector<Case> cases = {
        {"pause", [&](long long part) { EXPECT_TRUE(manager.pauseTasksByBookID(7, part)); }, 4},
        {"delete", [&](long long part) { EXPECT_TRUE(manager.deleteChapters({{7, part}})); }, -1},
    };
    long long part = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++part;
        closeGate();
        listReply = [&](long long book, long long p) { return sealedReply(listOf(book, p, 1, true)); };
        EXPECT_TRUE(manager.downloadPartsByBookID(7, {chapter(7, part)}));
        ASSERT_TRUE(runUntil([&] { return manager.pageDownloadingQueue().size() == 1; }, 20));

        // The serial queue is kept busy until the control call has taken the task out of the
        // queues; the page's result arrives meanwhile and waits there.
        std::atomic<bool> go{false};
        DEradazSerialQueue::shared().async([&] {
            while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        posted.clear();
        events.clear();
        openGate();
        ASSERT_TRUE(runUntil([&] { return !posted.empty(); }, 20));
        ASSERT_EQ(posted[0].name, M2SessionModule::kNotifySuccess);
        std::thread releaser([&] {
            // Bounded, so that a control call that waits for the queue first fails instead of hanging.
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!manager.pageDownloadingQueue().empty() && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            go = true;
        });
        c.operation(part);
        releaser.join();
        ASSERT_TRUE(waitUntilIdle());
        EXPECT_EQ(partStatus(7, part), c.status);
        EXPECT_FALSE(std::filesystem::exists(pageFile(7, part, "0")));
        EXPECT_TRUE(events.empty());
        EXPECT_TRUE(finishMessages.empty());
        EXPECT_TRUE(platform::ui::LocalNotificationCenter::scheduledLocalNotifications().empty());
    }
}

// A pause, pause-all or delete that meets a page-list or page result already finished but not yet
// delivered (the transfer ended; the main loop has not run since): the result is dropped. After a
// pause the chapter waits at 1 or 4 with nothing of the result stored, and resumes cleanly; after a
// delete nothing of it is written.
TEST_F(DownloadControlTest, AControlCallMeetingAFinishedUndeliveredResultDropsIt) {
    auto& manager = DEradazManager::getInstance();
    enum class Phase { List, Page };
    enum class Control { Pause, PauseAll, Delete };
    struct Case {
        const char* name;
        Phase phase;
        Control control;
    };
    const std::vector<Case> cases = {
        {"page list, pause", Phase::List, Control::Pause},   {"page list, pause-all", Phase::List, Control::PauseAll},
        {"page list, delete", Phase::List, Control::Delete}, {"page, pause", Phase::Page, Control::Pause},
        {"page, pause-all", Phase::Page, Control::PauseAll}, {"page, delete", Phase::Page, Control::Delete},
    };
    listReply = [&](long long book, long long part) { return sealedReply(listOf(book, part, 2)); };
    long long part = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++part;
        if (c.phase == Phase::List) {
            EXPECT_TRUE(manager.downloadPartsByBookID(7, {chapter(7, part)}));
        } else {
            listed(7, part, 2);
            EXPECT_TRUE(manager.resumeTasksByBookID(7, chapter(7, part)));
        }
        // Held: the main loop does not run until the one transfer handed over has ended.
        const auto transfers = M2SessionModule::getInstance().sessionDownloadTasks();
        ASSERT_EQ(transfers.size(), 1u);
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (transfers[0]->state() != M2SessionModule::TransferTask::State::Completed &&
               std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_EQ(transfers[0]->state(), M2SessionModule::TransferTask::State::Completed);
        posted.clear();
        events.clear();
        switch (c.control) {
            case Control::Pause:
                if (c.phase == Phase::List) {
                    EXPECT_TRUE(manager.pauseUrlsDownloadByBookID(7, part));
                } else {
                    EXPECT_TRUE(manager.pauseTasksByBookID(7, part));
                }
                break;
            case Control::PauseAll:
                EXPECT_TRUE(manager.pauseAllDownloadTask());
                break;
            case Control::Delete:
                EXPECT_TRUE(manager.deleteChapters({{7, part}}));
                break;
        }
        // Delivered now.
        settle();
        ASSERT_TRUE(waitUntilIdle());
        EXPECT_TRUE(posted.empty()) << "nothing is posted for the cancelled task";
        EXPECT_TRUE(events.empty());
        const auto folder = DEradazFileHelper::getInstance().vComicsRootDirPath() / "7" / std::to_string(part);
        if (c.control == Control::Delete) {
            EXPECT_EQ(partRows(7, part), 0);
            EXPECT_EQ(pageRows(7, part), 0);
            EXPECT_FALSE(std::filesystem::exists(folder));
            continue;
        }
        EXPECT_EQ(partStatus(7, part), c.phase == Phase::List ? 1 : 4);
        EXPECT_EQ(pageRows(7, part), c.phase == Phase::List ? 0 : 2);
        EXPECT_FALSE(std::filesystem::exists(pageFile(7, part, "0")));
        if (c.phase == Phase::Page) EXPECT_EQ(pageStatus(7, part, "0"), 0);

        if (c.control == Control::PauseAll) EXPECT_TRUE(manager.resumeAllDownloadTask());
        else EXPECT_TRUE(manager.resumeTasksByBookID(7, chapter(7, part)));
        ASSERT_TRUE(waitUntilIdle());
        EXPECT_EQ(partStatus(7, part), 6);
        EXPECT_EQ(queryInt("select finish_page from part_download_table where book_id=7 and part_id=?", {part}), 2);
    }
}

// The chapter's ▶, then 编辑 → 开始 on it: each page is fetched once.
TEST_F(DownloadControlTest, AResumeThenAResumeOfTheSameChapterFetchesEachPageOnce) {
    closeGate();
    listReply = [&](long long book, long long part) { return sealedReply(listOf(book, part, 4, true)); };
    auto& manager = DEradazManager::getInstance();
    EXPECT_TRUE(manager.downloadPartsByBookID(7, {chapter(7, 1)}));
    ASSERT_TRUE(runUntil([&] { return manager.pageReadyQueue().size() == 3; }, 20));
    // Page 0 fails; the chapter is paused with 1, 2 and 3 pending.
    setPicture("7_1_0", ServerReply::text(kHtmlPage));
    release("7_1_0");
    ASSERT_TRUE(runUntil([&] { return pageStatus(7, 1, "0") == 1; }, 20));
    EXPECT_TRUE(manager.pauseTasksByBookID(7, 1));
    clearPicture("7_1_0");

    EXPECT_TRUE(manager.resumeTasksByBookID(7, chapter(7, 1)));
    EXPECT_TRUE(manager.resumeChaptersOfBook(7, {1}));
    std::vector<std::string> queued;
    for (const auto& task : manager.pageDownloadingQueue()) queued.push_back(task->pageID);
    for (const auto& task : manager.pageReadyQueue()) queued.push_back(task->pageID);
    std::sort(queued.begin(), queued.end());
    EXPECT_EQ(queued, (std::vector<std::string>{"0", "1", "2", "3"}));

    openGate();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(partStatus(7, 1), 6);
    EXPECT_EQ(queryInt("select finish_page from part_download_table where book_id=7 and part_id=1", {}), 4);
    EXPECT_EQ(eventsNamed(DEradazCommon::kNotifyPageSuccess).size(), 4u);
}

// Pages of a station that refuses requests without its Referer arrive when resumed: the stored
// referer goes with them.
TEST_F(DownloadControlTest, ResumedPagesCarryTheirStoredReferer) {
    guardPictures();
    closeGate();
    listReply = [&](long long book, long long part) { return sealedReply(guardedListOf(book, part, 2)); };
    auto& manager = DEradazManager::getInstance();
    EXPECT_TRUE(manager.downloadPartsByBookID(7, {chapter(7, 1)}));
    ASSERT_TRUE(runUntil([&] { return !manager.pageDownloadingQueue().empty(); }, 20));
    EXPECT_TRUE(manager.pauseTasksByBookID(7, 1));
    openGate();
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_EQ(partStatus(7, 1), 4);

    EXPECT_TRUE(manager.resumeTasksByBookID(7, chapter(7, 1)));
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(partStatus(7, 1), 6);
    for (int page = 0; page < 2; ++page) EXPECT_TRUE(std::filesystem::exists(pageFile(7, 1, std::to_string(page))));
}

TEST_F(DownloadControlTest, DeletingAChapterRemovesItsRowsAndFilesAndTheBookWithItsLastChapter) {
    auto& manager = DEradazManager::getInstance();
    EXPECT_TRUE(manager.downloadPartsByBookID(7, {chapter(7, 1), chapter(7, 2)}));
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_EQ(partStatus(7, 2), 6);
    const auto bookFolder = DEradazFileHelper::getInstance().vComicsRootDirPath() / "7";

    EXPECT_TRUE(manager.deleteChapters({{7, 1}}));
    EXPECT_EQ(partRows(7, 1), 0);
    EXPECT_EQ(pageRows(7, 1), 0);
    EXPECT_FALSE(std::filesystem::exists(bookFolder / "1"));
    EXPECT_TRUE(DBOperator_book_download_table::queryBookIsDownloaded(7)) << "one chapter is left";
    EXPECT_TRUE(std::filesystem::exists(pageFile(7, 2, "0")));

    // Something left in the book's folder by no chapter goes with the last one.
    ASSERT_TRUE(platform::writeFileAtomically(bookFolder / "stray", "x"));
    EXPECT_TRUE(manager.deleteChapters({{7, 2}}));
    EXPECT_EQ(pageRows(7, 2), 0);
    EXPECT_FALSE(DBOperator_book_download_table::queryBookIsDownloaded(7));
    EXPECT_FALSE(std::filesystem::exists(bookFolder));
}

// One book: the download list's pause stops every unfinished chapter in whichever phase it is, so
// each ends at 4; then it resumes them all. Finished chapters and other books are not touched.
TEST_F(DownloadControlTest, ABookIsPausedInBothPhasesAndResumedChapterByChapter) {
    auto& manager = DEradazManager::getInstance();
    EXPECT_TRUE(manager.downloadPartsByBookID(8, {chapter(8, 1)}));
    ASSERT_TRUE(waitUntilIdle());
    closeGate();
    holdListsOf({3}, 2, true);
    listed(7, 4, 2);
    stored(7, 4, 0);
    failedPage(7, 4, 1);
    ASSERT_TRUE(DBOperator_book_download_table::tryUpdateBookDownload(7));
    EXPECT_TRUE(manager.downloadPartsByBookID(7, {chapter(7, 1), chapter(7, 2), chapter(7, 3)}));
    // Chapter 1 done, 2 fetching pages, 3 waiting for its list, 4 ended with a failed page.
    release("7_1_0");
    release("7_1_1");
    ASSERT_TRUE(runUntil([&] { return partStatus(7, 1) == 6 && partStatus(7, 2) == 3 && seenLists().size() == 4; }, 20));

    EXPECT_TRUE(manager.pauseTaskForOneBook(7));
    EXPECT_EQ(partStatus(7, 1), 6);
    for (int part = 2; part <= 4; ++part) EXPECT_EQ(partStatus(7, part), 4) << part;
    EXPECT_EQ(partStatus(8, 1), 6);
    EXPECT_TRUE(manager.urlDownloadingQueue().empty());
    EXPECT_TRUE(manager.pageDownloadingQueue().empty());

    openList();
    openGate();
    EXPECT_TRUE(manager.resumeTasksByBookID(7));
    ASSERT_TRUE(waitUntilIdle());
    for (int part = 1; part <= 4; ++part) EXPECT_EQ(partStatus(7, part), 6) << part;
}

// Everything, as the reader calls it from a background queue while pages run: chapters at 0 and 3
// pause, those at 2 and 5 stay; resume-all resumes every paused chapter, the one the user paused
// by hand before included.
TEST_F(DownloadControlTest, PauseAllFromABackgroundQueueThenResumeAllResumesEveryPausedChapter) {
    ReaderDownloadManager::registerInstance(DEradazManager::sharedPointer());
    auto reader = ReaderDownloadManager::getInstance();
    auto& manager = DEradazManager::getInstance();
    ASSERT_EQ(reader.get(), &manager);

    closeGate();
    holdListsOf({2}, 2, true);
    ASSERT_TRUE(DBOperator_part_download_table::tryUpdatePartUrlDownloadByBookID(7, chapter(7, 3)));
    ASSERT_TRUE(DBOperator_part_download_table::updatePartStatusByBookID(7, 3, 2));
    listed(7, 4, 2);
    stored(7, 4, 0);
    failedPage(7, 4, 1);
    listed(7, 5, 2);
    ASSERT_TRUE(DBOperator_part_download_table::updatePartStatusByBookID(7, 5, 4));
    EXPECT_TRUE(reader->downloadPartsByBookID(7, {chapter(7, 1), chapter(7, 2)}));
    // The chapter's status is stored before its pages are queued: wait for the page in flight too.
    ASSERT_TRUE(runUntil([&] {
        return partStatus(7, 1) == 3 && seenLists().size() == 2 && manager.pageDownloadingQueue().size() == 1;
    }, 20));

    auto onBackgroundQueue = [](std::function<void()> call) {
        platform::GlobalQueue::async(std::move(call));
        platform::GlobalQueue::drain();
    };
    onBackgroundQueue([reader] { EXPECT_TRUE(reader->pauseAllDownloadTask()); });
    const std::vector<int> paused = {4, 1, 2, 5, 4};
    for (int part = 1; part <= 5; ++part) EXPECT_EQ(partStatus(7, part), paused[part - 1]) << part;
    EXPECT_TRUE(manager.urlDownloadingQueue().empty());
    EXPECT_TRUE(manager.pageDownloadingQueue().empty());
    EXPECT_TRUE(manager.pageReadyQueue().empty());

    // What was in flight when pausing changes nothing when it arrives.
    openList();
    openGate();
    settle();
    ASSERT_TRUE(waitUntilIdle());
    for (int part = 1; part <= 5; ++part) EXPECT_EQ(partStatus(7, part), paused[part - 1]) << part;
    EXPECT_TRUE(eventsNamed(DEradazCommon::kNotifyPartUrlFail).empty());

    onBackgroundQueue([reader] { EXPECT_TRUE(reader->resumeAllDownloadTask()); });
    ASSERT_TRUE(waitUntilIdle());
    const std::vector<int> resumed = {6, 6, 2, 5, 6};
    for (int part = 1; part <= 5; ++part) EXPECT_EQ(partStatus(7, part), resumed[part - 1]) << part;
}

// Resume-all knows nothing but the tables: chapters paused one by one, after pause-all or by an
// earlier process (a fresh manager), are all resumed; other books too.
TEST_F(DownloadControlTest, ResumeAllResumesChaptersPausedByHandAndByAnEarlierProcess) {
    closeGate();
    listReply = [&](long long book, long long part) { return sealedReply(listOf(book, part, 2, true)); };
    auto& manager = DEradazManager::getInstance();
    EXPECT_TRUE(manager.downloadPartsByBookID(7, {chapter(7, 1), chapter(7, 2)}));
    ASSERT_TRUE(runUntil([&] { return partStatus(7, 1) == 3 && partStatus(7, 2) == 3; }, 20));
    EXPECT_TRUE(manager.pauseAllDownloadTask());
    EXPECT_TRUE(manager.resumeTasksByBookID(7, chapter(7, 2)));
    EXPECT_TRUE(manager.pauseTasksByBookID(7, 2));
    // Paused by an earlier process: one in the page phase, one before its list.
    listed(8, 1, 2);
    ASSERT_TRUE(DBOperator_part_download_table::updatePartStatusByBookID(8, 1, 4));
    ASSERT_TRUE(DBOperator_part_download_table::tryUpdatePartUrlDownloadByBookID(8, chapter(8, 2)));
    ASSERT_TRUE(DBOperator_part_download_table::updatePartStatusByBookID(8, 2, 1));
    DEradazManager::resetForTesting();

    openGate();
    EXPECT_TRUE(DEradazManager::getInstance().resumeAllDownloadTask());
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(partStatus(7, 1), 6);
    EXPECT_EQ(partStatus(7, 2), 6);
    EXPECT_EQ(partStatus(8, 1), 6);
    EXPECT_EQ(partStatus(8, 2), 6);
}

// An accepted pre-read, as the reader queues it: a chapter without an address and of version "1"
// asks for its list with "null" and "1" and downloads.
TEST_F(DownloadControlTest, APreReadThroughTheReadersManagerIsQueuedAndDownloaded) {
    ReaderDownloadManager::registerInstance(DEradazManager::sharedPointer());
    DPartModel model = chapter(7, 1);
    model.partUrl = nullptr;
    model.partVersion = std::make_shared<const std::string>("1");
    DPartModel second = chapter(7, 2);
    second.partUrl = std::make_shared<const std::string>("");
    second.partVersion = nullptr;
    EXPECT_TRUE(ReaderDownloadManager::getInstance()->downloadPartsByBookID(7, {model, second}));
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(partStatus(7, 1), 6);
    EXPECT_EQ(partStatus(7, 2), 6);
    const auto lists = seenLists();
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0].body.value("parturl", ""), "null");
    EXPECT_EQ(lists[0].body.value("partversion", ""), "1");
    EXPECT_EQ(lists[1].body.value("parturl", ""), "null");
    EXPECT_EQ(lists[1].body.value("partversion", ""), "null");
}

}  // namespace
