#include "app/ReaderWiring.h"

#include <memory>

#include "reader/panels/DevaveVoMorePartVC.h"
#include "reader/state/ReaderDownloadManager.h"
#include "reader/state/ReaderEntry.h"

void wireReader() {
    registerReaderScreens();
    registerReaderEndPage();
    // Until the download manager registers itself, the reader's requests are only recorded.
    ReaderDownloadManager::registerInstance(std::make_shared<RecordingReaderDownloadManager>());
}
