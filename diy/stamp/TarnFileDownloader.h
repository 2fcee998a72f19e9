#pragma once
// One download of a sticker pack's file (its icon or its archive) to a destination path. The body
// goes to a part file beside the destination, renamed into place once complete; a part file left
// by an interrupted download is resumed with a byte range. The delegate is held until the download
// ends, so a row that started it may go away meanwhile.
#include <cstdint>
#include <memory>
#include <string>

#include "diy/stamp/TarnFileDownloaderDelegate.h"

namespace platform::net {
class HttpClient;
class HttpTask;
}  // namespace platform::net

class TarnFileDownloader : public std::enable_shared_from_this<TarnFileDownloader> {
public:
    // Archives and icons above this size are refused.
    static constexpr std::size_t kMaxBytes = 32u * 1024u * 1024u;
    static constexpr double kTimeoutSeconds = 300.0;

    static std::shared_ptr<TarnFileDownloader> initWithUrl(std::string url, std::string destPath);

    const std::string& url() const { return url_; }
    const std::string& destPath() const { return destPath_; }
    void setDelegate(std::shared_ptr<TarnFileDownloaderDelegate> delegate) { delegate_ = std::move(delegate); }
    // Bytes in the file so far and the whole length (0 while unknown).
    std::uint64_t currentLength() const { return currentLength_; }
    std::uint64_t totalLength() const { return totalLength_; }
    bool isRunning() const;

    // Starts the download through the process's HTTP client, or through `client` (tests).
    void start();
    void start(platform::net::HttpClient& client);
    // Stops it; the delegate hears nothing more and the part file stays for a later resume.
    void cancel();

    // The clamped fraction of a progress report; nothing without a known length.
    static double fractionOf(std::uint64_t received, std::int64_t expected);

private:
    TarnFileDownloader(std::string url, std::string destPath) : url_(std::move(url)), destPath_(std::move(destPath)) {}

    std::string url_;
    std::string destPath_;
    std::shared_ptr<TarnFileDownloaderDelegate> delegate_;
    std::shared_ptr<platform::net::HttpTask> conn_;
    std::uint64_t currentLength_ = 0;
    std::uint64_t totalLength_ = 0;
    bool running_ = false;
};
