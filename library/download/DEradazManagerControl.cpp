// The download manager's control operations: pausing, resuming (with retrying) and deleting
// chapters, of one chapter, of the chapters a person chose, of books and of everything, and the
// answers to network changes while the Wi-Fi-only setting is on.
//
// Every control takes one step (runControl), however many chapters a person's one action names. A control that stops chapters takes their tasks out of
// the queues at once under the lock, so that a result still waiting on the serial queue finds its
// task gone and does nothing. The chapters' rows then change in one transaction on the serial queue
// (synchronously; inline when the caller is already there), after any result being applied, so a
// result never writes a file or a row of a chapter that a control call has just changed; only once
// it has committed do the queues follow (a start queues what the rows now hold). A change the
// tables can't keep (a full disk) starts nothing, and puts every task the control took back where
// it stood, and the call answers false: the tables are what the screens show and what the next
// start goes on from, and the queues run in the order they had.
#include <algorithm>
#include <deque>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "core/net/NetHTTPServer.h"
#include "core/store/DB.h"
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

// ---- the one step of every control ----

// Tasks a control took out of the queues, and where every task of the queues stood when it did.
struct DEradazManager::Taken {
    std::vector<std::shared_ptr<DUrlsTask>> urls;
    std::vector<std::shared_ptr<DPageTask>> pages;
    std::map<const DTask*, std::size_t> places;

    // Tasks not yet placed take the next places, in queue order: running first, then waiting.
    template <class Queue>
    void place(const Queue& queue) {
        for (const auto& task : queue) places.emplace(task.get(), places.size());
    }
    std::size_t placeOf(const DTask* task) const {
        const auto found = places.find(task);
        // Queued after the control took its tasks: behind every task that stood before.
        return found == places.end() ? std::numeric_limits<std::size_t>::max() : found->second;
    }
    // The waiting queue with `taken` (made anew by `remake`, as a cancelled transfer does not run
    // again) back where each stood, the tasks queued meanwhile behind them in their order.
    template <class Task, class Remake>
    void putBack(std::deque<std::shared_ptr<Task>>& ready, const std::vector<std::shared_ptr<Task>>& taken,
                 Remake remake) const {
        std::vector<std::pair<std::size_t, std::shared_ptr<Task>>> merged;
        for (auto& task : ready) merged.emplace_back(placeOf(task.get()), task);
        for (const auto& task : taken) {
            if (auto again = remake(task)) merged.emplace_back(placeOf(task.get()), std::move(again));
        }
        std::stable_sort(merged.begin(), merged.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        ready.clear();
        for (auto& [place, task] : merged) ready.push_back(std::move(task));
    }
};

void DEradazManager::takeTasks(Taken& taken, const std::vector<Chapter>& chapters) {
    const auto& q = *queues_;
    taken.place(q.urlDownloading);
    taken.place(q.urlReady);
    taken.place(q.pageDownloading);
    taken.place(q.pageReady);
    for (const auto& [bookId, partId] : chapters) {
        auto urls = dropUrlTasks(bookId, partId);
        taken.urls.insert(taken.urls.end(), urls.begin(), urls.end());
        auto pages = dropPageTasks(bookId, partId);
        taken.pages.insert(taken.pages.end(), pages.begin(), pages.end());
    }
}

void DEradazManager::putBack(const Taken& taken) {
    auto& q = *queues_;
    taken.putBack(q.urlReady, taken.urls, [&](const std::shared_ptr<DUrlsTask>& task) -> std::shared_ptr<DUrlsTask> {
        if (!task->inputInfo || hasTaskForPart(task->bookID, task->partID)) return nullptr;
        auto again = DUrlsTask::initWithInputInfo(*task->inputInfo);
        again->sealRenewals = task->sealRenewals;
        return again;
    });
    taken.putBack(q.pageReady, taken.pages, [&](const std::shared_ptr<DPageTask>& task) -> std::shared_ptr<DPageTask> {
        if (!task->urlString || hasTaskForPage(task->bookID, task->partID, task->pageID)) return nullptr;
        auto again = DPageTask::initWithUrlString(*task->urlString);
        again->bookID = task->bookID;
        again->partID = task->partID;
        again->pageID = task->pageID;
        again->refererUrl = task->refererUrl;
        return again;
    });
}

bool DEradazManager::runControl(const Control& control) {
    Taken taken;
    if (control.stopsTasks) {
        std::lock_guard lock(mutex_);
        takeTasks(taken, control.chapters);
    }
    bool stored = false;
    dSerialQueue().sync([&] {
        std::vector<Chapter> chapters = control.chapters;
        if (control.chaptersOnQueue) {
            for (auto& chapter : control.chaptersOnQueue()) {
                if (std::find(chapters.begin(), chapters.end(), chapter) == chapters.end()) chapters.push_back(chapter);
            }
        }
        if (control.stopsTasks) {
            // Again: a result applied meanwhile may have queued a chapter's list or pages.
            std::lock_guard lock(mutex_);
            takeTasks(taken, chapters);
        }
        // The chapters' rows are the only record of the control: the screens show them and the
        // next start goes on from them. Their books' run state follows them in the same change.
        std::set<long long> books;
        for (const auto& chapter : chapters) books.insert(chapter.first);
        stored = DB::instance().inTransaction([&] {
            if (control.store && !control.store(chapters)) return false;
            for (long long bookId : books) {
                if (!DBOperator_book_download_table::followChapters(bookId)) return false;
            }
            return true;
        });
        if (stored) {
            if (control.act) control.act(chapters);
            // Every screen that shows these chapters, or a comic's state made of them, reads them
            // again: a control run from another screen (the reader's resume-all as it closes, the
            // mobile-data alert) changes what the one on show holds.
            platform::NotificationCenter::defaultCenter().post(DEradazCommon::kNotifyPartsChanged);
            return;
        }
        std::lock_guard lock(mutex_);
        putBack(taken);
    });
    tryExecuteUrlsTask();
    tryExecuteTask();
    return stored;
}

void DEradazManager::queueList(const DPartModel& part) {
    auto textOrNull = [](const std::shared_ptr<const std::string>& text) {
        return text && !text->empty() ? *text : std::string("null");
    };
    // A chapter whose page list is already queued or running keeps that one task.
    if (hasTaskForPart(part.bookID, part.partID)) return;
    const Value input = {{DUrlsTask::kInputBookID, std::to_string(part.bookID)},
                         {DUrlsTask::kInputPartID, std::to_string(part.partID)},
                         {DUrlsTask::kInputPartUrl, textOrNull(part.partUrl)},
                         {DUrlsTask::kInputPartVersion, textOrNull(part.partVersion)}};
    queues_->urlReady.push_back(DUrlsTask::initWithInputInfo(input));
}

bool DEradazManager::pauseChapters(std::vector<Chapter> chapters, int status,
                                   std::function<std::vector<Chapter>()> chaptersOnQueue) {
    Control control;
    control.chapters = std::move(chapters);
    control.chaptersOnQueue = std::move(chaptersOnQueue);
    control.stopsTasks = true;
    control.store = [status](const std::vector<Chapter>& paused) {
        auto& db = DB::instance();
        for (const auto& [bookId, partId] : paused) {
            const bool ok = status != 0
                                ? DBOperator_part_download_table::updatePartStatusByBookID(bookId, partId, status)
                                : db.executeUpdate("update part_download_table set status=case status when 0 then 1 "
                                                   "else 4 end where book_id=? and part_id=?",
                                                   {bookId, partId});
            if (!ok) return false;
        }
        return true;
    };
    return runControl(control);
}

// Resume and retry together: the chapter to 3 with its failed pages back to pending, its pending pages
// queued in page order with their stored referer. With nothing pending (no page list yet, or every
// page stored) the chapter goes to 0 and asks for its page list again, so that no chapter is left
// at 3 with nothing queued. A chapter without a row (deleted meanwhile) is not brought back.
bool DEradazManager::resumeChapters(std::vector<Chapter> chapters,
                                    std::function<std::vector<Chapter>()> chaptersOnQueue) {
    std::vector<DPageModel> pages;
    std::vector<DPartModel> lists;
    Control control;
    control.chapters = std::move(chapters);
    control.chaptersOnQueue = std::move(chaptersOnQueue);
    control.store = [&](const std::vector<Chapter>& resumed) {
        pages.clear();
        lists.clear();
        for (const auto& [bookId, partId] : resumed) {
            auto row = DBOperator_part_download_table::queryPartByBookID(bookId, partId);
            if (!row) continue;
            auto pending = DBOperator_part_download_table::resumePartInTransaction(bookId, partId);
            if (!pending) return false;
            if (pending->empty()) {
                lists.push_back(std::move(*row));
                continue;
            }
            DEradazCommon::sortPages(*pending);
            pages.insert(pages.end(), pending->begin(), pending->end());
        }
        return true;
    };
    control.act = [&](const std::vector<Chapter>&) {
        std::lock_guard lock(mutex_);
        for (const auto& part : lists) queueList(part);
        appendPages(pages);
    };
    return runControl(control);
}

// ---- one chapter ----

bool DEradazManager::pauseUrlsDownloadByBookID(long long bookId, long long partID) {
    return pauseChapters({{bookId, partID}}, PartDownloadStatus::PausedBeforeList);
}

bool DEradazManager::pauseTasksByBookID(long long bookId, long long partID) {
    return pauseChapters({{bookId, partID}}, PartDownloadStatus::Paused);
}

bool DEradazManager::resumeTasksByBookID(long long bookId, const DPartModel& partModel) {
    return resumeChapters({{bookId, partModel.partID}});
}

namespace {
// Once the rows are gone no list names the chapters' files: each chapter's files go, and so do the
// folders of `books` and of every book left without a chapter row (whatever is left in them belongs
// to no chapter). A file that can't be removed only holds its room; the next deletion of the
// chapter or book removes it.
void removeFilesOf(const std::vector<std::pair<long long, long long>>& chapters, std::set<long long> books) {
    auto& files = DEradazFileHelper::getInstance();
    std::set<long long> left;
    for (const auto& [bookId, partID] : chapters) {
        (void)files.removePartByBookID(bookId, partID);
        left.insert(bookId);
    }
    for (long long bookId : left) {
        if (DBOperator_part_download_table::queryDownloadPartsByBookID(bookId).empty()) books.insert(bookId);
    }
    for (long long bookId : books) {
        (void)files.removeDir(files.vComicsRootDirPath() / std::to_string(bookId));
        (void)files.removeDir(files.comicsRootDirPath() / std::to_string(bookId));
    }
}
}  // namespace

bool DEradazManager::deleteChapters(const std::vector<std::pair<long long, long long>>& chapters) {
    if (chapters.empty()) return true;
    Control control;
    control.chapters = chapters;
    // The transfers stop at once, so that no result waiting on the serial queue writes a page of a
    // chapter being deleted; a deletion that is not stored puts them back where they stood.
    control.stopsTasks = true;
    // Rows first, all in one transaction: a deletion the database can't store (no room for its
    // log) changes nothing, so the chapters keep their pages and what the lists show of them. Only
    // once the rows are gone do the files go, which frees their room: a process ended between the
    // two steps leaves files of no chapter, never pages called stored without their files (which
    // the next start would fetch again for a chapter the user deleted). A later delete of the
    // chapter removes such files.
    control.store = [](const std::vector<Chapter>& deleted) {
        return DBOperator_part_download_table::deleteDownloadedChapters(deleted);
    };
    control.act = [](const std::vector<Chapter>& deleted) { removeFilesOf(deleted, {}); };
    return runControl(control);
}

// ---- chapters a person chose ----

namespace {
std::vector<std::pair<long long, long long>> chaptersOf(long long bookId, const std::vector<long long>& partIDs) {
    std::vector<std::pair<long long, long long>> chapters;
    for (long long partID : partIDs) chapters.emplace_back(bookId, partID);
    return chapters;
}
}  // namespace

bool DEradazManager::pauseChaptersOfBook(long long bookId, const std::vector<long long>& partIDs) {
    if (partIDs.empty()) return true;
    return pauseChapters(chaptersOf(bookId, partIDs), PartDownloadStatus::Paused);
}

bool DEradazManager::resumeChaptersOfBook(long long bookId, const std::vector<long long>& partIDs) {
    if (partIDs.empty()) return true;
    return resumeChapters(chaptersOf(bookId, partIDs));
}

// ---- whole books ----

namespace {
// The books' chapters, book by book in the order given, each book's oldest queued first, read when
// the control runs: the unfinished ones, or with `all` every one.
std::function<std::vector<std::pair<long long, long long>>()> chaptersOfBooks(std::vector<long long> bookIds,
                                                                               bool all = false) {
    return [bookIds = std::move(bookIds), all] {
        std::vector<std::pair<long long, long long>> chapters;
        for (long long bookId : bookIds) {
            const auto parts = all ? DBOperator_part_download_table::queryDownloadPartsByBookID(bookId)
                                   : DBOperator_part_download_table::queryDownloadPartsByBookID(bookId, false);
            for (const auto& part : parts) chapters.emplace_back(bookId, part.partID);
        }
        return chapters;
    };
}
// Chapters at these statuses, of every book, oldest queued first, read when the control runs.
std::function<std::vector<std::pair<long long, long long>>()> chaptersAt(std::vector<int> statuses) {
    return [statuses] {
        std::vector<std::pair<long long, long long>> chapters;
        for (int status : statuses) {
            for (const auto& part : DBOperator_part_download_table::queryPartsByStatus(status))
                chapters.emplace_back(part.bookID, part.partID);
        }
        return chapters;
    };
}
}  // namespace

bool DEradazManager::pauseTaskForOneBook(long long bookId) { return pauseBooks({bookId}); }

bool DEradazManager::resumeTasksByBookID(long long bookId) { return resumeBooks({bookId}); }

bool DEradazManager::pauseBooks(const std::vector<long long>& bookIds) {
    if (bookIds.empty()) return true;
    // Every unfinished chapter stops, whether it waits for its list or its pages, and is stored
    // paused (4) with its book's state.
    return pauseChapters({}, PartDownloadStatus::Paused, chaptersOfBooks(bookIds));
}

bool DEradazManager::resumeBooks(const std::vector<long long>& bookIds) {
    if (bookIds.empty()) return true;
    return resumeChapters({}, chaptersOfBooks(bookIds));
}

bool DEradazManager::deleteBooks(const std::vector<long long>& bookIds) {
    if (bookIds.empty()) return true;
    Control control;
    control.chaptersOnQueue = chaptersOfBooks(bookIds, true);
    control.stopsTasks = true;
    // As for chapters: the rows in one transaction, the files once it has committed. A book row
    // without chapter rows goes in the same transaction.
    control.store = [bookIds](const std::vector<Chapter>& deleted) {
        if (!DBOperator_part_download_table::deleteDownloadedChapters(deleted)) return false;
        for (long long bookId : bookIds) {
            if (!DBOperator_book_download_table::deleteDownloadBookByBookID(bookId)) return false;
        }
        return true;
    };
    control.act = [bookIds](const std::vector<Chapter>& deleted) {
        removeFilesOf(deleted, std::set<long long>(bookIds.begin(), bookIds.end()));
    };
    return runControl(control);
}

// ---- everything ----

bool DEradazManager::pauseAllDownloadTask() {
    // Read on the serial queue, so that no result moves a chapter between the reading and its
    // pause: chapters at 2 and 5 stay as they are.
    return pauseChapters({}, 0, chaptersAt({PartDownloadStatus::Queued, PartDownloadStatus::Downloading}));
}

bool DEradazManager::resumeAllDownloadTask() {
    // Every paused chapter, also one the user paused by hand or one paused by an earlier process:
    // the tables are the only record of what is paused.
    return resumeChapters({}, chaptersAt({PartDownloadStatus::PausedBeforeList, PartDownloadStatus::Paused}));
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
