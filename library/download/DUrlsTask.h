#pragma once
// The page-list request of one chapter: the sealed API action "comicsread_v3", built when the task
// is made with the key, initialisation vector and token held then. Its reply becomes the chapter's
// page records; the reply's code stays in the output for the manager.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/store/DPageModel.h"
#include "library/download/DTask.h"

class DUrlsTask : public DTask {
public:
    static constexpr const char* kInputBookID = "PagesInfoTask_InputInfoKey_BookID";
    static constexpr const char* kInputPartID = "PagesInfoTask_InputInfoKey_PartID";
    static constexpr const char* kInputPartUrl = "partUrl";
    static constexpr const char* kInputPartVersion = "partVersion";
    // Output: the page records (std::vector<DPageModel>) and the reply's code (long long).
    static constexpr const char* kOutputPages = "PagesInfoTask_OutputInfoKey_Pages";
    static constexpr const char* kOutputCode = "PagesInfoTask_OutputInfoKey_Code";
    static constexpr const char* kAction = "comicsread_v3";
    // Limits of the request: its whole time and the largest reply read.
    static constexpr double kTimeoutSeconds = 90.0;
    static constexpr std::size_t kMaxReplyBytes = 4u * 1024u * 1024u;

    // initWithInputInfo: — builds the address and the sealed body now.
    static std::shared_ptr<DUrlsTask> initWithInputInfo(const platform::Value& input);

    // The ids are read as 64-bit numbers: chapter ids lie above 2^31.
    long long bookID = 0;
    long long partID = 0;
    // The sealed request body: the escaped one-line base64 text of the envelope.
    std::string postData;
    // How often the chapter was asked again after a "token expired" or "key expired" reply.
    int sealRenewals = 0;

    std::optional<std::string> obtainUrlString() override;
    bool parserBackgroundSessionData(const std::string& data) override;
    std::string taskType() const override { return "DUrlsTask"; }

    // Reads a reply: code 200, "info" opened with the key and initialisation vector held now to a
    // non-empty list, kept in the reader's page-list cache; then one page record per entry.
    bool parserWithData(const std::string& data);
    // The page records a reply gives for a chapter, as parserWithData reads it; nothing when it
    // would refuse the reply. `code` gets the reply's code when it has one.
    static std::optional<std::vector<DPageModel>> pagesFromReply(const std::string& data, long long bookId,
                                                                 long long partId, std::optional<long long>* code = nullptr);

protected:
    DUrlsTask() = default;
};
