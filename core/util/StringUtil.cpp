/*
 * Stateless conversions of a time and a reply value; the pointer is tested first because the null
 * check dereferences it.
 */
#include "core/util/StringUtil.h"

#include "platform/foundation/DateFormat.h"

std::string StringUtil::getStringWithDate(platform::Clock::WallTime date) {
    return platform::DateFormat::format(date, "yyyy-MM-dd HH:mm:ss");
}

std::optional<platform::Value> StringUtil::getNullStringWithString(const platform::Value* object) {
    if (!object) return std::nullopt;
    if (object->is_null()) return platform::Value("");
    return *object;
}
