#pragma once
// What the reader asks of the download manager: queue chapters (an accepted pre-read), pause every
// running download while a reading screen is shown, resume them after. The download manager
// registers itself; until it does, a recording stand-in answers. Calls may come from any thread.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/store/DPartModel.h"

class ReaderDownloadManager {
public:
    virtual ~ReaderDownloadManager() = default;

    virtual void downloadPartsByBookID(long long bookId, const std::vector<DPartModel>& parts) = 0;
    virtual void pauseAllDownloadTask() = 0;
    virtual void resumeAllDownloadTask() = 0;

    // The registered manager, or the process's recording stand-in when none is registered.
    static std::shared_ptr<ReaderDownloadManager> getInstance();
    // Registers the manager (null: back to the stand-in).
    static void registerInstance(std::shared_ptr<ReaderDownloadManager> manager);
};

// Records every call and does nothing else.
class RecordingReaderDownloadManager : public ReaderDownloadManager {
public:
    struct Call {
        std::string name;  // "downloadPartsByBookID", "pauseAllDownloadTask", "resumeAllDownloadTask"
        long long bookId = 0;
        std::vector<DPartModel> parts;
    };

    void downloadPartsByBookID(long long bookId, const std::vector<DPartModel>& parts) override;
    void pauseAllDownloadTask() override;
    void resumeAllDownloadTask() override;

    std::vector<Call> calls() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
};
