/*
 * Builds a system record from a comic's id and texts and hands it over at once, keeping no state
 * of its own. The comic's id travels in both records, as the search entry's identifier and in the
 * shortcut's user info.
 */
#include "catalogue/ComicIndexing.h"

#include <vector>

#include <nlohmann/json.hpp>

#include "platform/graphics/ImageCodec.h"
#include "platform/sdk/SearchableIndex.h"
#include "platform/ui/ApplicationShortcutItem.h"

namespace catalogue {

void addComicInSpotlight(const std::string& bigbookId, const std::string& comicName, const std::string& comicBrief,
                         const platform::Image& coverImage) {
    platform::SearchableItem item;
    item.uniqueIdentifier = bigbookId;
    item.domainIdentifier = kSpotlightDomain;
    item.attributeSet.contentType = "image";
    item.attributeSet.title = comicName;
    item.attributeSet.contentDescription = comicBrief;
    // A comic without a cover gets the placeholder picture; if that is missing too, or can't be
    // encoded, the entry is indexed without a thumbnail.
    const platform::Image thumbnail = coverImage.isNull() ? platform::Image::named("place_hold_img_v") : coverImage;
    if (!thumbnail.isNull()) {
        if (auto png = platform::ImageCodec::encodePNG(thumbnail)) item.attributeSet.thumbnailData = *png;
    }
    platform::SearchableIndex::defaultSearchableIndex().indexSearchableItems({item});
}

void addComicShortcutItem(const std::string& bigbookId, const std::string& comicName, const std::string& comicAuthor) {
    platform::ui::ApplicationShortcutItem item;
    item.type = kComicShortcutType;
    item.localizedTitle = comicName;
    item.localizedSubtitle = comicAuthor;
    item.iconType = platform::ui::ApplicationShortcutItem::kIconTypePlay;
    item.userInfo = platform::Value{{"bigBookId", bigbookId}};
    auto current = platform::ui::ApplicationShortcutItems::shortcutItems();
    // The newest go last and the oldest drop out: with A, B, C present, adding D sets B, C, D,
    // while A, B simply gain D.
    std::vector<platform::ui::ApplicationShortcutItem> items;
    if (current.size() < 3) {
        items = current;
    } else {
        items.assign(current.end() - 2, current.end());
    }
    items.push_back(std::move(item));
    platform::ui::ApplicationShortcutItems::setShortcutItems(std::move(items));
}

}  // namespace catalogue
