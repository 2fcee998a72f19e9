#pragma once
// One page of a chapter queued for download, as the page download table keeps it. Page states
// (PageDownloadStatus): 0 pending, 1 failed, 2 stored.
#include <optional>
#include <string>

class DPageModel {
public:
    long long bookID = 0;
    long long partID = 0;
    std::string pageID;  // 0-based index in the chapter's image list, decimal; also the file name
    long long pageNumber = 0;
    std::string url;
    std::optional<std::string> referUrl;  // the "Referer" of the page image request
};

namespace PageDownloadStatus {
constexpr int Pending = 0;
constexpr int Failed = 1;
constexpr int Stored = 2;
}  // namespace PageDownloadStatus
