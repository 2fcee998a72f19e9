#include "app/StoredAddresses.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "diy/stamp/TarnStampDownloadStatusTool.h"

void StoredAddresses::move(const std::string& fromBase, const std::string& toBase) {
    if (fromBase.empty() || fromBase == toBase) return;
    auto& records = TarnStampDownloadStatusTool::sharedStampDownloadStatus();
    std::vector<TarnStampDownloadStatusItem> moved;
    for (const auto& item : records.downloadStatusItems())
        if (item && item->iconUrl.starts_with(fromBase)) moved.push_back(*item);
    for (auto record : moved) {
        const std::string old = record.iconUrl;
        record.iconUrl = toBase + old.substr(fromBase.size());
        // The record under the new address first: a failed write leaves the old one.
        if (!records.saveDownloadStatusRecord(record) || !records.removeDownloadStatusRecordByIconUrl(old))
            std::fprintf(stderr, "comicreader: cannot move the sticker pack record of %s to the server's new address\n",
                         old.c_str());
    }
}
