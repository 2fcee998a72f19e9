#pragma once
// The ids the download events carry: a chapter's full id "{book}_{chapter}" and a page's download id
// "{book}_{chapter}_{page}". Only decimal ids joined by "_" are read; anything else is no id.
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/NotificationCenter.h"

namespace downloadevents {

// The fields of an id made of exactly `count` decimal numbers joined by "_", or nothing.
std::optional<std::vector<long long>> decimalFields(const std::string& id, std::size_t count);
// The text under `key` in the notification's user information, or nothing when there is none.
std::optional<std::string> userInfoText(const platform::Notification& notification, const char* key);

}  // namespace downloadevents
