// The download manager's control operations: pausing, resuming, retrying and deleting chapters,
// per chapter, per book and for everything, and the answers to network changes while the Wi-Fi-only
// setting is on.
//
// Queue changes happen at once under the lock, so that a result still waiting on the serial queue
// finds its task gone and does nothing. The table and file work then runs on the serial queue
// (synchronously; inline when the caller is already there), after any result being applied, so a
// result never writes a file or a row of a chapter that a control call has just changed. A change
// the tables can't keep (a full disk) is undone in the queues too, and the call answers false: the
// tables are what the screens show and what the next start goes on from.
#include <algorithm>
#include <iterator>
#include <optional>
#include <set>
#include <utility>

#include "core/net/NetHTTPServer.h"
#include "core/store/DBOperator_book_download_table.h"
#include "core/store/DBOperator_page_download_table.h"
#include "core/store/DBOperator_part_download_table.h"
#include "core/store/DEradazFileHelper.h"
#include "core/util/SettingsKeys.h"
#include "core/util/Tool.h"
#include "core/util/ViewUtils.h"
#include "library/download/DEradazCommon.h"
#include "library/download/DEradazManager.h"
#include "library/download/DEradazManagerQueues.h"
#include "library/download/M2SessionModule.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/Reachability.h"
#include "platform/runtime/MainLoop.h"

namespace {

template <class Queue>
bool anyOfChapter(const Queue& queue, long long bookId, long long partId) {
    return std::any_of(queue.begin(), queue.end(),
                       [&](const auto& task) { return task->bookID == bookId && task->partID == partId; });
}

bool hasPendingPages() { return !DBOperator_page_download_table::queryAllDownloadingPages().empty(); }

}  // namespace

// ---- queue steps, under the lock ----

std::vector<std::shared_ptr<DUrlsTask>> DEradazManager::dropUrlTasks(long long bookId, long long partId) {
    auto& q = *queues_;
    auto ofChapter = [&](const std::shared_ptr<DUrlsTask>& t) { return t->bookID == bookId && t->partID == partId; };
    std::vector<std::shared_ptr<DUrlsTask>> dropped;
    for (auto it = q.urlDownloading.begin(); it != q.urlDownloading.end();) {
        if (!ofChapter(*it)) {
            ++it;
            continue;
        }
        q.observed.erase(*it);
        M2SessionModule::getInstance().cancelTask(*it);
        dropped.push_back(*it);
        it = q.urlDownloading.erase(it);
    }
    std::copy_if(q.urlReady.begin(), q.urlReady.end(), std::back_inserter(dropped), ofChapter);
    std::erase_if(q.urlReady, ofChapter);
    return dropped;
}

std::vector<std::shared_ptr<DPageTask>> DEradazManager::dropPageTasks(long long bookId, long long partId) {
    auto& q = *queues_;
    auto ofChapter = [&](const std::shared_ptr<DPageTask>& t) { return t->bookID == bookId && t->partID == partId; };
    std::vector<std::shared_ptr<DPageTask>> dropped;
    for (auto it = q.pageDownloading.begin(); it != q.pageDownloading.end();) {
        if (!ofChapter(*it)) {
            ++it;
            continue;
        }
        q.observed.erase(*it);
        M2SessionModule::getInstance().cancelTask(*it);
        dropped.push_back(*it);
        it = q.pageDownloading.erase(it);
    }
    std::copy_if(q.pageReady.begin(), q.pageReady.end(), std::back_inserter(dropped), ofChapter);
    std::erase_if(q.pageReady, ofChapter);
    return dropped;
}

void DEradazManager::restoreUrlTasks(const std::vector<std::shared_ptr<DUrlsTask>>& tasks) {
    auto& q = *queues_;
    for (auto it = tasks.rbegin(); it != tasks.rend(); ++it) {
        const auto& task = *it;
        if (!task->inputInfo || hasTaskForPart(task->bookID, task->partID)) continue;
        auto again = DUrlsTask::initWithInputInfo(*task->inputInfo);
        again->sealRenewals = task->sealRenewals;
        q.urlReady.push_front(std::move(again));
    }
}

void DEradazManager::restorePageTasks(const std::vector<std::shared_ptr<DPageTask>>& tasks) {
    auto& q = *queues_;
    for (auto it = tasks.rbegin(); it != tasks.rend(); ++it) {
        const auto& task = *it;
        if (!task->urlString || hasTaskForPage(task->bookID, task->partID, task->pageID)) continue;
        auto again = DPageTask::initWithUrlString(*task->urlString);
        again->bookID = task->bookID;
        again->partID = task->partID;
        again->pageID = task->pageID;
        again->refererUrl = task->refererUrl;
        q.pageReady.push_front(std::move(again));
    }
}

// ---- shared control steps ----

bool DEradazManager::pauseUrls(long long bookId, long long partId) {
    std::vector<std::shared_ptr<DUrlsTask>> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped = dropUrlTasks(bookId, partId);
    }
    bool stored = false;
    dSerialQueue().sync([&] { stored = storeUrlsPause(bookId, partId, dropped); });
    tryExecuteUrlsTask();
    return stored;
}

bool DEradazManager::storeUrlsPause(long long bookId, long long partId,
                                    std::vector<std::shared_ptr<DUrlsTask>>& dropped) {
    {
        // Again: a result applied meanwhile may have queued the chapter again (a renewed list).
        std::lock_guard lock(mutex_);
        auto again = dropUrlTasks(bookId, partId);
        dropped.insert(dropped.end(), again.begin(), again.end());
    }
    // The chapter's stored status is the only record of the pause: the screens show it and the next
    // start goes on from it. A pause it can't keep is undone, so the chapter runs as stored.
    if (DBOperator_part_download_table::updatePartStatusByBookID(bookId, partId,
                                                                 PartDownloadStatus::PausedBeforeList))
        return true;
    std::lock_guard lock(mutex_);
    restoreUrlTasks(dropped);
    return false;
}

bool DEradazManager::pausePages(long long bookId, long long partId) {
    std::vector<std::shared_ptr<DPageTask>> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped = dropPageTasks(bookId, partId);
    }
    bool stored = false;
    dSerialQueue().sync([&] { stored = storePagesPause(bookId, partId, dropped); });
    tryExecuteTask();
    return stored;
}

bool DEradazManager::storePagesPause(long long bookId, long long partId,
                                     std::vector<std::shared_ptr<DPageTask>>& dropped) {
    {
        // Again: a page list applied meanwhile may have queued the chapter's pages.
        std::lock_guard lock(mutex_);
        auto again = dropPageTasks(bookId, partId);
        dropped.insert(dropped.end(), again.begin(), again.end());
    }
    // As in storeUrlsPause: a pause the chapter's row can't keep is undone.
    if (DBOperator_part_download_table::updatePartStatusByBookID(bookId, partId, PartDownloadStatus::Paused))
        return true;
    std::lock_guard lock(mutex_);
    restorePageTasks(dropped);
    return false;
}

// Resume and retry alike: the chapter to 3 with its failed pages back to pending, its pending pages
// queued in page order with their stored referer. With nothing pending (no page list yet, or every
// page stored) the chapter asks for its page list again, so that no chapter is left at 3 with
// nothing queued. A chapter without a row (deleted meanwhile) is not brought back.
bool DEradazManager::requeuePart(long long bookId, long long partId) {
    std::vector<DPageModel> pending;
    std::optional<DPartModel> row;
    dSerialQueue().sync([&] {
        pending = DBOperator_part_download_table::onRetryFailPagesByBookID(bookId, partId);
        if (!pending.empty()) return;
        for (auto& part : DBOperator_part_download_table::queryDownloadPartsByBookID(bookId)) {
            if (part.partID == partId) row = std::move(part);
        }
    });
    if (!pending.empty()) {
        DEradazCommon::sortPages(pending);
        std::lock_guard lock(mutex_);
        appendPages(pending);
        handOverPages(comicManagerMaxConcurrentCount());
        return true;
    }
    // Nothing pending, or the chapter's row could not be changed (a full disk): the page list is
    // asked for again, which answers whether that was stored.
    return !row || downloadPartsByBookID(bookId, {*row});
}

// ---- one chapter ----

bool DEradazManager::pauseUrlsDownloadByBookID(long long bookId, long long partID) { return pauseUrls(bookId, partID); }

bool DEradazManager::pauseTasksByBookID(long long bookId, long long partID) { return pausePages(bookId, partID); }

bool DEradazManager::resumeTasksByBookID(long long bookId, const DPartModel& partModel) {
    return requeuePart(bookId, partModel.partID);
}

bool DEradazManager::retryTasksByBookID(long long bookId, long long partID) { return requeuePart(bookId, partID); }

bool DEradazManager::deleteTasksByBookID(long long bookId, long long partID) { return deleteChapters({{bookId, partID}}); }

bool DEradazManager::deleteChapters(const std::vector<std::pair<long long, long long>>& chapters) {
    if (chapters.empty()) return true;
    // The transfers stop at once, so that no result waiting on the serial queue writes a page of a
    // chapter being deleted; chapters that were coming are noted to go on should the rows stay.
    std::vector<std::pair<long long, long long>> coming;
    {
        std::lock_guard lock(mutex_);
        bool listRunning = false;
        for (const auto& [bookId, partID] : chapters) {
            const auto& q = *queues_;
            if (anyOfChapter(q.urlReady, bookId, partID) || anyOfChapter(q.urlDownloading, bookId, partID) ||
                anyOfChapter(q.pageReady, bookId, partID) || anyOfChapter(q.pageDownloading, bookId, partID))
                coming.emplace_back(bookId, partID);
            listRunning = anyOfChapter(q.urlDownloading, bookId, partID) || listRunning;
            dropUrlTasks(bookId, partID);
            dropPageTasks(bookId, partID);
        }
        if (listRunning) handOverUrls(comicManagerMaxConcurrentCount());
    }
    bool deleted = false;
    dSerialQueue().sync([&] {
        {
            // Again: a result applied meanwhile may have queued a chapter's list or pages.
            std::lock_guard lock(mutex_);
            for (const auto& [bookId, partID] : chapters) {
                dropUrlTasks(bookId, partID);
                dropPageTasks(bookId, partID);
            }
        }
        // Rows first, all in one transaction: a deletion the database can't store (no room for its
        // log) changes nothing, so the chapters keep their pages and what the lists show of them.
        // Only once the rows are gone do the files go, which frees their room: a process ended
        // between the two steps leaves files of no chapter, never pages called stored without their
        // files (which the next start would fetch again for a chapter the user deleted). A later
        // delete of the chapter removes such files.
        deleted = DBOperator_part_download_table::deleteDownloadedChapters(chapters);
        if (!deleted) return;
        auto& files = DEradazFileHelper::getInstance();
        std::set<long long> books;
        // The rows are gone, so no list names these files any more: a file that can't be removed
        // only holds its room, and the next deletion of the chapter or book removes it.
        for (const auto& [bookId, partID] : chapters) {
            (void)files.removePartByBookID(bookId, partID);
            books.insert(bookId);
        }
        // A book whose last chapter went: whatever is left in its folders belongs to no chapter.
        for (long long bookId : books) {
            if (!DBOperator_part_download_table::queryDownloadPartsByBookID(bookId).empty()) continue;
            (void)files.removeDir(files.vComicsRootDirPath() / std::to_string(bookId));
            (void)files.removeDir(files.comicsRootDirPath() / std::to_string(bookId));
        }
    });
    // A deletion that was not stored leaves the chapters as they were: those that were coming go on
    // from what their rows hold.
    if (!deleted) {
        // Their rows are as they were; a chapter that can't be queued again from them (no room for
        // its resume either) waits for the next start, which rebuilds the queues from the rows.
        for (const auto& [bookId, partID] : coming) (void)requeuePart(bookId, partID);
    }
    tryExecuteUrlsTask();
    tryExecuteTask();
    return deleted;
}

// ---- one book ----

bool DEradazManager::pauseUrlsTaskForOneBook(long long bookId) {
    bool stored = true;
    for (const auto& part : DBOperator_part_download_table::queryDownloadPartsByBookID(bookId, false)) {
        stored = pauseUrlsDownloadByBookID(bookId, part.partID) && stored;
    }
    return stored;
}

bool DEradazManager::pauseTaskForOneBook(long long bookId) {
    bool stored = true;
    for (const auto& part : DBOperator_part_download_table::queryDownloadPartsByBookID(bookId, false)) {
        stored = pauseTasksByBookID(bookId, part.partID) && stored;
    }
    return stored;
}

bool DEradazManager::resumeTasksByBookID(long long bookId) {
    bool stored = true;
    for (const auto& part : DBOperator_part_download_table::queryDownloadPartsByBookID(bookId, false)) {
        stored = resumeTasksByBookID(bookId, part) && stored;
    }
    return stored;
}

// ---- everything ----

bool DEradazManager::pauseAllDownloadTask() {
    bool stored = true;
    // On the serial queue, so that no result moves a chapter between the query and its pause:
    // chapters at 2 and 5 stay as they are. A chapter whose pause its row can't keep goes on.
    dSerialQueue().sync([&] {
        for (const auto& part : DBOperator_part_download_table::queryPartsByStatus(PartDownloadStatus::Queued)) {
            std::vector<std::shared_ptr<DUrlsTask>> dropped;
            stored = storeUrlsPause(part.bookID, part.partID, dropped) && stored;
        }
        for (const auto& part : DBOperator_part_download_table::queryPartsByStatus(PartDownloadStatus::Downloading)) {
            std::vector<std::shared_ptr<DPageTask>> dropped;
            stored = storePagesPause(part.bookID, part.partID, dropped) && stored;
        }
    });
    tryExecuteUrlsTask();
    tryExecuteTask();
    return stored;
}

bool DEradazManager::resumeAllDownloadTask() {
    bool stored = true;
    // Every paused chapter, also one the user paused by hand or one paused by an earlier process:
    // the tables are the only record of what is paused.
    for (int status : {PartDownloadStatus::PausedBeforeList, PartDownloadStatus::Paused}) {
        for (const auto& part : DBOperator_part_download_table::queryPartsByStatus(status)) {
            stored = requeuePart(part.bookID, part.partID) && stored;
        }
    }
    return stored;
}

// ---- network events ----

void DEradazManager::onWiFiOnlyChanged(const platform::Notification&) {
    if (Tool::isWifiOnly() && NetHTTPServer::isWWAN() && hasPendingPages()) showMobileDataAlert();
}

void DEradazManager::onReachabilityChanged(const platform::Notification&) {
    // The monitor's own status, not what the notice carries.
    const int status = platform::net::Reachability::shared().currentReachabilityStatus();
    auto& defaults = platform::UserDefaults::standard();
    if (Tool::isWifiOnly()) {
        const auto last = defaults.stringForKey(kUserDefaultsKey_LastNetworkStatus);
        const bool wasOnMobileData = last && *last == std::to_string(platform::net::Reachability::kReachableViaWWAN);
        if (!wasOnMobileData && status == platform::net::Reachability::kReachableViaWWAN && hasPendingPages()) {
            std::weak_ptr<DEradazManager> weak = weak_from_this();
            platform::MainLoop::instance().post([weak] {
                if (auto self = weak.lock()) self->showMobileDataAlert();
            });
        }
    }
    // Only spares a second mobile-data alert for the same change; one not kept may show it again.
    (void)defaults.setObject(kUserDefaultsKey_LastNetworkStatus, platform::Value(std::to_string(status)));
    defaults.synchronize();
}

void DEradazManager::showMobileDataAlert() {
    {
        std::lock_guard lock(mutex_);
        // One alert at a time: a second reason to ask while it is shown asks nothing new.
        if (auto shown = queues_->mobileDataAlert.lock(); shown && shown->isVisible()) return;
    }
    auto alert = platform::ui::AlertView::create(kMobileDataAlertTitle, kMobileDataAlertMessage, weak_from_this(),
                                                 std::string(kMobileDataAlertContinue), {kMobileDataAlertPause});
    alert->setTag(kMobileDataAlertTag);
    {
        std::lock_guard lock(mutex_);
        queues_->mobileDataAlert = alert;
    }
    alert->show();
}

void DEradazManager::alertViewClickedButtonAtIndex(platform::ui::AlertView& alertView, int buttonIndex) {
    if (alertView.tag() != kMobileDataAlertTag) return;
    if (buttonIndex != alertView.firstOtherButtonIndex()) return;
    // "继续下载" changes nothing: transfers handed over while the setting is on stay off mobile
    // data and wait for Wi-Fi. The lists mark every running chapter paused at the event: it is
    // posted only when every pause was stored; otherwise the person is told the pause failed, and
    // the lists show the chapters as they were until they load again.
    if (pauseAllDownloadTask()) platform::NotificationCenter::defaultCenter().post(DEradazCommon::kNotifyAllTaskPause);
    else ViewUtils::showToast(kPauseFailedMessage);
}
