#pragma once
// One downloadable sticker pack of the "getpicpackagelist" catalogue. The list request fills it
// from the reply element's "smallpicurl", "name", "detail" and "downloadurl"; a missing key leaves
// its field empty. The sticker panel keeps archived lists of these records in the object cache.
#include <string>

#include "core/util/BaseObject.h"

class TarnStampDownloadItem : public Record<TarnStampDownloadItem> {
public:
    static constexpr const char* kClassName = "TarnStampDownloadItem";

    std::string icon;         // the pack's icon address; also the pack's identity
    std::string mainTitle;    // the pack's name
    std::string subTitle;     // a line of description
    std::string downloadUrl;  // the zip archive's address

    static void declareFields(Fields<TarnStampDownloadItem>& f) {
        f("icon", &TarnStampDownloadItem::icon)
         ("mainTitle", &TarnStampDownloadItem::mainTitle)
         ("subTitle", &TarnStampDownloadItem::subTitle)
         ("downloadUrl", &TarnStampDownloadItem::downloadUrl);
    }
};
