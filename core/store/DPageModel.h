#pragma once
// One page of a chapter queued for download, as the page download table keeps it.
#include <optional>
#include <string>

class DPageModel {
public:
    long long bookID = 0;
    long long partID = 0;
    std::string pageID;  // 0-based index in the chapter's image list, decimal; also the file name
    long long pageNumber = 0;
    std::string url;
    std::optional<std::string> referUrl;
};
