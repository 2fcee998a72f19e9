#pragma once
// The download of one sticker pack: its icon to P/Icon/I and its archive to P/Z at the same time;
// once both are in, the archive is unpacked off the main loop into a temporary folder renamed to
// P/Package, and only when it holds at least one sticker picture, all of them within the pack's
// pixel budget, is the pack recorded and
// "TarnStampDownloadFinishedNotification" posted. On any failure the pack folder is removed. One
// download per pack (by icon address) runs at a time; a list opened again finds it with `running`.
// Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "core/net/TarnStampDownloadItem.h"
#include "diy/stamp/StampPackFolders.h"
#include "diy/stamp/TarnFileDownloader.h"

namespace stamp {

class StampPackDownload : public TarnFileDownloaderDelegate,
                          public std::enable_shared_from_this<StampPackDownload> {
public:
    static constexpr const char* kFinishedNotification = "TarnStampDownloadFinishedNotification";

    // Empty error: the pack is unpacked and recorded.
    using Completion = std::function<void(const std::string& error)>;
    using Progress = std::function<void(double fraction)>;

    // Starts the pack's download; nullptr when the pack has no place on disk (no icon or archive
    // address) or a download of it runs already. `client` is for tests (the shared client otherwise).
    static std::shared_ptr<StampPackDownload> start(const TarnStampDownloadItem& item, Completion completion,
                                                    platform::net::HttpClient* client = nullptr);
    // The download of the pack with that icon address under way, or nullptr.
    static std::shared_ptr<StampPackDownload> running(const std::string& iconUrl);
    // Removes the pack's folder and its record and posts the notification; false when the pack
    // has no place on disk or a download of it runs.
    [[nodiscard]] static bool deletePack(const TarnStampDownloadItem& item);

    const TarnStampDownloadItem& item() const { return item_; }
    // Progress of the archive, 0 to 1, only while its length is known; the latest one given.
    void setProgressHandler(Progress progress) { progress_ = std::move(progress); }
    // Replaces the completion given at the start (a row shown again takes the download over).
    void setCompletion(Completion completion) { completion_ = std::move(completion); }
    double lastFraction() const { return lastFraction_; }

    // TarnFileDownloaderDelegate
    void fileDownloadingProgress(TarnFileDownloader& downloader, double fraction) override;
    void fileDownloadFinished(TarnFileDownloader& downloader) override;
    void fileDownloadError(TarnFileDownloader& downloader, const std::string& error) override;

    StampPackDownload(const TarnStampDownloadItem& item, PackPaths paths, Completion completion);

private:
    void downloadEnded();
    void unpack();
    void unpacked(const std::string& error);
    void finish(const std::string& error);

    TarnStampDownloadItem item_;
    PackPaths paths_;
    Completion completion_;
    Progress progress_;
    double lastFraction_ = 0;
    std::shared_ptr<TarnFileDownloader> loaderForIcon_;
    std::shared_ptr<TarnFileDownloader> loaderForPackage_;
    int pending_ = 2;
    std::string error_;
};

}  // namespace stamp
