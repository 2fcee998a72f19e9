/*
 * Builds shelf entries from loosely typed dictionaries and database rows. Each factory starts from
 * a default item and sets the type itself, so fields it does not read keep the defaults from the
 * header.
 */
#include "library/shelf/BookShelfBookItem.h"

#include "core/util/ValuePath.h"

std::shared_ptr<BookShelfBookItem> BookShelfBookItem::AdItemWithDic(const platform::Value& dic) {
    auto item = std::make_shared<BookShelfBookItem>();
    // Has to be set here, because a new item starts out as a comic.
    item->itemType = kTypeOwnAd;
    item->coverUrl = strValue(dic, "imageurl", "");
    item->bigbookName = strValue(dic, "title", "");
    item->startTime = strValue(dic, "starttime", "");
    item->endTime = strValue(dic, "endtime", "");
    item->targetmethod = intValue(dic, "targetmethod");
    item->adId = longValue(dic, "id");
    item->targetargument = strValue(dic, "targetargument", "");
    item->cornerMark = strValue(dic, "cornermark", "");
    item->adDescription = strValue(dic, "description", "");
    item->adName = strValue(dic, "name", "");
    return item;
}

std::shared_ptr<BookShelfBookItem> BookShelfBookItem::comicItemWithRow(const platform::Value& row) {
    const long long id = longValue(row, "bigbook_id");
    // An id that reads as 0 gives no entry at all. Callers must test for null, as
    // updateTableViewDataWithArray does when it drops such rows.
    if (id == 0) return nullptr;
    auto item = std::make_shared<BookShelfBookItem>();
    item->itemType = kTypeComic;
    item->bigBookId = id;
    item->bigbookName = strValue(row, "bigbook_name", "");
    item->coverUrl = strValue(row, "coverurl", "");
    item->updateCount = intValue(row, "updatecount");
    item->readPartName = strValue(row, "readpart_name", "");
    item->updatePartName = strValue(row, "update_part_name", "");
    item->communitySectionId = longValue(row, "communitysectionid");
    return item;
}
