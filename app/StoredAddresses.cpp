/*
 * Moves the sticker pack records to the new base in two passes: the first copies each matching
 * record, the second saves it under its new address and removes the old one.
 */
#include "app/StoredAddresses.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "diy/stamp/TarnStampDownloadStatusTool.h"

void StoredAddresses::move(const std::vector<std::string>& fromBases, const std::string& toBase) {
    auto& records = TarnStampDownloadStatusTool::sharedStampDownloadStatus();
    std::vector<std::pair<TarnStampDownloadStatusItem, std::size_t>> moved;  // with the length of the old base
    for (const auto& item : records.downloadStatusItems()) {
        for (const auto& fromBase : fromBases) {
            // An empty base is skipped because every address starts with it.
            if (!item || fromBase.empty() || fromBase == toBase || !item->iconUrl.starts_with(fromBase)) continue;
            moved.emplace_back(*item, fromBase.size());
            break;
        }
    }
    for (auto [record, oldBaseLength] : moved) {
        const std::string old = record.iconUrl;
        // With an old base of 22 characters, the first 22 give way to toBase and the rest stays as
        // it was.
        record.iconUrl = toBase + old.substr(oldBaseLength);
        // The record under the new address first: a failed write leaves the old one.
        if (!records.saveDownloadStatusRecord(record) || !records.removeDownloadStatusRecordByIconUrl(old))
            std::fprintf(stderr, "comicreader: cannot move the sticker pack record of %s to the server's new address\n",
                         old.c_str());
    }
}
