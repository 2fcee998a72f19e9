#pragma once
// The record of one downloaded sticker pack, as the record file keeps it: the pack's title, its
// icon address (the pack's identity), the full paths of its icon file and of its "Package" folder,
// and whether it is downloaded (archived as "download").
#include <string>

#include "core/util/BaseObject.h"

class TarnStampDownloadStatusItem : public Record<TarnStampDownloadStatusItem> {
public:
    static constexpr const char* kClassName = "TarnStampDownloadStatusItem";

    std::string topic;
    std::string iconUrl;
    std::string iconPath;
    std::string packagePath;
    bool downloaded = false;

    bool isDownloaded() const { return downloaded; }

    static void declareFields(Fields<TarnStampDownloadStatusItem>& f) {
        f("topic", &TarnStampDownloadStatusItem::topic)
         ("iconUrl", &TarnStampDownloadStatusItem::iconUrl)
         ("iconPath", &TarnStampDownloadStatusItem::iconPath)
         ("packagePath", &TarnStampDownloadStatusItem::packagePath)
         ("download", &TarnStampDownloadStatusItem::downloaded);
    }
};
