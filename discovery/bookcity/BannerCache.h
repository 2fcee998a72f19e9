#pragma once
// Reading a cached banner list back. A list stored by an older version holds plain dictionaries;
// any element that does not restore as an advertisement record makes the whole list unreadable,
// and the caller then deletes the entry.
#include <optional>
#include <memory>
#include <vector>

#include "core/net/AdvertiseItem.h"

namespace bookcity {

using Banners = std::vector<std::shared_ptr<AdvertiseItem>>;

// The banners of a cached entry: empty for a missing or empty entry, none when an element is not
// an archived advertisement record (or the entry is no list).
std::optional<Banners> readCachedBanners(const std::optional<platform::Value>& entry);

// "3" on an iPad, "2" elsewhere: the platform the advertisement groups are asked for.
const char* advertisePlatform();

// The banner carousel's height: 294 on an iPad, half the screen's width elsewhere.
double bannerHeight();

}  // namespace bookcity
