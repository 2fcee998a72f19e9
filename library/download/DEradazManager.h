#pragma once
// The process-wide download engine. It queues the page-list requests and the page pictures of the
// chapters the reader chose, lets a bounded number of each kind run through the background transfer
// module (1 of each kind in the foreground, 50 in the background), applies every result to the
// download tables and page files on "DEradazManager_SerialQueue", one at a time, and tells the
// screens what happened through the "DEradazCommon_Nofity_" events, the finish message
// ("kFinishDownloadNotification") and a local notification when a whole book is downloaded.
//
// Four queues live in memory under the manager's lock: page-list tasks waiting and running, page
// tasks waiting and running. A task is in exactly one of them or gone. The tables are the lasting
// record: after a start `startAllUnfinishedTasks` rebuilds the queues from them, after checking
// that every stored page still has its whole file.
//
// A result whose task is no longer in a running queue (its chapter was paused or deleted) does
// nothing. A page-list task is handed over only while the sealed channel's key, vector and token
// are held; otherwise the exchange runs first, and the task is sealed at hand-over with what is
// held then. A page-list reply "token expired" (901) or "key expired" (902) renews the token or key
// and queues the chapter again, at most three times; after that the chapter's page list fails.
//
// Control operations (pause, resume, delete; of a chapter, the chapters a person chose, books,
// everything) are each one step, whatever number of chapters a person's action names: their rows
// change in one transaction on the serial queue, after any result being applied, so that a result
// and a control call never interleave, and the queues follow only once it has committed. A result
// still waiting there when its chapter is paused or deleted does nothing. Each committed control
// posts "DEradazCommon_Nofity_PartsChanged", so that every screen showing the chapters or a
// comic's state reads them again.
//
// Lock order: the manager's lock, then the transfer module's. Table and file work runs outside the
// manager's lock.
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/store/DBookModel.h"
#include "core/store/DPartModel.h"
#include "library/download/DPageTask.h"
#include "library/download/DUrlsTask.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/SerialQueue.h"
#include "platform/ui/AlertView.h"
#include "reader/state/ReaderDownloadManager.h"

class DEradazManager : public ReaderDownloadManager,
                       public platform::ui::AlertViewDelegate,
                       public std::enable_shared_from_this<DEradazManager> {
public:
    static constexpr long kForegroundConcurrentCount = 1;
    static constexpr long kBackgroundConcurrentCount = 50;
    // Page-list renewals after 901 or 902 replies before the chapter's page list fails.
    static constexpr int kMaxSealRenewals = 3;
    // The finish message and the local notification's body, around the book's name.
    static constexpr const char* kFinishMessageSuffix = "下载完成！";
    static constexpr const char* kLocalNotificationPrefix = "《";
    static constexpr const char* kLocalNotificationSuffix = "》的全部章节已经下载完成了，快来查看吧～";
    static constexpr double kLocalNotificationDelaySeconds = 5.0;

    // The mobile-data alert, which the manager shows and answers.
    static constexpr long kMobileDataAlertTag = 6001;
    static constexpr const char* kMobileDataAlertTitle = "Pellivar";
    static constexpr const char* kMobileDataAlertMessage = "当前为非WiFi网络，继续下载将消耗流量。是否继续下载？";
    static constexpr const char* kMobileDataAlertContinue = "继续下载";
    static constexpr const char* kMobileDataAlertPause = "暂停下载";
    // What a screen says of a pause or a start the tables could not keep (a full disk).
    static constexpr const char* kPauseFailedMessage = "暂停失败，请重试";
    static constexpr const char* kStartFailedMessage = "开始下载失败，请重试";
    // Posted by the settings screen when the Wi-Fi-only setting changes.
    static constexpr const char* kWiFiOnlyChangedNotification = "Global_NotificationName_WiFiOnly_Changed";

    // The shared instance, made on the first call (thread-safe) and kept for the process. It
    // observes the Wi-Fi-only setting and the reachability monitor from then on.
    static DEradazManager& getInstance();
    // The shared instance as the reader's download manager.
    static std::shared_ptr<DEradazManager> sharedPointer();
    // Tests: drops the shared instance (its running transfers are cancelled), so that the next
    // getInstance starts with empty queues.
    static void resetForTesting();

    // 50 while the application is in the background state, 1 otherwise. Safe from any thread.
    static long comicManagerMaxConcurrentCount();

    // Queues chapters: the book row and each chapter's row back to 0, in one transaction, then one
    // page-list task per chapter in list order; then hands over what the limit allows. False when
    // the rows could not be stored (a full disk): then no chapter is queued and no row written.
    [[nodiscard]] bool downloadPartsByBookID(long long bookId, const std::vector<DPartModel>& parts) override;

    // The rows as the lists show them: a chapter that ended failed while its status could not be
    // stored (a full disk) shows that failure for as long as its stored row is as it was then and
    // no task of it runs again.
    void showUnrecordedEnds(std::vector<DPartModel>& parts) const;
    // The download list's comics as it shows them: a comic with such a chapter takes the run state
    // its chapters then show.
    void showUnrecordedEnds(std::vector<DBookModel>& books) const;

    // ---- control of one chapter (any thread) ----
    // Every control call is one step, all or nothing, and answers whether the tables took the
    // change. One they can't keep (no room for it) leaves the chapters as they hold them: a pause
    // puts the tasks it took back into the queues where they stood, so that what runs is what the
    // screens and the next start read.
    // Page-list phase: the chapter's tasks leave the queues (a running one is cancelled) and the
    // chapter goes to 1, whatever it was.
    [[nodiscard]] bool pauseUrlsDownloadByBookID(long long bookId, long long partID);
    // Page phase: the chapter's tasks leave the queues (running ones are cancelled) and the chapter
    // goes to 4, whatever it was.
    [[nodiscard]] bool pauseTasksByBookID(long long bookId, long long partID);
    // Resume and retry at once: the chapter goes to 3, its failed pages back to pending, and its
    // pending pages are queued in page order with their stored referer. A chapter with no pending
    // page (none listed yet, or every page stored) requests its page list again. A chapter without a
    // row is left alone.
    [[nodiscard]] bool resumeTasksByBookID(long long bookId, const DPartModel& partModel);
    // Removes the chapters' (book, chapter) rows in one transaction, with the book row of a book left
    // without chapters, then cancels their tasks and removes their files (and the folder of a book
    // that lost its last chapter). False, with nothing changed, when the rows could not be deleted:
    // either every chapter is deleted or none is.
    [[nodiscard]] bool deleteChapters(const std::vector<std::pair<long long, long long>>& chapters);

    // ---- chapters a person chose of one book (the edit bar of the comic's download screen) ----
    // One step for them all: every chapter named stops, whichever phase it is in, and goes to 4.
    [[nodiscard]] bool pauseChaptersOfBook(long long bookId, const std::vector<long long>& partIDs);
    // One step for them all: each is resumed and retried as resumeTasksByBookID says.
    [[nodiscard]] bool resumeChaptersOfBook(long long bookId, const std::vector<long long>& partIDs);

    // ---- whole books: every chapter not finished, oldest queued first ----
    // One step for every chapter of every book named, with the books' run state: all or nothing.
    [[nodiscard]] bool pauseTaskForOneBook(long long bookId);
    [[nodiscard]] bool resumeTasksByBookID(long long bookId);
    [[nodiscard]] bool pauseBooks(const std::vector<long long>& bookIds);
    [[nodiscard]] bool resumeBooks(const std::vector<long long>& bookIds);
    // Removes the books' downloads: every chapter's rows, then the book rows (also of a book without
    // chapter rows), in one transaction; then their tasks, files and folders. False, with nothing
    // changed, when the rows could not be deleted.
    [[nodiscard]] bool deleteBooks(const std::vector<long long>& bookIds);

    // ---- everything (any thread; the reading screen calls them from a background queue) ----
    // Chapters at 0 go to 1 and chapters at 3 to 4; those at 2 and 5 stay. In one transaction: when
    // it can't be stored (false) every chapter goes on, in the order it had.
    [[nodiscard]] bool pauseAllDownloadTask() override;
    // Resumes every chapter at 1, then every chapter at 4 (oldest queued first), whoever paused it,
    // in one transaction: when it can't be stored (false) every chapter stays paused.
    [[nodiscard]] bool resumeAllDownloadTask() override;

    // ---- network events (main loop) ----
    // With the Wi-Fi-only setting on, on mobile data and pages pending: the mobile-data alert.
    void onWiFiOnlyChanged(const platform::Notification& notification);
    // Stores the reachability status under "Global_UserDefaultsKey_LastNetworkStatus"; with the
    // Wi-Fi-only setting on, a move to mobile data from anything else, with pages pending, shows the
    // mobile-data alert.
    void onReachabilityChanged(const platform::Notification& notification);
    // The answer to the mobile-data alert: "暂停下载" pauses everything and posts
    // "DEradazCommon_Nofity_AllTaskPause"; "继续下载" and alerts of other tags change nothing.
    void alertViewClickedButtonAtIndex(platform::ui::AlertView& alertView, int buttonIndex) override;

    // Hand waiting tasks over up to the limit (the *WhenInterBackground forms up to 50).
    void tryExecuteUrlsTask();
    void tryExecuteTask();
    void tryExecuteUrlsTaskWhenInterBackground();
    void tryExecuteTaskWhenInterBackground();

    // Starts (true) or stops (false) taking the transfer module's results for the task.
    void handleTaskNotification(bool flag, const std::shared_ptr<DTask>& task);
    // The transfer module's results (main loop): queued on the serial queue without waiting.
    void onTaskSuccess(const platform::Notification& notification);
    void onTaskFail(const platform::Notification& notification);

    // Start-up recovery: every stored page whose file is missing or not of its recorded size goes
    // back to pending, and so does one of a chapter written since its files were last flushed whose
    // CRC-32 differs from the recorded one (those chapters' files are then flushed); then chapters
    // at 0 and 2, and those at 3 without page rows, are requested again and pending pages of
    // chapters at 3 and failed pages of chapters at 5 are queued with their stored referer, oldest
    // chapter first. Nothing that already has a task is queued twice. Runs on the serial queue;
    // returns once it is done.
    void startAllUnfinishedTasks();
    // Checks one book's stored pages against their recorded size and CRC-32 on the serial queue; a
    // damaged or missing page goes back to pending and is fetched again. Returns at once.
    void verifyStoredPagesByBookID(long long bookId);

    // The local notification of a book whose every chapter is finished.
    static void checkBookDownloadFinishedAndNotifyWithBookId(long long bookId);
    // The finish message: with the setting on, "kFinishDownloadNotification" with `toastText`, on
    // the main loop.
    void tryToastPartSuccess();
    void tryToastPartSuccessOnMainThread();

    long long downloadingBookId() const;
    std::string toastText() const;
    platform::SerialQueue& dSerialQueue();

    // The queues as they stand (tests and the download screens).
    std::vector<std::shared_ptr<DUrlsTask>> urlReadyQueue() const;
    std::vector<std::shared_ptr<DUrlsTask>> urlDownloadingQueue() const;
    std::vector<std::shared_ptr<DPageTask>> pageReadyQueue() const;
    std::vector<std::shared_ptr<DPageTask>> pageDownloadingQueue() const;

    DEradazManager();
    ~DEradazManager() override;
    DEradazManager(const DEradazManager&) = delete;
    DEradazManager& operator=(const DEradazManager&) = delete;

private:
    struct Queues;
    void start();
    // Under the lock.
    void handOverUrls(long limit);
    void handOverPages(long limit);
    bool hasTaskForPage(long long bookId, long long partId, const std::string& pageId) const;
    bool hasTaskForPart(long long bookId, long long partId) const;
    bool hasPagesQueuedForPart(long long bookId, long long partId) const;
    // No task is queued or running: the last one just ended, and the memory kept for reusing
    // transfer bodies goes back to the system.
    bool queuesEmpty() const;
    // One page task per page that has none, with the page's stored referer.
    void appendPages(const std::vector<DPageModel>& pages);
    void runSealedExchange();
    // Removes the chapter's tasks of one kind from both queues, cancelling running ones; answers
    // the tasks removed, in queue order (running first).
    std::vector<std::shared_ptr<DUrlsTask>> dropUrlTasks(long long bookId, long long partId);
    std::vector<std::shared_ptr<DPageTask>> dropPageTasks(long long bookId, long long partId);
    // The one step every control takes (pause, resume, start, delete; of a chapter, chosen chapters, books,
    // everything): the chapters' tasks leave the queues when the control stops them, their rows
    // change in one transaction on the serial queue (with their books' run state), and only once
    // that has committed do the queues follow it; a control whose rows can't be stored puts every
    // task it took back where it stood, so that what runs, in its order, is what the tables hold.
    using Chapter = std::pair<long long, long long>;  // (book, chapter)
    struct Control {
        // Chapters named by the caller: a control that stops them takes their tasks out at once,
        // so that no result waiting on the serial queue is applied to them.
        std::vector<Chapter> chapters;
        // Chapters read on the serial queue, added to those named (pause-all reads the tables there,
        // so that no result moves a chapter between the reading and the change).
        std::function<std::vector<Chapter>()> chaptersOnQueue;
        bool stopsTasks = false;
        // Inside the transaction: the chapters' rows. False when a statement fails.
        std::function<bool(const std::vector<Chapter>&)> store;
        // On the serial queue, once the transaction has committed.
        std::function<void(const std::vector<Chapter>&)> act;
    };
    struct Taken;
    [[nodiscard]] bool runControl(const Control& control);
    void takeTasks(Taken& taken, const std::vector<Chapter>& chapters);
    void putBack(const Taken& taken);
    // Pauses the chapters (named, or read on the serial queue) at `status`, or at 1 for those at 0
    // and 4 for the others when `status` is 0.
    [[nodiscard]] bool pauseChapters(std::vector<Chapter> chapters, int status,
                                     std::function<std::vector<Chapter>()> chaptersOnQueue = {});
    // Resume and retry together: see resumeTasksByBookID.
    [[nodiscard]] bool resumeChapters(std::vector<Chapter> chapters,
                                      std::function<std::vector<Chapter>()> chaptersOnQueue = {});
    // Under the lock: the chapter's page-list task at the end of the waiting queue, unless it has one.
    void queueList(const DPartModel& part);
    void showMobileDataAlert();

    // On the serial queue.
    void onTaskSuccessInBackground(const std::shared_ptr<DTask>& task);
    void onTaskFailInBackground(const std::shared_ptr<DTask>& task);
    void urlsSucceeded(const std::shared_ptr<DUrlsTask>& task);
    void urlsFailed(const std::shared_ptr<DUrlsTask>& task);
    void pageSucceeded(const std::shared_ptr<DPageTask>& task);
    void pageFailed(const std::shared_ptr<DPageTask>& task);
    void partUrlFailed(long long bookId, long long partId);
    void pageEndedFailed(const std::shared_ptr<DPageTask>& task);
    void partEndedUnrecorded(long long bookId, long long partId);
    // Keeps a chapter's failed status that could not be stored, beside the stored one it replaces.
    void keepUnrecordedEnd(long long bookId, long long partId, int failed);
    void verifyStoredPages(long long bookId);
    void recover();

    mutable std::recursive_mutex mutex_;
    std::unique_ptr<Queues> queues_;
    std::vector<std::unique_ptr<platform::NotificationCenter::Token>> observers_;
};
