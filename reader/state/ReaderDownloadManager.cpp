/*
 * Keeps one process-wide slot for the download manager the reader uses. `registerInstance` fills
 * the slot, or empties it when given null, and `getInstance` answers with its content or else with
 * a fallback that does nothing, so callers need no null check.
 */
#include "reader/state/ReaderDownloadManager.h"

#include <mutex>

namespace {

// Answers while no download manager is registered: nothing is queued, and there is no download to
// pause or resume.
class NoReaderDownloadManager : public ReaderDownloadManager {
public:
    bool downloadPartsByBookID(long long, const std::vector<DPartModel>&) override { return false; }
    bool pauseAllDownloadTask() override { return true; }
    bool resumeAllDownloadTask() override { return true; }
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
    // The caller gets its own shared reference, so a later registration can't destroy a manager
    // still in use.
    return r.manager ? r.manager : r.none;
}

void ReaderDownloadManager::registerInstance(std::shared_ptr<ReaderDownloadManager> manager) {
    auto& r = registration();
    std::lock_guard lock(r.mutex);
    r.manager = std::move(manager);
}
