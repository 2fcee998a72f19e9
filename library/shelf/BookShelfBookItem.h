#pragma once
// One entry of the shelf's lists: a comic (type 0), an advertisement of the application's own
// (type 1), one of another network (type 2, never produced here) or a native advertisement (type 3).
// The mark of edit mode lives in the item, so it survives the reuse of rows.
#include <memory>
#include <string>

#include "core/net/AdvertiseItem.h"
#include "core/util/BaseObject.h"
#include "platform/sdk/NativeAdRecord.h"

class BookShelfBookItem : public Record<BookShelfBookItem> {
public:
    static constexpr const char* kClassName = "BookShelfBookItem";

    static constexpr int kTypeComic = 0;
    static constexpr int kTypeOwnAd = 1;
    static constexpr int kTypeOtherNetworkAd = 2;
    static constexpr int kTypeNativeAd = 3;

    // "targetargument" of a slot filled by a native advertisement, and of a slot the shelf skips.
    static constexpr const char* kNativeAdSlot = "gdt|001";
    static constexpr const char* kSkippedSlot = "bd|001";

    int itemType = kTypeComic;
    long long bigBookId = 0;
    std::string bigbookName;
    std::string coverUrl;
    long long updateCount = 0;
    std::string readPartName;
    std::string updatePartName;
    long long communitySectionId = 0;
    long long adId = 0;
    long long targetmethod = 0;
    std::string targetargument;
    std::string cornerMark;
    std::string startTime;
    std::string endTime;
    std::string adDescription;
    std::string adName;
    bool checked = false;

    // Advertisements only; never archived.
    std::shared_ptr<AdvertiseItem> ADItem;
    std::shared_ptr<platform::NativeAdLoader> nativeAd;
    std::shared_ptr<platform::NativeAdRecord> gdtAdItem;

    bool isAdvertisement() const { return itemType != kTypeComic; }

    // An own advertisement (type 1) from one entry of the shelf's advertisement group: texts by the
    // tolerant text reading, "id" and "targetmethod" by the tolerant integer reading.
    static std::shared_ptr<BookShelfBookItem> AdItemWithDic(const platform::Value& dic);
    // A comic (type 0) from a shelf row of bigbook_info; none when the row names no comic.
    static std::shared_ptr<BookShelfBookItem> comicItemWithRow(const platform::Value& row);

    static void declareFields(Fields<BookShelfBookItem>& f) {
        f("itemType", &BookShelfBookItem::itemType)
         ("bigBookId", &BookShelfBookItem::bigBookId)
         ("bigbookName", &BookShelfBookItem::bigbookName)
         ("coverUrl", &BookShelfBookItem::coverUrl)
         ("updateCount", &BookShelfBookItem::updateCount)
         ("readPartName", &BookShelfBookItem::readPartName)
         ("updatePartName", &BookShelfBookItem::updatePartName)
         ("communitySectionId", &BookShelfBookItem::communitySectionId)
         ("adId", &BookShelfBookItem::adId)
         ("targetmethod", &BookShelfBookItem::targetmethod)
         ("targetargument", &BookShelfBookItem::targetargument)
         ("cornerMark", &BookShelfBookItem::cornerMark)
         ("startTime", &BookShelfBookItem::startTime)
         ("endTime", &BookShelfBookItem::endTime)
         ("adDescription", &BookShelfBookItem::adDescription)
         ("adName", &BookShelfBookItem::adName)
         ("checked", &BookShelfBookItem::checked);
    }
};
