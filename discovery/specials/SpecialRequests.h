#pragma once
// The two requests behind a special's page and a book list's page, sent by the list's id: its
// content blocks ("specialdesc") and the first page of its comics ("comicsfilterlist_v2" with
// "special"). Each completion gets the reply's array under its key ("specialdescription",
// "comicsList") when the reply is a non-empty dictionary holding a non-empty array there, else an
// empty array; and the error text of a failed request.
#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace specials {

using ListBlock = std::function<void(const platform::Value& list, const std::optional<std::string>& error)>;

// The comics of one page of a list: only the first is ever asked for, 30 at most.
constexpr const char* kComicsPageSize = "30";

void getSpecialdesc(long long specialid, ListBlock completeBlock);
void getComicsList(long long specialid, ListBlock completeBlock);

// The non-empty array under `key` of a non-empty dictionary, else an empty array.
platform::Value nonEmptyList(const platform::Value& info, const char* key);

}  // namespace specials
