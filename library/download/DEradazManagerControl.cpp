// The download manager's control operations: pausing, resuming, retrying and deleting chapters,
// per chapter, per book and for everything, and the answers to network changes while the Wi-Fi-only
// setting is on.
//
// Queue changes happen at once under the lock, so that a result still waiting on the serial queue
// finds its task gone and does nothing. The table and file work then runs on the serial queue
// (synchronously; inline when the caller is already there), after any result being applied, so a
// result never writes a file or a row of a chapter that a control call has just changed.
#include <algorithm>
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

void DEradazManager::dropUrlTasks(long long bookId, long long partId) {
    auto& q = *queues_;
    auto ofChapter = [&](const std::shared_ptr<DUrlsTask>& t) { return t->bookID == bookId && t->partID == partId; };
    std::erase_if(q.urlReady, ofChapter);
    for (auto it = q.urlDownloading.begin(); it != q.urlDownloading.end();) {
        if (!ofChapter(*it)) {
            ++it;
            continue;
        }
        q.observed.erase(*it);
        M2SessionModule::getInstance().cancelTask(*it);
        it = q.urlDownloading.erase(it);
    }
}

void DEradazManager::dropPageTasks(long long bookId, long long partId) {
    auto& q = *queues_;
    auto ofChapter = [&](const std::shared_ptr<DPageTask>& t) { return t->bookID == bookId && t->partID == partId; };
    std::erase_if(q.pageReady, ofChapter);
    for (auto it = q.pageDownloading.begin(); it != q.pageDownloading.end();) {
        if (!ofChapter(*it)) {
            ++it;
            continue;
        }
        q.observed.erase(*it);
        M2SessionModule::getInstance().cancelTask(*it);
        it = q.pageDownloading.erase(it);
    }
}

// ---- shared control steps ----

void DEradazManager::pauseUrls(long long bookId, long long partId) {
    {
        std::lock_guard lock(mutex_);
        dropUrlTasks(bookId, partId);
    }
    dSerialQueue().sync([&] {
        {
            // Again: a result applied meanwhile may have queued the chapter again (a renewed list).
            std::lock_guard lock(mutex_);
            dropUrlTasks(bookId, partId);
        }
        // The screens store the state they show before they pause (a row takes a new state only
        // once it is stored); this is the engine's own copy, and one not kept leaves the row as
        // the screen stored it.
        (void)DBOperator_part_download_table::updatePartStatusByBookID(bookId, partId, PartDownloadStatus::PausedBeforeList);
    });
    tryExecuteUrlsTask();
}

void DEradazManager::pausePages(long long bookId, long long partId) {
    {
        std::lock_guard lock(mutex_);
        dropPageTasks(bookId, partId);
    }
    dSerialQueue().sync([&] {
        {
            // Again: a page list applied meanwhile may have queued the chapter's pages.
            std::lock_guard lock(mutex_);
            dropPageTasks(bookId, partId);
        }
        // As in pauseUrls: the screen stored the state it shows first.
        (void)DBOperator_part_download_table::updatePartStatusByBookID(bookId, partId, PartDownloadStatus::Paused);
    });
    tryExecuteTask();
}

// Resume and retry alike: the chapter to 3 with its failed pages back to pending, its pending pages
// queued in page order with their stored referer. With nothing pending (no page list yet, or every
// page stored) the chapter asks for its page list again, so that no chapter is left at 3 with
// nothing queued. A chapter without a row (deleted meanwhile) is not brought back.
void DEradazManager::requeuePart(long long bookId, long long partId) {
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
        return;
    }
    if (row) downloadPartsByBookID(bookId, {*row});
}

// ---- one chapter ----

void DEradazManager::pauseUrlsDownloadByBookID(long long bookId, long long partID) { pauseUrls(bookId, partID); }

void DEradazManager::pauseTasksByBookID(long long bookId, long long partID) { pausePages(bookId, partID); }

void DEradazManager::resumeTasksByBookID(long long bookId, const DPartModel& partModel) {
    requeuePart(bookId, partModel.partID);
}

void DEradazManager::retryTasksByBookID(long long bookId, long long partID) { requeuePart(bookId, partID); }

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
        for (const auto& [bookId, partID] : coming) requeuePart(bookId, partID);
    }
    tryExecuteUrlsTask();
    tryExecuteTask();
    return deleted;
}

// ---- one book ----

void DEradazManager::pauseUrlsTaskForOneBook(long long bookId) {
    for (const auto& part : DBOperator_part_download_table::queryDownloadPartsByBookID(bookId, false)) {
        pauseUrlsDownloadByBookID(bookId, part.partID);
    }
}

void DEradazManager::pauseTaskForOneBook(long long bookId) {
    for (const auto& part : DBOperator_part_download_table::queryDownloadPartsByBookID(bookId, false)) {
        pauseTasksByBookID(bookId, part.partID);
    }
}

void DEradazManager::resumeTasksByBookID(long long bookId) {
    for (const auto& part : DBOperator_part_download_table::queryDownloadPartsByBookID(bookId, false)) {
        resumeTasksByBookID(bookId, part);
    }
}

// ---- everything ----

void DEradazManager::pauseAllDownloadTask() {
    // On the serial queue, so that no result moves a chapter between the query and its pause:
    // chapters at 2 and 5 stay as they are.
    dSerialQueue().sync([&] {
        for (const auto& part : DBOperator_part_download_table::queryPartsByStatus(PartDownloadStatus::Queued)) {
            {
                std::lock_guard lock(mutex_);
                dropUrlTasks(part.bookID, part.partID);
            }
            // Not acted on: a row not kept stays queued while its task is dropped; the next start
            // (or the next 全部开始) runs it again.
            (void)DBOperator_part_download_table::updatePartStatusByBookID(part.bookID, part.partID,
                                                                          PartDownloadStatus::PausedBeforeList);
        }
        for (const auto& part : DBOperator_part_download_table::queryPartsByStatus(PartDownloadStatus::Downloading)) {
            {
                std::lock_guard lock(mutex_);
                dropPageTasks(part.bookID, part.partID);
            }
            // As above.
            (void)DBOperator_part_download_table::updatePartStatusByBookID(part.bookID, part.partID,
                                                                          PartDownloadStatus::Paused);
        }
    });
    tryExecuteUrlsTask();
    tryExecuteTask();
}

void DEradazManager::resumeAllDownloadTask() {
    // Every paused chapter, also one the user paused by hand or one paused by an earlier process:
    // the tables are the only record of what is paused.
    for (int status : {PartDownloadStatus::PausedBeforeList, PartDownloadStatus::Paused}) {
        for (const auto& part : DBOperator_part_download_table::queryPartsByStatus(status)) {
            requeuePart(part.bookID, part.partID);
        }
    }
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
    // data and wait for Wi-Fi.
    pauseAllDownloadTask();
    platform::NotificationCenter::defaultCenter().post(DEradazCommon::kNotifyAllTaskPause);
}
