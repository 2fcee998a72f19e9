/*
 * Builds one search entry from a comic's id, name, brief and cover and hands it to the system's
 * default index. The comic id is the entry's identifier, and all entries share one domain.
 */
#include "frame/ComicSpotlightHelper.h"

#include "core/util/CommonFunctions.h"
#include "core/util/ConfigDefine.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/sdk/SearchableIndex.h"

void ComicSpotlightHelper::addComicInSpotlightWithBigbookId(const std::string& bigbookId, const std::string& comicName,
                                                            const std::string& comicBrief,
                                                            const platform::Image& coverImage) {
    if (compareVersionString(ConfigDefine::systemVersion(), "9.0") == ComparisonResult::Ascending) return;
    const platform::Image thumbnail = coverImage.isNull() ? platform::Image::named("place_hold_img_v") : coverImage;
    platform::SearchableItem item;
    item.uniqueIdentifier = bigbookId;
    item.domainIdentifier = kDomain;
    item.attributeSet.contentType = "image";
    item.attributeSet.title = comicName;
    item.attributeSet.contentDescription = comicBrief;
    // Without a cover and a placeholder the entry gets no thumbnail. A picture that can't be
    // encoded gives empty data, and the comic is indexed all the same.
    if (!thumbnail.isNull()) item.attributeSet.thumbnailData = platform::ImageCodec::encodePNG(thumbnail).value_or("");
    platform::SearchableIndex::defaultSearchableIndex().indexSearchableItems({item});
}
