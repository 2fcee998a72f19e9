#pragma once
// A chapter's page list as the reader reads it, from a "comicsread_v3" reply and from the object
// cache alike: any non-empty array is a list, one entry per page in the chapter's order. Entries
// are judged one by one when their page is shown: an entry that names no picture fails only its
// own page.
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace PageList {

// The page's picture as an entry names it.
struct Picture {
    std::string imgurl;
    std::string referer;  // empty when the entry has none
};

// The list, when the value is one.
std::optional<platform::Value> fromValue(const platform::Value& value);
// The chapter's cached list, when the cache holds one.
std::optional<platform::Value> cached(const std::string& bookId, const std::string& partId);
// The picture of an entry: a dictionary with a non-empty text "imgurl" (its "referer" counts only
// when it is a text); nothing otherwise.
std::optional<Picture> pictureOf(const platform::Value& entry);

}  // namespace PageList
