#pragma once
// The keeper of the downloaded sticker packs' records, one per process. The records are read from
// Library/stampsdownloadstatus/DownloadStatusRecords.data on first use (a missing or unreadable
// file means no records) and again after the home folder changes; every change rewrites the whole
// file atomically. A pack has at most one record: saving one replaces the record of the same icon
// address. Icon addresses are compared in their canonical form (platform::net::LoopbackRoute::same):
// a record made before the embedded server moved still names its pack. Main thread only.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "diy/stamp/TarnStampDownloadStatusItem.h"

class TarnStampDownloadStatusTool {
public:
    static TarnStampDownloadStatusTool& sharedStampDownloadStatus();

    // Stores the record, in place of one with the same `iconUrl`; false when the file can't be written.
    [[nodiscard]] bool saveDownloadStatusRecord(const TarnStampDownloadStatusItem& record);
    // Removes the record of that icon address; false when there was none or the file can't be written.
    [[nodiscard]] bool removeDownloadStatusRecordByIconUrl(const std::string& iconUrl);
    bool isDownloadedByIconUrl(const std::string& iconUrl);
    // Every record's icon address replaced by what `rename` makes of it, in one write; false when
    // the file can't be written (the records stay as they were). Nothing is written when no
    // address changes.
    [[nodiscard]] bool renameIconUrls(const std::function<std::string(const std::string&)>& rename);
    // The title of the pack whose icon file is at that path, or nothing.
    std::optional<std::string> topicWithIconPath(const std::string& iconPath);
    const std::vector<std::shared_ptr<TarnStampDownloadStatusItem>>& downloadStatusItems();

    // True when the records may not name every downloaded pack: their file was damaged (passed
    // over, or records in it did not read), now or at an earlier start, and its copy is kept aside.
    bool mayMissRecords();

    static std::filesystem::path recordFilePath();
    // The largest record file read or written. A record is a pack's title, its icon address and two
    // paths in the home folder, a few hundred bytes; 4 MiB holds thousands of packs, more than any
    // catalogue offers. A larger file is no list this keeper wrote and is passed over unread.
    static constexpr std::size_t kMaxFileBytes = 4u << 20;

private:
    TarnStampDownloadStatusTool() = default;
    void loadIfNeeded();
    [[nodiscard]] bool write() const;

    std::vector<std::shared_ptr<TarnStampDownloadStatusItem>> items_;
    unsigned loadedGeneration_ = 0;
    bool loaded_ = false;
};
