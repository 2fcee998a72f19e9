#include "reader/state/ReaderDownloadManager.h"

#include <mutex>

namespace {

// Answers while no download manager is registered: nothing to queue, pause or resume.
class NoReaderDownloadManager : public ReaderDownloadManager {
public:
    void downloadPartsByBookID(long long, const std::vector<DPartModel>&) override {}
    void pauseAllDownloadTask() override {}
    void resumeAllDownloadTask() override {}
};

struct Registration {
    std::mutex mutex;
    std::shared_ptr<ReaderDownloadManager> manager;
    std::shared_ptr<ReaderDownloadManager> none = std::make_shared<NoReaderDownloadManager>();
};

Registration& registration() {
    static Registration r;
    return r;
}

}  // namespace

std::shared_ptr<ReaderDownloadManager> ReaderDownloadManager::getInstance() {
    auto& r = registration();
    std::lock_guard lock(r.mutex);
    return r.manager ? r.manager : r.none;
}

void ReaderDownloadManager::registerInstance(std::shared_ptr<ReaderDownloadManager> manager) {
    auto& r = registration();
    std::lock_guard lock(r.mutex);
    r.manager = std::move(manager);
}
