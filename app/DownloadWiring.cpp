#include "app/DownloadWiring.h"

#include <memory>

#include "frame/StartupServices.h"
#include "library/download/DEradazManager.h"
#include "library/download/DEradazStartupDownloads.h"
#include "reader/state/ReaderDownloadManager.h"

void wireDownloads() {
    StartupServices::setDownloads(std::make_shared<DEradazStartupDownloads>());
    // The reader's pre-read and its pause and resume while reading reach the download manager.
    ReaderDownloadManager::registerInstance(DEradazManager::sharedPointer());
}
