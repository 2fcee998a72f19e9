#pragma once
// What the reader asks of the download manager: queue chapters (an accepted pre-read), pause every
// running download while a reading screen is shown, resume them after. The program entry registers
// the download manager; until then the calls do nothing. Calls may come from any thread.
#include <memory>
#include <vector>

#include "core/store/DPartModel.h"

class ReaderDownloadManager {
public:
    virtual ~ReaderDownloadManager() = default;

    virtual void downloadPartsByBookID(long long bookId, const std::vector<DPartModel>& parts) = 0;
    virtual void pauseAllDownloadTask() = 0;
    virtual void resumeAllDownloadTask() = 0;

    // The registered manager, or one that does nothing when none is registered.
    static std::shared_ptr<ReaderDownloadManager> getInstance();
    // Registers the manager (null: back to none).
    static void registerInstance(std::shared_ptr<ReaderDownloadManager> manager);
};
