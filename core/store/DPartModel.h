#pragma once
// A chapter queued for download, as the chapter download table keeps it and the download screens
// show it. Status codes (PartDownloadStatus): 0 queued, 1 paused before its page list, 2 page list
// failed, 3 pages downloading, 4 paused while downloading pages, 5 ended with failed pages,
// 6 finished.
#include <memory>
#include <string>

class DPartModel {
public:
    long long bookID = 0;
    long long partID = 0;
    long long partNumber = 0;
    std::string partName;   // chapter title
    std::string totalSize;  // megabytes as text, two decimals
    long long totalPage = 0;
    long long finishPage = 0;
    int status = 0;
    std::shared_ptr<const std::string> partUrl;
    std::shared_ptr<const std::string> partVersion;
    bool selected = false;  // selection mark of the screens; never stored

    bool isSelected() const { return selected; }
};

// PartDownloadStatus codes.
namespace PartDownloadStatus {
constexpr int Queued = 0;
constexpr int PausedBeforeList = 1;
constexpr int ListFailed = 2;
constexpr int Downloading = 3;
constexpr int Paused = 4;
constexpr int EndedWithFailures = 5;
constexpr int Finished = 6;
}  // namespace PartDownloadStatus
