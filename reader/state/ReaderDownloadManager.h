#pragma once
// What the reader asks of the download manager: queue chapters (an accepted pre-read), pause every
// running download while a reading screen is shown, resume them after. The program entry registers
// the download manager; until then the calls do nothing: no chapter is queued, and there is no
// download to pause or resume. Calls may come from any thread.
#include <memory>
#include <vector>

#include "core/store/DPartModel.h"

class ReaderDownloadManager {
public:
    virtual ~ReaderDownloadManager() = default;

    // Each answers whether its change was stored; false for what it could not store (a full disk),
    // which then stays as it was.
    [[nodiscard]] virtual bool downloadPartsByBookID(long long bookId, const std::vector<DPartModel>& parts) = 0;
    [[nodiscard]] virtual bool pauseAllDownloadTask() = 0;
    [[nodiscard]] virtual bool resumeAllDownloadTask() = 0;

    // The registered manager, or one that does nothing when none is registered.
    static std::shared_ptr<ReaderDownloadManager> getInstance();
    // Registers the manager (null: back to none).
    static void registerInstance(std::shared_ptr<ReaderDownloadManager> manager);
};
