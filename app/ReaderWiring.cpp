#include "app/ReaderWiring.h"

#include <memory>

#include "reader/screen/ReadingScreen.h"
#include "reader/state/ReaderDownloadManager.h"

void wireReader() {
    registerReadingScreen();
    // Until the download manager registers itself, the reader's requests are only recorded.
    ReaderDownloadManager::registerInstance(std::make_shared<RecordingReaderDownloadManager>());
}
