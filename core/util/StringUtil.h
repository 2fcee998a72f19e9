#pragma once
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/runtime/Clock.h"

class StringUtil {
public:
    StringUtil() = delete;
    // The time as local "yyyy-MM-dd HH:mm:ss", the form rows are stamped with.
    static std::string getStringWithDate(platform::Clock::WallTime date);
    // The empty text for a null reply value; any other value unchanged; a missing one (nullptr)
    // stays missing.
    static std::optional<platform::Value> getNullStringWithString(const platform::Value* object);
};
