#pragma once
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

// The configuration list "ComicConfig" among the resources, and single values of the settings
// store kept outside the "Global_UserDefaultsKey_" family. A list is read from its file again when
// this process has written a file or changed its home or resources folder since, and otherwise at
// most every tenth of a second, so that what the process writes is seen at the next call and a
// change made from outside soon after.
class PListUtils {
public:
    PListUtils() = delete;

    // The key's value in the property-list resource "name.plist", or nothing (missing resource,
    // malformed file or missing key; the first two also leave a log line).
    static std::optional<platform::Value> valueByPListName(const std::string& name, const std::string& key);
    static std::optional<platform::Value> valueCOConfigWithKey(const std::string& key);
    // A switch or number of "ComicConfig" read as an integer: 0 when absent or not numeric.
    static long long intValueCOConfigWithKey(const std::string& key);

    // Stores the value in the settings store and saves the store at once (null removes the key);
    // false when the store could not be written, and then the key keeps what it held.
    [[nodiscard]] static bool setValue(const platform::Value& value, const std::string& key);
    static std::optional<platform::Value> valueForKey(const std::string& key);
};
