#include "library/download/DEradazManager.h"
#include "library/download/DEradazManagerQueues.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <optional>
#include <set>

#include "core/log/LoggerManager.h"
#include "core/net/EncryptionManager.h"
#include "core/store/DBOperator_book_download_table.h"
#include "core/store/DBOperator_book_info.h"
#include "core/store/DBOperator_page_download_table.h"
#include "core/store/DBOperator_part_download_table.h"
#include "core/store/DEradazFileHelper.h"
#include "core/util/SettingsKeys.h"
#include "core/util/Tool.h"
#include "frame/AppDelegate.h"
#include "library/download/DEradazCommon.h"
#include "library/download/DEradazSerialQueue.h"
#include "library/download/M2SessionModule.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/ProcessMemory.h"
#include "platform/foundation/Log.h"
#include "platform/net/Reachability.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/MainLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/LocalNotificationCenter.h"

using platform::Value;

namespace {

constexpr long long kCodeTokenExpired = 901;
constexpr long long kCodeKeyExpired = 902;

std::mutex instanceMutex;
std::shared_ptr<DEradazManager>& instanceSlot() {
    // The centre that holds the manager's observers is made first, so that at exit it is destroyed
    // after the manager, whose observers leave it then.
    platform::NotificationCenter::defaultCenter();
    static std::shared_ptr<DEradazManager> instance;
    return instance;
}

bool sealedChannelHeld() {
    return EncryptionManager::aesKey() && EncryptionManager::aesIv() && EncryptionManager::token();
}

template <class T>
bool removeTask(std::deque<std::shared_ptr<T>>& queue, const std::shared_ptr<DTask>& task) {
    auto it = std::find_if(queue.begin(), queue.end(), [&](const auto& queued) { return queued == task; });
    if (it == queue.end()) return false;
    queue.erase(it);
    return true;
}

void postEvent(const char* name, const char* key, const std::string& value) {
    const Value info = {{key, value}};
    platform::NotificationCenter::defaultCenter().post(name, {}, &info);
}

void postPartEvent(const char* name, long long bookId, long long partId) {
    postEvent(name, DEradazCommon::kUserInfoKeyPartFullID, DEradazCommon::partFullIDByBookID(bookId, partId));
}

// Whether a stored page's file is whole: of the size its row records and, with `content`, of the
// recorded CRC-32 too; a row that records neither needs a readable file that is not empty.
bool storedFileIsWhole(DEradazFileHelper& files, const DBOperator_page_download_table::StoredPage& page,
                       bool content) {
    if (page.file && !content) {
        std::error_code ec;
        const auto path = files.vComicsRootDirPath() / std::to_string(page.bookID) / std::to_string(page.partID) /
                          page.pageID;
        const auto size = std::filesystem::file_size(path, ec);
        return !ec && size == page.file->size;
    }
    const auto bytes = files.readPageByBookID(page.bookID, page.partID, page.pageID);
    return bytes && (!page.file || (bytes->size() == page.file->size &&
                                    DEradazFileHelper::crc32Of(*bytes) == page.file->crc));
}

// Ids read from the tables name folders and requests: a stored row whose ids are no positive
// decimal numbers is skipped, with a log line.
bool usableIds(long long bookId, long long partId, const std::string* pageId, const char* what) {
    if (bookId > 0 && partId > 0 && (!pageId || DEradazFileHelper::isPageFileName(*pageId))) return true;
    platform::Log::line(LoggerManager::DDLog(std::string("下载恢复跳过") + what + ": bookId " + std::to_string(bookId) + " partId " +
                         std::to_string(partId) + (pageId ? " pageId " + *pageId : std::string())));
    return false;
}

}  // namespace

DEradazManager& DEradazManager::getInstance() {
    std::lock_guard lock(instanceMutex);
    auto& slot = instanceSlot();
    if (!slot) {
        slot = std::make_shared<DEradazManager>();
        slot->start();
    }
    return *slot;
}

std::shared_ptr<DEradazManager> DEradazManager::sharedPointer() {
    getInstance();
    std::lock_guard lock(instanceMutex);
    return instanceSlot();
}

void DEradazManager::resetForTesting() {
    std::shared_ptr<DEradazManager> old;
    {
        std::lock_guard lock(instanceMutex);
        old = std::move(instanceSlot());
    }
    if (!old) return;
    // The reader's calls go back to the stand-in until the next manager registers.
    if (ReaderDownloadManager::getInstance().get() == old.get()) ReaderDownloadManager::registerInstance(nullptr);
    {
        std::lock_guard lock(old->mutex_);
        old->observers_.clear();
        for (const auto& task : old->queues_->urlDownloading) M2SessionModule::getInstance().cancelTask(task);
        for (const auto& task : old->queues_->pageDownloading) M2SessionModule::getInstance().cancelTask(task);
        old->queues_ = std::make_unique<Queues>();
    }
    DEradazSerialQueue::shared().drain();
}

DEradazManager::DEradazManager() : queues_(std::make_unique<Queues>()) {}

DEradazManager::~DEradazManager() = default;

void DEradazManager::start() {
    std::weak_ptr<DEradazManager> weak = weak_from_this();
    auto& centre = platform::NotificationCenter::defaultCenter();
    observers_.push_back(centre.addObserver(M2SessionModule::kNotifySuccess, [weak](const platform::Notification& n) {
        if (auto self = weak.lock()) self->onTaskSuccess(n);
    }));
    observers_.push_back(centre.addObserver(M2SessionModule::kNotifyFail, [weak](const platform::Notification& n) {
        if (auto self = weak.lock()) self->onTaskFail(n);
    }));
    observers_.push_back(centre.addObserver(kWiFiOnlyChangedNotification, [weak](const platform::Notification& n) {
        if (auto self = weak.lock()) self->onWiFiOnlyChanged(n);
    }));
    observers_.push_back(centre.addObserver(platform::net::Reachability::kReachabilityChangedNotification,
                                            [weak](const platform::Notification& n) {
                                                if (auto self = weak.lock()) self->onReachabilityChanged(n);
                                            }));
    platform::net::Reachability::shared().startNotifier();
}

long DEradazManager::comicManagerMaxConcurrentCount() {
    return platform::ui::Application::shared().applicationState() == platform::ui::Application::State::Background
               ? kBackgroundConcurrentCount
               : kForegroundConcurrentCount;
}

platform::SerialQueue& DEradazManager::dSerialQueue() { return DEradazSerialQueue::shared(); }

long long DEradazManager::downloadingBookId() const {
    std::lock_guard lock(mutex_);
    return queues_->downloadingBookId;
}

std::string DEradazManager::toastText() const {
    std::lock_guard lock(mutex_);
    return queues_->toastText;
}

std::vector<std::shared_ptr<DUrlsTask>> DEradazManager::urlReadyQueue() const {
    std::lock_guard lock(mutex_);
    return {queues_->urlReady.begin(), queues_->urlReady.end()};
}
std::vector<std::shared_ptr<DUrlsTask>> DEradazManager::urlDownloadingQueue() const {
    std::lock_guard lock(mutex_);
    return {queues_->urlDownloading.begin(), queues_->urlDownloading.end()};
}
std::vector<std::shared_ptr<DPageTask>> DEradazManager::pageReadyQueue() const {
    std::lock_guard lock(mutex_);
    return {queues_->pageReady.begin(), queues_->pageReady.end()};
}
std::vector<std::shared_ptr<DPageTask>> DEradazManager::pageDownloadingQueue() const {
    std::lock_guard lock(mutex_);
    return {queues_->pageDownloading.begin(), queues_->pageDownloading.end()};
}

// ---- queuing and hand-over ----

bool DEradazManager::downloadPartsByBookID(long long bookId, const std::vector<DPartModel>& parts) {
    if (parts.empty()) return true;
    Control control;
    for (const auto& part : parts) control.chapters.emplace_back(bookId, part.partID);
    // The book row and every chapter's row in one transaction: a process ended part-way leaves
    // neither a book row without its chapters nor chapters the lists would not know of; rows that
    // can't be stored queue nothing.
    control.store = [&](const std::vector<Chapter>&) {
        if (!DBOperator_book_download_table::tryUpdateBookDownload(bookId)) return false;
        for (const auto& part : parts) {
            if (!DBOperator_part_download_table::tryUpdatePartUrlDownloadByBookID(bookId, part)) return false;
        }
        return true;
    };
    control.act = [&](const std::vector<Chapter>&) {
        std::lock_guard lock(mutex_);
        for (const auto& part : parts) queueList(part);
    };
    return runControl(control);
}

void DEradazManager::tryExecuteUrlsTask() {
    std::lock_guard lock(mutex_);
    handOverUrls(comicManagerMaxConcurrentCount());
}

void DEradazManager::tryExecuteTask() {
    std::lock_guard lock(mutex_);
    handOverPages(comicManagerMaxConcurrentCount());
}

void DEradazManager::tryExecuteUrlsTaskWhenInterBackground() {
    std::lock_guard lock(mutex_);
    handOverUrls(kBackgroundConcurrentCount);
}

void DEradazManager::tryExecuteTaskWhenInterBackground() {
    std::lock_guard lock(mutex_);
    handOverPages(kBackgroundConcurrentCount);
}

void DEradazManager::handOverUrls(long limit) {
    auto& q = *queues_;
    if (q.urlReady.empty() || q.exchangeRunning) return;
    if (!sealedChannelHeld()) {
        runSealedExchange();
        return;
    }
    while (!q.urlReady.empty() && static_cast<long>(q.urlDownloading.size()) < limit) {
        auto task = q.urlReady.front();
        q.urlReady.pop_front();
        // Sealed with the key, vector and token held now: those held when it was queued may have
        // been missing or renewed since.
        if (auto address = task->obtainUrlString()) task->urlString = std::make_shared<const std::string>(*address);
        q.urlDownloading.push_back(task);
        handleTaskNotification(true, task);
        M2SessionModule::getInstance().pushTask(task);
    }
}

void DEradazManager::handOverPages(long limit) {
    auto& q = *queues_;
    while (!q.pageReady.empty() && static_cast<long>(q.pageDownloading.size()) < limit) {
        auto task = q.pageReady.front();
        q.pageReady.pop_front();
        q.pageDownloading.push_back(task);
        handleTaskNotification(true, task);
        M2SessionModule::getInstance().pushTask(task);
    }
}

bool DEradazManager::queuesEmpty() const {
    const auto& q = *queues_;
    return q.urlReady.empty() && q.urlDownloading.empty() && q.pageReady.empty() && q.pageDownloading.empty();
}

bool DEradazManager::hasTaskForPart(long long bookId, long long partId) const {
    auto same = [&](const std::shared_ptr<DUrlsTask>& t) { return t->bookID == bookId && t->partID == partId; };
    const auto& q = *queues_;
    return std::any_of(q.urlReady.begin(), q.urlReady.end(), same) ||
           std::any_of(q.urlDownloading.begin(), q.urlDownloading.end(), same);
}

bool DEradazManager::hasPagesQueuedForPart(long long bookId, long long partId) const {
    auto same = [&](const std::shared_ptr<DPageTask>& t) { return t->bookID == bookId && t->partID == partId; };
    const auto& q = *queues_;
    return std::any_of(q.pageReady.begin(), q.pageReady.end(), same) ||
           std::any_of(q.pageDownloading.begin(), q.pageDownloading.end(), same);
}

bool DEradazManager::hasTaskForPage(long long bookId, long long partId, const std::string& pageId) const {
    auto same = [&](const std::shared_ptr<DPageTask>& t) {
        return t->bookID == bookId && t->partID == partId && t->pageID == pageId;
    };
    const auto& q = *queues_;
    return std::any_of(q.pageReady.begin(), q.pageReady.end(), same) ||
           std::any_of(q.pageDownloading.begin(), q.pageDownloading.end(), same);
}

void DEradazManager::appendPages(const std::vector<DPageModel>& pages) {
    for (const auto& page : pages) {
        // A page is never queued twice, so its ending is counted once.
        if (hasTaskForPage(page.bookID, page.partID, page.pageID)) continue;
        auto task = DPageTask::initWithUrlString(page.url);
        task->bookID = page.bookID;
        task->partID = page.partID;
        task->pageID = page.pageID;
        // Every page goes out with the referer its list gave, however it was queued: stations that
        // check it answer 403 without it.
        task->refererUrl = std::make_shared<const std::string>(page.referUrl.value_or(""));
        queues_->pageReady.push_back(std::move(task));
    }
}

// Fetches whatever of key, vector and token is missing (on the main loop, where the exchange
// runs), then hands the waiting page lists over; when the exchange fails they fail.
void DEradazManager::runSealedExchange() {
    queues_->exchangeRunning = true;
    std::weak_ptr<DEradazManager> weak = weak_from_this();
    platform::MainLoop::instance().post([weak] {
        EncryptionManager::prepareSealedChannel([weak](const Value&, const std::optional<std::string>& error) {
            auto self = weak.lock();
            if (!self) return;
            std::deque<std::shared_ptr<DUrlsTask>> failed;
            {
                std::lock_guard lock(self->mutex_);
                self->queues_->exchangeRunning = false;
                if (!error && sealedChannelHeld()) {
                    self->handOverUrls(comicManagerMaxConcurrentCount());
                    return;
                }
                failed.swap(self->queues_->urlReady);
            }
            self->dSerialQueue().async([self, failed = std::move(failed)] {
                for (const auto& task : failed) self->partUrlFailed(task->bookID, task->partID);
            });
        });
    });
}

// ---- results ----

void DEradazManager::handleTaskNotification(bool flag, const std::shared_ptr<DTask>& task) {
    if (!task) return;
    std::lock_guard lock(mutex_);
    if (flag) queues_->observed.insert(task);
    else queues_->observed.erase(task);
}

void DEradazManager::onTaskSuccess(const platform::Notification& notification) {
    const auto* task = std::any_cast<std::shared_ptr<DTask>>(&notification.object);
    if (!task || !*task) return;
    {
        std::lock_guard lock(mutex_);
        if (!queues_->observed.count(*task)) return;
    }
    auto self = shared_from_this();
    dSerialQueue().async([self, task = *task] { self->onTaskSuccessInBackground(task); });
}

void DEradazManager::onTaskFail(const platform::Notification& notification) {
    const auto* task = std::any_cast<std::shared_ptr<DTask>>(&notification.object);
    if (!task || !*task) return;
    {
        std::lock_guard lock(mutex_);
        if (!queues_->observed.count(*task)) return;
    }
    auto self = shared_from_this();
    dSerialQueue().async([self, task = *task] { self->onTaskFailInBackground(task); });
}

void DEradazManager::onTaskSuccessInBackground(const std::shared_ptr<DTask>& task) {
    if (auto urls = std::dynamic_pointer_cast<DUrlsTask>(task)) urlsSucceeded(urls);
    else if (auto page = std::dynamic_pointer_cast<DPageTask>(task)) pageSucceeded(page);
}

void DEradazManager::onTaskFailInBackground(const std::shared_ptr<DTask>& task) {
    if (auto urls = std::dynamic_pointer_cast<DUrlsTask>(task)) urlsFailed(urls);
    else if (auto page = std::dynamic_pointer_cast<DPageTask>(task)) pageFailed(page);
}

void DEradazManager::urlsSucceeded(const std::shared_ptr<DUrlsTask>& task) {
    {
        std::lock_guard lock(mutex_);
        // Paused or deleted meanwhile: the result does nothing.
        if (!removeTask(queues_->urlDownloading, task)) return;
        queues_->observed.erase(task);
        handOverUrls(comicManagerMaxConcurrentCount());
    }
    const auto* listed = task->outputValue<std::vector<DPageModel>>(DUrlsTask::kOutputPages);
    const std::vector<DPageModel> pages = listed ? *listed : std::vector<DPageModel>();
    const bool stored = DBOperator_part_download_table::onUrlsSuccessByBookID(task->bookID, task->partID, pages);
    // Stored lists already hold this count (written with their page rows, in one transaction); for a
    // list that failed the chapter shows failed whatever its count says.
    (void)DBOperator_part_download_table::tryUpdatePartPageCountByBookID(task->bookID, task->partID,
                                                                        static_cast<long long>(pages.size()));
    if (!stored) {
        // A list whose page rows could not be stored (a full disk) fails as a list request does,
        // so that the chapter shows failed and is asked again (a chapter deleted meanwhile has no
        // row to change and no list row to show it).
        partUrlFailed(task->bookID, task->partID);
        return;
    }

    // Pages stored by an earlier list keep their files; the others are fetched.
    std::set<std::string> storedIds;
    for (const auto& page : DBOperator_page_download_table::queryStoredPages(task->bookID)) {
        if (page.partID == task->partID) storedIds.insert(page.pageID);
    }
    std::vector<DPageModel> pending;
    for (const auto& page : pages) {
        if (!storedIds.count(page.pageID)) pending.push_back(page);
    }
    std::lock_guard lock(mutex_);
    appendPages(pending);
    handOverPages(comicManagerMaxConcurrentCount());
}

void DEradazManager::urlsFailed(const std::shared_ptr<DUrlsTask>& task) {
    {
        std::lock_guard lock(mutex_);
        if (!removeTask(queues_->urlDownloading, task)) return;
        queues_->observed.erase(task);
        const long long* code = task->outputValue<long long>(DUrlsTask::kOutputCode);
        const bool expired = code && (*code == kCodeTokenExpired || *code == kCodeKeyExpired);
        if (expired && task->inputInfo && task->sealRenewals < kMaxSealRenewals) {
            // Renew what expired, then ask again with the renewed seal, ahead of later chapters.
            auto again = DUrlsTask::initWithInputInfo(*task->inputInfo);
            again->sealRenewals = task->sealRenewals + 1;
            queues_->urlReady.push_front(again);
            const bool keyExpired = *code == kCodeKeyExpired;
            platform::MainLoop::instance().post([keyExpired] {
                if (keyExpired) EncryptionManager::clearCachedAesInfo();
                else EncryptionManager::clearCachedToken();
            });
            // Posted after the clearing, so the exchange sees what is missing.
            if (!queues_->exchangeRunning) runSealedExchange();
            handOverUrls(comicManagerMaxConcurrentCount());
            return;
        }
        handOverUrls(comicManagerMaxConcurrentCount());
    }
    partUrlFailed(task->bookID, task->partID);
}

void DEradazManager::partUrlFailed(long long bookId, long long partId) {
    // Said also when the status could not be stored (a full disk): the lists show the failure,
    // and the chapter, still queued in its row, is asked again at the next start.
    if (!DBOperator_part_download_table::updatePartStatusByBookID(bookId, partId, PartDownloadStatus::ListFailed))
        keepUnrecordedEnd(bookId, partId, PartDownloadStatus::ListFailed);
    postPartEvent(DEradazCommon::kNotifyPartUrlFail, bookId, partId);
}

void DEradazManager::keepUnrecordedEnd(long long bookId, long long partId, int failed) {
    for (const auto& part : DBOperator_part_download_table::queryDownloadPartsByBookID(bookId)) {
        if (part.partID != partId) continue;
        std::lock_guard lock(mutex_);
        queues_->unrecordedEnds[{bookId, partId}] = {part.status, failed};
    }
}

void DEradazManager::showUnrecordedEnds(std::vector<DPartModel>& parts) const {
    std::lock_guard lock(mutex_);
    auto& ends = queues_->unrecordedEnds;
    for (auto& part : parts) {
        const auto it = ends.find({part.bookID, part.partID});
        if (it == ends.end()) continue;
        // Stored since, or running again: the stored row says what is so.
        if (part.status != it->second.stored || hasTaskForPart(part.bookID, part.partID) ||
            hasPagesQueuedForPart(part.bookID, part.partID))
            continue;
        part.status = it->second.failed;
    }
}

void DEradazManager::showUnrecordedEnds(std::vector<DBookModel>& books) const {
    std::set<long long> withEnds;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [chapter, end] : queues_->unrecordedEnds) withEnds.insert(chapter.first);
    }
    for (auto& book : books) {
        if (!withEnds.count(book.bookID)) continue;
        auto parts = DBOperator_part_download_table::queryDownloadPartsByBookID(book.bookID);
        showUnrecordedEnds(parts);
        std::vector<int> statuses;
        for (const auto& part : parts) statuses.push_back(part.status);
        book.bookStatus = DBOperator_book_download_table::stateOfChapters(statuses, book.bookStatus);
    }
}

void DEradazManager::partEndedUnrecorded(long long bookId, long long partId) {
    // A page's ending that can't be recorded (a full disk) would leave the chapter running with
    // counters that never reach its end: the chapter ends failed now. Its other pages keep their
    // rows (pending or failed) and go on when the chapter is started again or at the next start.
    {
        std::lock_guard lock(mutex_);
        dropPageTasks(bookId, partId);
        handOverPages(comicManagerMaxConcurrentCount());
    }
    if (!DBOperator_part_download_table::updatePartStatusByBookID(bookId, partId, PartDownloadStatus::EndedWithFailures))
        keepUnrecordedEnd(bookId, partId, PartDownloadStatus::EndedWithFailures);
    postPartEvent(DEradazCommon::kNotifyPartFail, bookId, partId);
}

void DEradazManager::pageSucceeded(const std::shared_ptr<DPageTask>& task) {
    bool lastTask = false;
    {
        std::lock_guard lock(mutex_);
        if (!removeTask(queues_->pageDownloading, task)) return;
        queues_->observed.erase(task);
        queues_->downloadingBookId = task->bookID;
        handOverPages(comicManagerMaxConcurrentCount());
        lastTask = queuesEmpty();
    }
    if (lastTask) platform::releaseFreedBuffers();
    // A page stored meanwhile (a result of an earlier process) keeps its file.
    if (DBOperator_page_download_table::storedFileByBookID(task->bookID, task->partID, task->pageID)) return;
    const auto* bytes = task->outputValue<std::string>(DPageTask::kOutputResponseData);
    const auto* crc = task->outputValue<std::uint32_t>(DPageTask::kOutputResponseCrc32);
    const bool written =
        bytes && DEradazFileHelper::getInstance().writePage(*bytes, task->bookID, task->partID, task->pageID);
    bool isPartFinish = false;
    bool isPartFail = false;
    if (!written) {
        // A page whose file can't be written (a full disk) is a failed page like any other.
        pageEndedFailed(task);
        return;
    }
    if (!DBOperator_page_download_table::pageEndByBookID(task->bookID, task->partID, task->pageID,
                                                         PageDownloadStatus::Stored, isPartFinish, isPartFail,
                                                         bytes->size(), crc ? *crc : DEradazFileHelper::crc32Of(*bytes))) {
        partEndedUnrecorded(task->bookID, task->partID);
        return;
    }
    // Only a page that finishes its chapter can finish its book.
    if (isPartFinish) checkBookDownloadFinishedAndNotifyWithBookId(task->bookID);
    postEvent(DEradazCommon::kNotifyPageSuccess, DEradazCommon::kUserInfoKeyDownloadID,
              DEradazCommon::downloadIDByBookID(task->bookID, task->partID, task->pageID));
    if (isPartFinish) {
        postPartEvent(DEradazCommon::kNotifyPartSuccess, task->bookID, task->partID);
        const std::string name = DBOperator_book_info::getBookNameFromBookID(task->bookID).value_or("");
        const auto counts = DBOperator_part_download_table::getDownloadCountsByBookID(task->bookID);
        if (counts.size() >= 2 && counts[0] == counts[1]) {
            {
                std::lock_guard lock(mutex_);
                queues_->toastText = name + kFinishMessageSuffix;
            }
            tryToastPartSuccess();
        }
    } else if (isPartFail) {
        postPartEvent(DEradazCommon::kNotifyPartFail, task->bookID, task->partID);
    }
}

void DEradazManager::pageFailed(const std::shared_ptr<DPageTask>& task) {
    bool lastTask = false;
    {
        std::lock_guard lock(mutex_);
        if (!removeTask(queues_->pageDownloading, task)) return;
        queues_->observed.erase(task);
        handOverPages(comicManagerMaxConcurrentCount());
        lastTask = queuesEmpty();
    }
    if (lastTask) platform::releaseFreedBuffers();
    pageEndedFailed(task);
}

void DEradazManager::pageEndedFailed(const std::shared_ptr<DPageTask>& task) {
    bool isPartFinish = false;
    bool isPartFail = false;
    if (!DBOperator_page_download_table::pageEndByBookID(task->bookID, task->partID, task->pageID,
                                                         PageDownloadStatus::Failed, isPartFinish, isPartFail)) {
        partEndedUnrecorded(task->bookID, task->partID);
    } else if (isPartFail) {
        postPartEvent(DEradazCommon::kNotifyPartFail, task->bookID, task->partID);
    }
}

// ---- a finished book ----

void DEradazManager::checkBookDownloadFinishedAndNotifyWithBookId(long long bookId) {
    if (!DBOperator_part_download_table::checkIfDownloadFinishedWithBookId(bookId)) return;
    const std::string body = std::string(kLocalNotificationPrefix) +
                             DBOperator_book_info::getBookNameFromBookID(bookId).value_or("") +
                             kLocalNotificationSuffix;
    // The system's notification schedule belongs to the main thread.
    platform::MainLoop::instance().post([body] {
        platform::ui::LocalNotification notification;
        notification.fireDate = platform::Clock::now() + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                                             std::chrono::duration<double>(kLocalNotificationDelaySeconds));
        notification.alertBody = body;
        notification.soundName = platform::ui::LocalNotificationCenter::kDefaultSoundName;
        notification.applicationIconBadgeNumber =
            static_cast<long>(platform::ui::LocalNotificationCenter::scheduledLocalNotifications().size()) + 1;
        platform::ui::LocalNotificationCenter::scheduleLocalNotification(std::move(notification));
    });
}

void DEradazManager::tryToastPartSuccess() {
    if (!Tool::getUserDefaultsBoolWithKey(kUserDefaultsKey_isNotifyOnDownloadFinish)) return;
    std::weak_ptr<DEradazManager> weak = weak_from_this();
    platform::MainLoop::instance().post([weak] {
        if (auto self = weak.lock()) self->tryToastPartSuccessOnMainThread();
    });
}

void DEradazManager::tryToastPartSuccessOnMainThread() {
    platform::NotificationCenter::defaultCenter().post(AppDelegate::kFinishDownloadNotification, toastText());
}

// ---- start-up recovery and page checks ----

void DEradazManager::startAllUnfinishedTasks() {
    auto self = shared_from_this();
    dSerialQueue().sync([self] { self->recover(); });
}

void DEradazManager::verifyStoredPagesByBookID(long long bookId) {
    auto self = shared_from_this();
    dSerialQueue().async([self, bookId] { self->verifyStoredPages(bookId); });
}

void DEradazManager::verifyStoredPages(long long bookId) {
    auto& files = DEradazFileHelper::getInstance();
    bool reset = false;
    for (const auto& page : DBOperator_page_download_table::queryStoredPages(bookId)) {
        if (!usableIds(page.bookID, page.partID, &page.pageID, "页")) continue;
        if (storedFileIsWhole(files, page, true)) continue;
        {
            std::lock_guard lock(mutex_);
            // A page being fetched again is not the stored one.
            if (hasTaskForPage(page.bookID, page.partID, page.pageID)) continue;
        }
        reset = DBOperator_page_download_table::resetPageByBookID(page.bookID, page.partID, page.pageID) || reset;
    }
    if (!reset) return;
    std::vector<DPageModel> pending;
    for (auto& page : DBOperator_page_download_table::queryAllDownloadingPages()) {
        if (page.bookID == bookId) pending.push_back(std::move(page));
    }
    std::lock_guard lock(mutex_);
    appendPages(pending);
    handOverPages(comicManagerMaxConcurrentCount());
}

void DEradazManager::recover() {
    // The chapters' rows are the record of what runs: book rows without any (a process ended
    // between the two writes of an earlier version) go, and every book's run state follows its
    // chapters. Not repaired (no room) only leaves the list deriving the state as it reads.
    (void)DBOperator_book_download_table::repairFromChapters();
    // Every stored page must still have its whole file: a missing one, or one of another size than
    // recorded (a write cut short), goes back to pending. Pages of chapters written since their
    // files were last flushed (by the process before, whose machine may have stopped before the
    // files reached the disk) must also have their recorded CRC-32; once checked, their files are
    // flushed and the chapters unmarked, so that later starts check only sizes.
    auto& files = DEradazFileHelper::getInstance();
    // A deletion removes the rows first, then the files: a process ended between the two leaves
    // chapter folders that no row names. They go now, the rows being the record of what is stored.
    // When the rows can't be read nothing is taken for an orphan.
    if (const auto chapters = DBOperator_part_download_table::queryAllChapterIds()) {
        if (const int removed = files.removeFoldersOfNoChapter(*chapters); removed > 0)
            platform::Log::line("removed the page folders of " + std::to_string(removed) +
                                (removed == 1 ? " chapter" : " chapters") + " without a download row");
    }
    const auto unflushedParts = DBOperator_part_download_table::queryPartsWithUnflushedPages();
    const std::set<std::pair<long long, long long>> unflushed(unflushedParts.begin(), unflushedParts.end());
    for (const auto& page : DBOperator_page_download_table::queryStoredPages()) {
        if (!usableIds(page.bookID, page.partID, &page.pageID, "页")) continue;
        if (storedFileIsWhole(files, page, unflushed.count({page.bookID, page.partID}) > 0)) continue;
        {
            std::lock_guard lock(mutex_);
            if (hasTaskForPage(page.bookID, page.partID, page.pageID)) continue;
        }
        // A page not sent back (no room) is found damaged again by the next start's check.
        (void)DBOperator_page_download_table::resetPageByBookID(page.bookID, page.partID, page.pageID);
    }
    std::vector<std::pair<long long, long long>> flushed;
    for (const auto& part : unflushedParts) {
        if (files.flushPartByBookID(part.first, part.second)) flushed.push_back(part);
    }
    // A mark not kept only makes the next start flush those chapters again.
    (void)DBOperator_part_download_table::markPagesFlushed(flushed);

    std::vector<std::shared_ptr<DUrlsTask>> lists;
    for (const auto& part : DBOperator_part_download_table::queryPartsForDownloadingOrFailed()) {
        if (!usableIds(part.bookID, part.partID, nullptr, "章节")) continue;
        const Value input = {{DUrlsTask::kInputBookID, std::to_string(part.bookID)},
                             {DUrlsTask::kInputPartID, std::to_string(part.partID)},
                             {DUrlsTask::kInputPartUrl, part.partUrl ? *part.partUrl : std::string()},
                             {DUrlsTask::kInputPartVersion, part.partVersion ? *part.partVersion : std::string()}};
        lists.push_back(DUrlsTask::initWithInputInfo(input));
    }
    std::vector<DPageModel> pages;
    for (auto& page : DBOperator_page_download_table::queryAllForDownloadingOrFailedPages()) {
        if (usableIds(page.bookID, page.partID, &page.pageID, "页")) pages.push_back(std::move(page));
    }

    std::lock_guard lock(mutex_);
    for (auto& task : lists) {
        if (!hasTaskForPart(task->bookID, task->partID)) queues_->urlReady.push_back(std::move(task));
    }
    handOverUrls(comicManagerMaxConcurrentCount());
    appendPages(pages);
    handOverPages(comicManagerMaxConcurrentCount());
}
