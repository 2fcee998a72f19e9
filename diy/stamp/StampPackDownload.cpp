#include "diy/stamp/StampPackDownload.h"

#include <map>

#include "diy/stamp/TarnStampDownloadStatusTool.h"
#include "platform/foundation/ZipUnpacker.h"
#include "platform/net/HttpClient.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/SerialQueue.h"

namespace fs = std::filesystem;

namespace stamp {
namespace {

// The downloads under way, by icon address.
std::map<std::string, std::weak_ptr<StampPackDownload>>& runningDownloads() {
    static std::map<std::string, std::weak_ptr<StampPackDownload>> downloads;
    return downloads;
}

// What a pack's archive may unpack to: stickers are small pictures.
platform::ZipLimits packLimits() {
    platform::ZipLimits limits;
    limits.maxEntries = 1000;
    limits.maxTotalBytes = 64u * 1024u * 1024u;
    limits.maxRatio = 200;
    return limits;
}

}  // namespace

StampPackDownload::StampPackDownload(const TarnStampDownloadItem& item, PackPaths paths, Completion completion)
    : item_(item), paths_(std::move(paths)), completion_(std::move(completion)) {}

std::shared_ptr<StampPackDownload> StampPackDownload::running(const std::string& iconUrl) {
    auto found = runningDownloads().find(iconUrl);
    return found == runningDownloads().end() ? nullptr : found->second.lock();
}

std::shared_ptr<StampPackDownload> StampPackDownload::start(const TarnStampDownloadItem& item, Completion completion,
                                                            platform::net::HttpClient* client) {
    auto paths = packPathsFor(item);
    if (!paths || running(item.icon)) return nullptr;
    if (!makeFolderInsideStamps(paths->folder) || !makeFolderInsideStamps(paths->icon.parent_path())) return nullptr;
    auto download = std::make_shared<StampPackDownload>(item, *paths, std::move(completion));
    runningDownloads()[item.icon] = download;
    auto& http = client ? *client : platform::net::HttpClient::shared();
    // The two downloaders hold the pack download as their delegate until they end.
    download->loaderForIcon_ = TarnFileDownloader::initWithUrl(item.icon, paths->icon.string());
    download->loaderForIcon_->setDelegate(download);
    download->loaderForPackage_ = TarnFileDownloader::initWithUrl(item.downloadUrl, paths->archive.string());
    download->loaderForPackage_->setDelegate(download);
    download->loaderForIcon_->start(http);
    download->loaderForPackage_->start(http);
    return download;
}

void StampPackDownload::fileDownloadingProgress(TarnFileDownloader& downloader, double fraction) {
    if (&downloader != loaderForPackage_.get()) return;
    lastFraction_ = fraction;
    if (progress_) progress_(fraction);
}

void StampPackDownload::fileDownloadFinished(TarnFileDownloader&) { downloadEnded(); }

void StampPackDownload::fileDownloadError(TarnFileDownloader& downloader, const std::string& error) {
    // The archive's failure is the one to tell; an icon that does not come fails the pack too,
    // since a pack without its icon is never listed.
    if (error_.empty() || &downloader == loaderForPackage_.get()) error_ = error;
    downloadEnded();
}

void StampPackDownload::downloadEnded() {
    if (--pending_ > 0) return;
    loaderForIcon_.reset();
    loaderForPackage_.reset();
    if (!error_.empty()) {
        finish(error_);
        return;
    }
    unpack();
}

void StampPackDownload::unpack() {
    // A "Package" of an earlier, interrupted attempt goes first: the unpacked folder takes its place whole.
    if (!removeInsideStamps(paths_.package)) {
        finish("the pack's folder is not inside the sticker folder");
        return;
    }
    platform::GlobalQueue::async([self = shared_from_this(), archive = paths_.archive, package = paths_.package] {
        std::string error = platform::ZipUnpacker(packLimits()).unpack(archive, package);
        if (error.empty()) {
            const StickerCheck stickers = checkStickersIn(package);
            if (stickers.overBudget) error = "the pack's stickers are too large";
            else if (stickers.files.empty()) error = "the pack holds no sticker picture";
        }
        platform::MainLoop::instance().post([self, error] { self->unpacked(error); });
    });
}

void StampPackDownload::unpacked(const std::string& error) {
    if (!error.empty()) {
        finish(error);
        return;
    }
    TarnStampDownloadStatusItem record;
    record.topic = item_.mainTitle;
    record.iconUrl = item_.icon;
    record.iconPath = paths_.icon.string();
    record.packagePath = paths_.package.string();
    record.downloaded = true;
    if (!TarnStampDownloadStatusTool::sharedStampDownloadStatus().saveDownloadStatusRecord(record)) {
        finish("the pack's record can't be written");
        return;
    }
    finish({});
}

void StampPackDownload::finish(const std::string& error) {
    runningDownloads().erase(item_.icon);
    if (error.empty()) {
        platform::NotificationCenter::defaultCenter().post(kFinishedNotification);
    } else {
        // Nothing half-made stays: the folder goes, and with it any record of an earlier download.
        // The completion shows the failure either way. What can't be removed is found at the next
        // start: a record without its folder offers the pack for download again, and a folder no
        // record names is removed.
        (void)removeInsideStamps(paths_.folder);
        (void)TarnStampDownloadStatusTool::sharedStampDownloadStatus().removeDownloadStatusRecordByIconUrl(item_.icon);
    }
    if (auto completion = std::move(completion_)) completion(error);
}

bool StampPackDownload::deletePack(const TarnStampDownloadItem& item) {
    auto paths = packPathsFor(item);
    if (!paths || running(item.icon)) return false;
    if (!removeInsideStamps(paths->folder)) return false;
    // The files are gone, which frees the room. A records file that can't be rewritten (no room)
    // still drops the record from memory, so the row shows the pack gone as it is; the next start
    // removes a record whose folder is gone (tidyStampPacksAtStartUp).
    (void)TarnStampDownloadStatusTool::sharedStampDownloadStatus().removeDownloadStatusRecordByIconUrl(item.icon);
    platform::NotificationCenter::defaultCenter().post(kFinishedNotification);
    return true;
}

}  // namespace stamp
