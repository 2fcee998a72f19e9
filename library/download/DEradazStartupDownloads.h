#pragma once
// What start-up asks of the download engine: the transfer module, the manager and the page files
// made at launch, the count of pages still waiting, the recovery of unfinished downloads, the
// hand-over before suspension and the reconnection after a relaunch for background transfers.
#include <cstddef>

#include "frame/StartupServices.h"

class DEradazStartupDownloads : public StartupDownloads {
public:
    void createDownloadServices() override;
    std::size_t downloadingPageCount() override;
    void startAllUnfinishedTasks() override;
    void tryExecuteUrlsTaskWhenInterBackground() override;
    void tryExecuteTaskWhenInterBackground() override;
    void reconnectBackgroundSession() override;
};
