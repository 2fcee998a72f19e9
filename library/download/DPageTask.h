#pragma once
// The picture of one page: a GET of the page's address with its "Referer". Only whole JPEG or PNG
// bytes are kept.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "library/download/DTask.h"

class DPageTask : public DTask {
public:
    // Output: the picture's bytes (std::string).
    static constexpr const char* kOutputResponseData = "responseData";
    // Output: the CRC-32 of those bytes (std::uint32_t), when the transfer took it as they arrived.
    static constexpr const char* kOutputResponseCrc32 = "responseCrc32";
    static constexpr double kTimeoutSeconds = 60.0;
    static constexpr std::size_t kMaxImageBytes = 20u * 1024u * 1024u;
    // The time-out a page transfer is made with: kTimeoutSeconds unless a test set another.
    static double timeoutSeconds();
    static void setTimeoutForTesting(std::optional<double> seconds);

    // initWithUrlString: — the page's address; ids and referer are set afterwards.
    static std::shared_ptr<DPageTask> initWithUrlString(const std::string& url);

    long long bookID = 0;
    long long partID = 0;
    std::string pageID;
    std::shared_ptr<const std::string> refererUrl;

    bool parserBackgroundSessionData(const std::string& data) override;
    bool takeBackgroundSessionData(std::string&& data) override;
    std::string taskType() const override { return "DPageTask"; }

    // True for bytes that are not empty and are a whole JPEG or PNG picture that the platform's
    // decoder takes.
    static bool responseDataIsImage(const std::string& data);

protected:
    DPageTask() = default;
};
