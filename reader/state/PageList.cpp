/*
 * Tests a page list in two stages: the list as a whole only for being a non-empty array, and an
 * entry only when its picture is asked for. A cached list passes through the same `fromValue` as a
 * server reply.
 */
#include "reader/state/PageList.h"

#include "core/store/ComicCacheManager.h"

using platform::Value;

namespace PageList {

std::optional<Value> fromValue(const Value& value) {
    if (!value.is_array() || value.empty()) return std::nullopt;
    return value;
}

std::optional<Value> cached(const std::string& bookId, const std::string& partId) {
    auto list = ComicCacheManager::cachedBookPartImageUrlsWithBookId(bookId, partId);
    if (!list) return std::nullopt;
    // A cached empty array counts as no list here, so it can't pass for a chapter of zero pages.
    return fromValue(*list);
}

std::optional<Picture> pictureOf(const Value& entry) {
    if (!entry.is_object()) return std::nullopt;
    auto url = entry.find("imgurl");
    if (url == entry.end() || !url->is_string() || url->get_ref<const std::string&>().empty()) return std::nullopt;
    Picture picture{url->get<std::string>(), {}};
    if (auto referer = entry.find("referer"); referer != entry.end() && referer->is_string())
        picture.referer = referer->get<std::string>();
    return picture;
}

}  // namespace PageList
