#include "reader/state/ReaderDownloadManager.h"

namespace {

struct Registration {
    std::mutex mutex;
    std::shared_ptr<ReaderDownloadManager> manager;
    std::shared_ptr<ReaderDownloadManager> standIn = std::make_shared<RecordingReaderDownloadManager>();
};

Registration& registration() {
    static Registration r;
    return r;
}

}  // namespace

std::shared_ptr<ReaderDownloadManager> ReaderDownloadManager::getInstance() {
    auto& r = registration();
    std::lock_guard lock(r.mutex);
    return r.manager ? r.manager : r.standIn;
}

void ReaderDownloadManager::registerInstance(std::shared_ptr<ReaderDownloadManager> manager) {
    auto& r = registration();
    std::lock_guard lock(r.mutex);
    r.manager = std::move(manager);
}

void RecordingReaderDownloadManager::downloadPartsByBookID(long long bookId, const std::vector<DPartModel>& parts) {
    std::lock_guard lock(mutex_);
    calls_.push_back({"downloadPartsByBookID", bookId, parts});
}

void RecordingReaderDownloadManager::pauseAllDownloadTask() {
    std::lock_guard lock(mutex_);
    calls_.push_back({"pauseAllDownloadTask", 0, {}});
}

void RecordingReaderDownloadManager::resumeAllDownloadTask() {
    std::lock_guard lock(mutex_);
    calls_.push_back({"resumeAllDownloadTask", 0, {}});
}

std::vector<RecordingReaderDownloadManager::Call> RecordingReaderDownloadManager::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

void RecordingReaderDownloadManager::clear() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}
