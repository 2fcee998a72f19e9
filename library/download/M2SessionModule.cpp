#include "library/download/M2SessionModule.h"

#include <algorithm>
#include <cstdint>

#include "core/log/LoggerManager.h"
#include "core/net/NetServiceHosts.h"
#include "core/store/DBOperator_page_download_table.h"
#include "core/store/DBOperator_part_download_table.h"
#include "core/store/DEradazFileHelper.h"
#include "core/util/Tool.h"
#include "core/util/URLEscaping.h"
#include "frame/AppDelegate.h"
#include "library/download/DEradazSerialQueue.h"
#include "library/download/DPageTask.h"
#include "library/download/DUrlsTask.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/JsonParse.h"
#include "platform/foundation/JsonText.h"
#include "platform/net/Reachability.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/sdk/AnalyticsSDK.h"

using platform::Value;
using platform::net::BackgroundSession;
using platform::net::HttpRequest;

namespace {

std::mutex sessionModuleMutex;
std::shared_ptr<M2SessionModule>& sessionModuleSlot() {
    // What the session and the module leave at exit is made first, so that it is destroyed after
    // the module: the session's network listener and the centre of the module's notifications.
    platform::net::Reachability::shared();
    platform::NotificationCenter::defaultCenter();
    static std::shared_ptr<M2SessionModule> instance;
    return instance;
}

// An id of a transfer description: a non-negative integer, or a text of decimal digits.
std::optional<long long> descriptionId(const Value& info, const char* key) {
    auto it = info.find(key);
    if (it == info.end()) return std::nullopt;
    if (it->is_number_unsigned()) {
        const auto value = it->get<unsigned long long>();
        if (value > static_cast<unsigned long long>(INT64_MAX)) return std::nullopt;
        return static_cast<long long>(value);
    }
    if (it->is_number_integer()) {
        const long long value = it->get<long long>();
        return value >= 0 ? std::optional<long long>(value) : std::nullopt;
    }
    if (it->is_string()) {
        const auto& text = it->get_ref<const std::string&>();
        if (text.empty() || text.size() > 18 ||
            !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        return std::stoll(text);
    }
    return std::nullopt;
}

// The description of a transfer as an object with members; null otherwise.
Value descriptionOf(const M2SessionModule::TransferTask& transfer) {
    Value info = platform::parseJson(transfer.taskDescription());
    if (info.is_discarded() || !info.is_object() || info.empty()) return Value();
    return info;
}

bool succeeded(const M2SessionModule::TransferTask& transfer) {
    const auto response = transfer.response();
    return response && response->status >= 200 && response->status < 300;
}

void logRefusedPage(long long bookId, long long partId, const std::string& pageId) {
    const std::string message = "漫画页下载失败——bookId: " + std::to_string(bookId) + " partID: " +
                                std::to_string(partId) + " pageID：" + pageId;
    LoggerManager::logP(LoggerManager::DDLog(message));
}

}  // namespace

M2SessionModule& M2SessionModule::getInstance() {
    std::lock_guard lock(sessionModuleMutex);
    auto& slot = sessionModuleSlot();
    if (!slot) {
        slot = std::make_shared<M2SessionModule>();
        slot->open();
    }
    return *slot;
}

void M2SessionModule::resetForTesting() {
    std::shared_ptr<M2SessionModule> old;
    {
        std::lock_guard lock(sessionModuleMutex);
        old = std::move(sessionModuleSlot());
    }
}

M2SessionModule::M2SessionModule() {
    config_.identifier = kComicDownloadURLSessionIdentifier;
    config_.discretionary = false;
    config_.maxConnectionsPerHost = 2;
}

M2SessionModule::~M2SessionModule() = default;

void M2SessionModule::open() {
    backgroundSession_ = BackgroundSession::open(config_, weak_from_this());
    std::weak_ptr<M2SessionModule> weak = weak_from_this();
    // Transfers that an earlier process left running have no task any more: cancel them. Those
    // already completed deliver their results through the callbacks.
    backgroundSession_->getTasksWithCompletionHandler([weak](std::vector<std::shared_ptr<TransferTask>> transfers) {
        auto self = weak.lock();
        if (!self) return;
        std::lock_guard lock(self->mutex_);
        for (const auto& transfer : transfers) {
            const auto& own = self->sessionDownloadTasks_;
            if (std::find(own.begin(), own.end(), transfer) != own.end()) continue;
            if (transfer->state() != TransferTask::State::Completed) transfer->cancel();
        }
    });
}

std::vector<std::shared_ptr<DTask>> M2SessionModule::networkTasks() const {
    std::lock_guard lock(mutex_);
    return networkTasks_;
}

std::vector<std::shared_ptr<M2SessionModule::TransferTask>> M2SessionModule::sessionDownloadTasks() const {
    std::lock_guard lock(mutex_);
    return sessionDownloadTasks_;
}

std::string M2SessionModule::convertTaskInfoToString(const DTask& task) {
    Value info = Value::object();
    info["taskType"] = task.taskType();
    if (auto urls = dynamic_cast<const DUrlsTask*>(&task)) {
        info["bookId"] = urls->bookID;
        info["partId"] = urls->partID;
    } else if (auto page = dynamic_cast<const DPageTask*>(&task)) {
        info["bookId"] = page->bookID;
        info["partId"] = page->partID;
        info["pageId"] = page->pageID;
    }
    return platform::jsonText(info, 2);
}

void M2SessionModule::postLater(const char* name, const std::shared_ptr<DTask>& task) {
    platform::MainLoop::instance().post([name, task] {
        platform::NotificationCenter::defaultCenter().post(name, std::shared_ptr<DTask>(task));
    });
}

bool M2SessionModule::pushTask(const std::shared_ptr<DTask>& task) {
    if (!task) return false;
    std::lock_guard lock(mutex_);
    if (!task->urlString || task->urlString->empty()) {
        // No transfer can carry it: it fails at once rather than waiting for ever.
        postLater(kNotifyFail, task);
        return true;
    }
    const std::string address = URLWholeEncodedString(*task->urlString);
    HttpRequest request(address, "GET");
    if (auto page = std::dynamic_pointer_cast<DPageTask>(task)) {
        if (page->refererUrl && !page->refererUrl->empty()) request.setHeader("Referer", *page->refererUrl);
        request.timeoutSeconds = DPageTask::timeoutSeconds();
        request.maxResponseBytes = DPageTask::kMaxImageBytes;
        request.takesBodyCrc32 = true;
    } else if (auto urls = std::dynamic_pointer_cast<DUrlsTask>(task)) {
        request.method = "POST";
        request.body = urls->postData;
        request.timeoutSeconds = DUrlsTask::kTimeoutSeconds;
        request.maxResponseBytes = DUrlsTask::kMaxReplyBytes;
        request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    }
    std::shared_ptr<TransferTask> transfer;
    if (backgroundSession_ && NetServiceHosts::isHttpAddress(address)) {
        transfer = backgroundSession_->downloadTaskWithRequest(std::move(request), !Tool::isWifiOnly());
    }
    if (!transfer) {
        postLater(kNotifyFail, task);
        return false;
    }
    networkTasks_.push_back(task);
    sessionDownloadTasks_.push_back(transfer);
    transfer->setTaskDescription(convertTaskInfoToString(*task));
    transfer->resume();
    return true;
}

void M2SessionModule::cancelTask(const std::shared_ptr<DTask>& task) {
    if (!task) return;
    std::lock_guard lock(mutex_);
    auto transfer = matchTransfer(task);
    if (transfer) {
        transfer->cancel();
        // A transfer that finished before the cancel still delivers its result: dropped then.
        cancelledTransfers_.push_back(transfer);
    }
    forget(task, transfer);
}

bool M2SessionModule::wasCancelled(const std::shared_ptr<TransferTask>& transfer) const {
    return std::find(cancelledTransfers_.begin(), cancelledTransfers_.end(), transfer) != cancelledTransfers_.end();
}

std::shared_ptr<DTask> M2SessionModule::matchTask(const std::shared_ptr<TransferTask>& transfer) const {
    if (!transfer) return nullptr;
    // Only a transfer this instance started and that has not finished has a task.
    if (std::find(sessionDownloadTasks_.begin(), sessionDownloadTasks_.end(), transfer) == sessionDownloadTasks_.end()) {
        return nullptr;
    }
    const std::string& address = transfer->originalRequest().url;
    Value info;
    bool infoRead = false;
    for (const auto& task : networkTasks_) {
        if (!task->urlString || URLWholeEncodedString(*task->urlString) != address) continue;
        if (auto urls = std::dynamic_pointer_cast<DUrlsTask>(task)) {
            // Every page-list request has the same address: the description tells them apart.
            if (!infoRead) {
                info = descriptionOf(*transfer);
                infoRead = true;
            }
            if (info.is_null() || descriptionId(info, "bookId") != std::optional<long long>(urls->bookID) ||
                descriptionId(info, "partId") != std::optional<long long>(urls->partID))
                continue;
        }
        return task;
    }
    return nullptr;
}

std::shared_ptr<M2SessionModule::TransferTask> M2SessionModule::matchTransfer(const std::shared_ptr<DTask>& task) const {
    if (!task || !task->urlString) return nullptr;
    const std::string address = URLWholeEncodedString(*task->urlString);
    auto urls = std::dynamic_pointer_cast<DUrlsTask>(task);
    for (const auto& transfer : sessionDownloadTasks_) {
        if (transfer->originalRequest().url != address) continue;
        if (urls) {
            const Value info = descriptionOf(*transfer);
            if (info.is_null() || descriptionId(info, "bookId") != std::optional<long long>(urls->bookID) ||
                descriptionId(info, "partId") != std::optional<long long>(urls->partID))
                continue;
        }
        return transfer;
    }
    return nullptr;
}

std::shared_ptr<DTask> M2SessionModule::networkTaskForSessionTask(const std::shared_ptr<TransferTask>& transfer) {
    std::lock_guard lock(mutex_);
    return matchTask(transfer);
}

std::shared_ptr<M2SessionModule::TransferTask> M2SessionModule::sessionTaskForNetworkTask(
    const std::shared_ptr<DTask>& task) {
    std::lock_guard lock(mutex_);
    return matchTransfer(task);
}

void M2SessionModule::forget(const std::shared_ptr<DTask>& task, const std::shared_ptr<TransferTask>& transfer) {
    if (transfer) {
        auto it = std::find(sessionDownloadTasks_.begin(), sessionDownloadTasks_.end(), transfer);
        if (it != sessionDownloadTasks_.end()) sessionDownloadTasks_.erase(it);
    }
    if (task) {
        auto it = std::find(networkTasks_.begin(), networkTasks_.end(), task);
        if (it != networkTasks_.end()) networkTasks_.erase(it);
    }
}

void M2SessionModule::didFinishDownloadingToURL(BackgroundSession&, const std::shared_ptr<TransferTask>& transfer,
                                                const std::filesystem::path& location) {
    std::string bytes;
    if (!location.empty() && !platform::readFile(location, bytes)) bytes.clear();
    finishedDownloading(transfer, std::move(bytes));
}

void M2SessionModule::didFinishDownloading(BackgroundSession&, const std::shared_ptr<TransferTask>& transfer,
                                           const std::filesystem::path&, std::string body) {
    finishedDownloading(transfer, std::move(body));
}

void M2SessionModule::finishedDownloading(const std::shared_ptr<TransferTask>& transfer, std::string bytes) {
    std::shared_ptr<DTask> task;
    {
        std::lock_guard lock(mutex_);
        // Its task was paused or deleted: the result must not reach the tables by the path of a
        // transfer without a task.
        if (wasCancelled(transfer)) return;
        task = matchTask(transfer);
        forget(task, transfer);
    }
    if (task) {
        // Taken outside the lock: the task is no longer listed, and the picture check walks every
        // byte, while transfers are handed over under the lock meanwhile.
        const bool accepted = succeeded(*transfer) && !bytes.empty() && task->takeBackgroundSessionData(std::move(bytes));
        if (accepted) {
            // A page's CRC-32, taken by the transfer as the bytes arrived, is not taken again.
            const auto response = transfer->response();
            if (response && response->bodyCrc32 && task->outputInfo) {
                (*task->outputInfo)[DPageTask::kOutputResponseCrc32] = *response->bodyCrc32;
            }
            platform::NotificationCenter::defaultCenter().post(kNotifySuccess, task);
        } else {
            platform::NotificationCenter::defaultCenter().post(kNotifyFail, task);
            platform::AnalyticsSDK::event(kAnalyticsEvent, kDataErrorLabel);
        }
        return;
    }
    if (bytes.empty()) return;
    // No task in this process (a relaunch): the result goes to the tables and files on the
    // manager's queue, so that its page endings never overlap the manager's.
    auto self = shared_from_this();
    DEradazSerialQueue::shared().async([self, transfer, bytes = std::move(bytes)] {
        self->dealWithBackgroundSessionSucceedWithoutNotificationForTask(transfer, bytes);
    });
}

void M2SessionModule::didCompleteWithError(BackgroundSession&, const std::shared_ptr<TransferTask>& transfer,
                                           const std::optional<platform::net::HttpError>& error) {
    {
        // The completion is a transfer's last callback: a cancelled one is done with.
        std::lock_guard lock(mutex_);
        std::erase(cancelledTransfers_, transfer);
    }
    if (!error) return;
    std::shared_ptr<DTask> task;
    {
        std::lock_guard lock(mutex_);
        task = matchTask(transfer);
        forget(task, transfer);
    }
    if (!task) return;
    platform::NotificationCenter::defaultCenter().post(kNotifyFail, task);
    platform::AnalyticsSDK::event(kAnalyticsEvent, kNetworkErrorLabel);
}

std::optional<std::vector<DPageModel>> M2SessionModule::getPagesFromData(const std::string& data, long long bookId,
                                                                         long long partId) {
    return DUrlsTask::pagesFromReply(data, bookId, partId);
}

void M2SessionModule::dealWithBackgroundSessionSucceedWithoutNotificationForTask(
    const std::shared_ptr<TransferTask>& transfer, const std::string& result) {
    if (!transfer) return;
    const Value info = descriptionOf(*transfer);
    if (info.is_null()) return;
    const auto bookId = descriptionId(info, "bookId");
    const auto partId = descriptionId(info, "partId");
    const auto typeIt = info.find("taskType");
    if (!bookId || !partId || typeIt == info.end() || !typeIt->is_string()) {
        platform::Log::line(LoggerManager::DDLog("后台下载结果跳过: 任务描述的 id 不是十进制数字"));
        return;
    }
    const std::string type = typeIt->get<std::string>();

    if (type == "DUrlsTask") {
        std::optional<std::vector<DPageModel>> pages;
        if (succeeded(*transfer)) pages = getPagesFromData(result, *bookId, *partId);
        // A result found at start, before any screen: a list not kept leaves the chapter as it was
        // stored, which asks for its list again when it runs; a stored list already holds its count.
        if (pages) (void)DBOperator_part_download_table::onUrlsSuccessByBookID(*bookId, *partId, *pages);
        (void)DBOperator_part_download_table::tryUpdatePartPageCountByBookID(
            *bookId, *partId, pages ? static_cast<long long>(pages->size()) : 0);
        return;
    }
    if (type == "DPageTask") {
        const auto pageIt = info.find("pageId");
        if (pageIt == info.end() || !pageIt->is_string()) return;
        const std::string pageId = pageIt->get<std::string>();
        if (!DEradazFileHelper::isPageFileName(pageId)) {
            platform::Log::line(LoggerManager::DDLog("后台下载结果跳过: 页 id 不是十进制数字"));
            return;
        }
        // A page stored meanwhile keeps its file: it is never written again.
        if (DBOperator_page_download_table::storedFileByBookID(*bookId, *partId, pageId)) return;
        // Nor is a page whose row is gone (its chapter was deleted while the transfer ran, which
        // also took its task away): its file would be left in a folder of no chapter.
        const auto pageIds = DBOperator_page_download_table::getPagesFileNameByBookID(*bookId, *partId);
        if (std::find(pageIds.begin(), pageIds.end(), pageId) == pageIds.end()) return;
        const bool picture = succeeded(*transfer) && DPageTask::responseDataIsImage(result);
        if (!picture) logRefusedPage(*bookId, *partId, pageId);
        const bool written = picture && DEradazFileHelper::getInstance().writePage(result, *bookId, *partId, pageId);
        bool isPartFinish = false;
        bool isPartFail = false;
        // An end not kept leaves the page pending, and the chapter fetches it again when it runs.
        (void)DBOperator_page_download_table::pageEndByBookID(
            *bookId, *partId, pageId, written ? PageDownloadStatus::Stored : PageDownloadStatus::Failed, isPartFinish,
            isPartFail, written ? result.size() : 0, written ? DEradazFileHelper::crc32Of(result) : 0);
    }
}

void M2SessionModule::didFinishEventsForBackgroundURLSession(BackgroundSession&) {
    // After every result already queued on the manager's queue.
    DEradazSerialQueue::shared().sync([] {
        auto delegate = currentAppDelegate();
        if (!delegate) return;
        if (auto handler = delegate->takeBackgroundURLSessionCompletionHander()) handler();
    });
}
