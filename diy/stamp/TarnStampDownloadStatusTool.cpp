#include "diy/stamp/TarnStampDownloadStatusTool.h"

#include <algorithm>
#include <functional>

#include "platform/foundation/DamagedFile.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/JsonParse.h"
#include "platform/foundation/JsonText.h"
#include "platform/foundation/StoredFile.h"
#include "platform/net/LoopbackRoute.h"

namespace fs = std::filesystem;

TarnStampDownloadStatusTool& TarnStampDownloadStatusTool::sharedStampDownloadStatus() {
    static TarnStampDownloadStatusTool tool;
    return tool;
}

fs::path TarnStampDownloadStatusTool::recordFilePath() {
    return platform::HomeFolder::library() / "stampsdownloadstatus" / "DownloadStatusRecords.data";
}

void TarnStampDownloadStatusTool::loadIfNeeded() {
    if (loaded_ && loadedGeneration_ == platform::HomeFolder::generation()) return;
    loaded_ = true;
    loadedGeneration_ = platform::HomeFolder::generation();
    items_.clear();
    const fs::path path = recordFilePath();
    const auto text = platform::StoredFile::read(path, kMaxFileBytes);
    if (!text) return;
    const Value archive = platform::parseJson(*text);
    if (!archive.is_array()) {
        platform::StoredFile::passOver(path, "it holds no list of records");
        return;
    }
    std::size_t skipped = 0;
    for (std::size_t i = 0; i < archive.size(); ++i) {
        auto item = TarnStampDownloadStatusItem::initWithCoder(archive[i]);
        // A record reads when it names its pack (the icon's address) and where its icon is.
        if (item && !item->iconUrl.empty() && !item->iconPath.empty()) {
            items_.push_back(std::move(item));
        } else {
            platform::StoredFile::skipPart(path, "record " + std::to_string(i + 1), "not a sticker pack record");
            ++skipped;
        }
    }
    // The file with the records that don't read is kept aside once the ones that do are written
    // to a fresh one: a later change rewrites the whole file and would lose them.
    if (skipped > 0 && platform::DamagedFile::keepAside(path, std::to_string(skipped) + " record(s) don't read; the " +
                                                                 std::to_string(items_.size()) + " that do are kept"))
        // The records that read serve this run from memory, and every change writes them all. A
        // fresh file not written (no room) leaves the next start none, and while the damaged copy
        // lies aside it keeps every folder no record names (mayMissRecords): nothing is lost.
        (void)write();
}

bool TarnStampDownloadStatusTool::write() const {
    Value archive = Value::array();
    for (const auto& item : items_) archive.push_back(item->encodeWithCoder());
    std::error_code ec;
    fs::create_directories(recordFilePath().parent_path(), ec);
    return platform::StoredFile::write(recordFilePath(), platform::jsonText(archive), kMaxFileBytes);
}

bool TarnStampDownloadStatusTool::saveDownloadStatusRecord(const TarnStampDownloadStatusItem& record) {
    loadIfNeeded();
    std::erase_if(items_,
                  [&](const auto& item) { return platform::net::LoopbackRoute::same(item->iconUrl, record.iconUrl); });
    items_.push_back(std::make_shared<TarnStampDownloadStatusItem>(record));
    return write();
}

bool TarnStampDownloadStatusTool::removeDownloadStatusRecordByIconUrl(const std::string& iconUrl) {
    loadIfNeeded();
    if (std::erase_if(items_, [&](const auto& item) { return platform::net::LoopbackRoute::same(item->iconUrl, iconUrl); }) == 0)
        return false;
    return write();
}

bool TarnStampDownloadStatusTool::renameIconUrls(const std::function<std::string(const std::string&)>& rename) {
    loadIfNeeded();
    std::vector<std::shared_ptr<TarnStampDownloadStatusItem>> renamed;
    bool changed = false;
    for (const auto& item : items_) {
        std::string url = rename(item->iconUrl);
        if (url == item->iconUrl) {
            renamed.push_back(item);
            continue;
        }
        auto copy = std::make_shared<TarnStampDownloadStatusItem>(*item);
        copy->iconUrl = std::move(url);
        renamed.push_back(std::move(copy));
        changed = true;
    }
    if (!changed) return true;
    // Written before it is kept: a failed write leaves the records as the file holds them.
    std::swap(items_, renamed);
    if (write()) return true;
    std::swap(items_, renamed);
    return false;
}

bool TarnStampDownloadStatusTool::isDownloadedByIconUrl(const std::string& iconUrl) {
    loadIfNeeded();
    auto found = std::find_if(items_.begin(), items_.end(),
                              [&](const auto& item) { return platform::net::LoopbackRoute::same(item->iconUrl, iconUrl); });
    return found != items_.end() && (*found)->isDownloaded();
}

std::optional<std::string> TarnStampDownloadStatusTool::topicWithIconPath(const std::string& iconPath) {
    loadIfNeeded();
    for (const auto& item : items_) {
        if (item->iconPath == iconPath) return item->topic;
    }
    return std::nullopt;
}

bool TarnStampDownloadStatusTool::mayMissRecords() {
    loadIfNeeded();
    return platform::DamagedFile::hasKeptCopy(recordFilePath());
}

const std::vector<std::shared_ptr<TarnStampDownloadStatusItem>>& TarnStampDownloadStatusTool::downloadStatusItems() {
    loadIfNeeded();
    return items_;
}
