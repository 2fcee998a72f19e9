#pragma once
// One page as a page cell shows it. Besides the chapter's id and name, the local flag and the page
// number, a model carries exactly one source: a downloaded page's file name, a network page's
// address and referer, or, while the page has no source yet, an error description
// ("本地阅读数据异常": the downloaded chapter lists no file for the page; "稍等，加载中": the
// chapter's page list has not arrived). A page whose entry in the arrived list names no picture
// has no source and no error description: it is marked `listEntryWithoutPicture`, and its cell
// shows the failure of a page that did not load.
#include <optional>
#include <string>

class BookReaderCellModel {
public:
    bool localRequest = false;
    std::optional<std::string> partName;
    std::optional<std::string> localPageFileName;
    std::optional<std::string> partId;
    std::optional<std::string> imgurl;
    std::optional<std::string> referer;
    std::optional<std::string> errorDescription;
    long long pageNum = 0;  // 1-based within the chapter
    bool listEntryWithoutPicture = false;

    bool isLocalRequest() const { return localRequest; }

    static constexpr const char* kLocalDataError = "本地阅读数据异常";
    static constexpr const char* kWaitingForList = "稍等，加载中";
};
