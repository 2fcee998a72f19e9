#pragma once
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/foundation/Value.h"

namespace platform {

// Property-list files (XML or binary), read and written with libplist. Dictionaries, arrays, texts,
// booleans, integers, reals, data (JSON binary) and dates (tagged, see makeDateValue) map to Value.
// Negative integers are kept as reals: the list format's integers are unsigned here. A text ends at
// its first NUL byte, when read and when written (the XML form can't hold one). A list that nests
// deeper than JSON text may (kMaxJsonDepth) or whose binary references loop or multiply is malformed.
class PropertyList {
public:
    // Nothing when the file is missing or not a property list (with a log line for the latter).
    static std::optional<Value> readFile(const std::filesystem::path& path);
    // The same, shared and read-only: no copy of the contents (lookups of one entry). A file read
    // before is neither parsed again while its bytes are the same nor read again while its stamp
    // (device, inode, size, change times) is the same and its last change is a few seconds old, so
    // any change is still seen at the next call.
    static std::shared_ptr<const Value> readFileShared(const std::filesystem::path& path);
    static std::optional<Value> parse(const std::string& bytes);
    // Writes XML atomically; owner-only when asked.
    [[nodiscard]] static bool writeFile(const std::filesystem::path& path, const Value& value, bool ownerOnly = true);
    static std::string toXML(const Value& value);
};

}  // namespace platform
