#pragma once
// The background transfer module: runs every download task through the one background session
// "kComicDownloadURLSessionIdentifier", so that page lists and pictures keep arriving while the
// application is suspended. It matches each finished transfer to the task that started it and
// tells the download manager the outcome on the main loop ("M2NetworkTask_Notify_Success" or
// "M2NetworkTask_Notify_Fail", the task as the object). A transfer that finishes in a process that
// holds no task for it (after a relaunch) is applied to the download tables and page files
// directly, on "DEradazManager_SerialQueue", without any notification. A transfer whose task was
// cancelled ends without anything: its result, even one that had finished before the cancel and
// waited for delivery, is neither posted nor applied.
//
// Every stored page passes one check, on both paths: an HTTP status of 2xx and a whole JPEG or PNG.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/store/DPageModel.h"
#include "library/download/DTask.h"
#include "platform/net/BackgroundSession.h"

class M2SessionModule : public platform::net::BackgroundSessionDelegate,
                        public std::enable_shared_from_this<M2SessionModule> {
public:
    static constexpr const char* kComicDownloadURLSessionIdentifier = "kComicDownloadURLSessionIdentifier";
    static constexpr const char* kNotifySuccess = "M2NetworkTask_Notify_Success";
    static constexpr const char* kNotifyFail = "M2NetworkTask_Notify_Fail";
    static constexpr const char* kAnalyticsEvent = "image_download_related";
    static constexpr const char* kDataErrorLabel = "本地下载数据错误";
    static constexpr const char* kNetworkErrorLabel = "本地下载网络错误";

    using TransferTask = platform::net::BackgroundDownloadTask;

    // The shared instance, made on the first call (thread-safe): opens the session, whose earlier
    // results then arrive on the main loop, and cancels the leftover transfers that are not done.
    static M2SessionModule& getInstance();
    // Tests: closes the shared instance, so that the next getInstance opens the session again (in
    // the home folder of that moment).
    static void resetForTesting();

    // Starts a transfer for the task. YES for an empty address (nothing is started) and when a
    // transfer started; NO when none could be made (an address that is not http or https). A task
    // without a transfer fails at once: "M2NetworkTask_Notify_Fail" is posted on the main loop.
    bool pushTask(const std::shared_ptr<DTask>& task);
    // Cancels the task's transfer and forgets both; nothing is posted or applied for it, also when
    // the transfer had already finished and its result is still to be delivered.
    void cancelTask(const std::shared_ptr<DTask>& task);

    std::shared_ptr<DTask> networkTaskForSessionTask(const std::shared_ptr<TransferTask>& transfer);
    std::shared_ptr<TransferTask> sessionTaskForNetworkTask(const std::shared_ptr<DTask>& task);
    // The transfer description: the pretty-printed JSON object of the task's type and ids.
    static std::string convertTaskInfoToString(const DTask& task);
    // Applies a finished transfer's bytes when no task is in memory (runs on the caller's thread).
    void dealWithBackgroundSessionSucceedWithoutNotificationForTask(const std::shared_ptr<TransferTask>& transfer,
                                                                   const std::string& result);
    // The page records a page-list reply gives for a chapter; nothing when the reply is refused.
    static std::optional<std::vector<DPageModel>> getPagesFromData(const std::string& data, long long bookId,
                                                                   long long partId);

    // Tasks handed over and not yet finished, in hand-over order; transfers started and not finished.
    std::vector<std::shared_ptr<DTask>> networkTasks() const;
    std::vector<std::shared_ptr<TransferTask>> sessionDownloadTasks() const;

    // The session's callbacks.
    void didFinishDownloadingToURL(platform::net::BackgroundSession&, const std::shared_ptr<TransferTask>& transfer,
                                   const std::filesystem::path& location) override;
    void didFinishDownloading(platform::net::BackgroundSession&, const std::shared_ptr<TransferTask>& transfer,
                              const std::filesystem::path& location, std::string body) override;
    void didCompleteWithError(platform::net::BackgroundSession&, const std::shared_ptr<TransferTask>& transfer,
                              const std::optional<platform::net::HttpError>& error) override;
    void didFinishEventsForBackgroundURLSession(platform::net::BackgroundSession&) override;

    M2SessionModule();
    ~M2SessionModule() override;
    M2SessionModule(const M2SessionModule&) = delete;
    M2SessionModule& operator=(const M2SessionModule&) = delete;

private:
    void open();
    // Under the lock.
    std::shared_ptr<DTask> matchTask(const std::shared_ptr<TransferTask>& transfer) const;
    std::shared_ptr<TransferTask> matchTransfer(const std::shared_ptr<DTask>& task) const;
    void forget(const std::shared_ptr<DTask>& task, const std::shared_ptr<TransferTask>& transfer);
    bool wasCancelled(const std::shared_ptr<TransferTask>& transfer) const;
    static void postLater(const char* name, const std::shared_ptr<DTask>& task);
    // A finished transfer's body: to its task, or, without one, to the tables and files.
    void finishedDownloading(const std::shared_ptr<TransferTask>& transfer, std::string bytes);

    mutable std::recursive_mutex mutex_;
    std::vector<std::shared_ptr<DTask>> networkTasks_;
    std::vector<std::shared_ptr<TransferTask>> sessionDownloadTasks_;
    // Transfers cancelled through cancelTask and not yet delivered: their results are dropped.
    std::vector<std::shared_ptr<TransferTask>> cancelledTransfers_;
    platform::net::BackgroundSession::Configuration config_;
    std::shared_ptr<platform::net::BackgroundSession> backgroundSession_;
};
