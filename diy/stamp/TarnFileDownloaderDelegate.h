#pragma once
#include <string>

class TarnFileDownloader;

// Told of one file download's progress, end and failure, on the main loop. Each method does
// nothing unless overridden.
class TarnFileDownloaderDelegate {
public:
    virtual ~TarnFileDownloaderDelegate() = default;
    // The part of the file received, 0 to 1; only when the reply announced its length.
    virtual void fileDownloadingProgress(TarnFileDownloader& /*downloader*/, double /*fraction*/) {}
    // The whole file is at the downloader's destination.
    virtual void fileDownloadFinished(TarnFileDownloader& /*downloader*/) {}
    // The download failed (an error status, a broken transfer, a refused address); nothing is at
    // the destination.
    virtual void fileDownloadError(TarnFileDownloader& /*downloader*/, const std::string& /*error*/) {}
};
