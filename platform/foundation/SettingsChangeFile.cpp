/*
 * Turns a flat map of changes, with null standing for removal, into a two-part property list and
 * back, and folds such a map into a set of values. Writing encodes, renders XML and hands the
 * bytes to StoredFile; reading checks the place, reads, parses and decodes, stopping at the first
 * step that yields nothing. Both directions use the same size bound.
 */
#include "platform/foundation/SettingsChangeFile.h"

#include <sys/stat.h>

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/StoredFile.h"

namespace platform {
namespace {
constexpr const char* kSet = "set";
constexpr const char* kRemove = "remove";
}  // namespace

Value SettingsChangeFile::encode(const Value& changes) {
    Value set = Value::object();
    Value remove = Value::array();
    // {"a": 1, "b": null} becomes set {"a": 1} and remove ["b"].
    for (const auto& [key, value] : changes.items()) {
        if (value.is_null()) remove.push_back(key);
        else set[key] = value;
    }
    return Value::object({{kSet, std::move(set)}, {kRemove, std::move(remove)}});
}

std::optional<Value> SettingsChangeFile::decode(const Value& stored) {
    if (!stored.is_object() || stored.size() != 2) return std::nullopt;
    const auto set = stored.find(kSet);
    const auto remove = stored.find(kRemove);
    if (set == stored.end() || !set->is_object() || remove == stored.end() || !remove->is_array()) return std::nullopt;
    Value changes = *set;
    // Each removal goes back in as null, so a key listed twice under "remove" is found the second
    // time and refuses the whole form too.
    for (const auto& key : *remove) {
        // A key both set and removed is no change this program wrote.
        if (!key.is_string() || changes.contains(key.get_ref<const std::string&>())) return std::nullopt;
        changes[key.get_ref<const std::string&>()] = Value();
    }
    return changes;
}

bool SettingsChangeFile::write(const std::filesystem::path& path, const Value& changes) {
    return StoredFile::write(path, PropertyList::toXML(encode(changes)), StoredFile::kMaxDictionaryBytes);
}

std::optional<Value> SettingsChangeFile::read(const std::filesystem::path& path) {
    // This comes first because StoredFile::read follows a link that leads to a regular file.
    if (!plainFileAt(path)) return std::nullopt;
    const auto bytes = StoredFile::read(path, StoredFile::kMaxDictionaryBytes);
    if (!bytes) return std::nullopt;
    const auto stored = PropertyList::parse(*bytes);
    if (!stored) {
        StoredFile::passOver(path, "it is no readable property list");
        return std::nullopt;
    }
    auto changes = decode(*stored);
    if (!changes) StoredFile::passOver(path, "it holds no change of the settings");
    return changes;
}

Value SettingsChangeFile::applied(Value values, const Value& changes) {
    // A value is replaced whole, nested dictionaries are not merged, and removing an absent key
    // does nothing, so applying a change twice gives the same result.
    for (const auto& [key, value] : changes.items()) {
        if (value.is_null()) values.erase(key);
        else values[key] = value;
    }
    return values;
}

bool SettingsChangeFile::plainFileAt(const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return false;
    if (S_ISREG(st.st_mode)) return true;
    StoredFile::passOver(path, S_ISLNK(st.st_mode) ? "a link, not followed" : S_ISDIR(st.st_mode) ? "a folder" : "not a plain file");
    return false;
}

}  // namespace platform
