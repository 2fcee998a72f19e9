/*
 * Holds a group's key-value pairs in memory, loading them from a property-list file at
 * construction and writing them back only in synchronize. The path is built from the group name,
 * so the name is checked first. A refused name leaves the object inert: reads find nothing, sets
 * are dropped and synchronize answers false.
 */
#include "platform/sdk/SharedGroupDefaults.h"

#include <cctype>
#include <filesystem>

#include "platform/foundation/StoredFile.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/Log.h"

namespace platform {
namespace {

// Keeps the name to one path component, since it becomes a folder and a file name:
// "group.com.example.app" passes, while "../x", ".hidden" and "a..b" are refused.
bool isGroupIdentifier(const std::string& name) {
    if (name.empty() || name.front() == '.' || name.find("..") != std::string::npos) return false;
    for (unsigned char c : name) {
        if (!(std::isalnum(c) || c == '.' || c == '-' || c == '_')) return false;
    }
    return true;
}

}  // namespace

std::optional<std::filesystem::path> SharedGroupDefaults::fileForGroup(const std::string& suiteName) {
    if (!isGroupIdentifier(suiteName)) return std::nullopt;
    return HomeFolder::root() / "Shared" / "AppGroup" / suiteName / "Library" / "Preferences" / (suiteName + ".plist");
}

SharedGroupDefaults::SharedGroupDefaults(const std::string& suiteName) : suite_(suiteName) {
    auto file = fileForGroup(suiteName);
    if (!file) {
        Log::line("shared defaults: not a group identifier");
        return;
    }
    valid_ = true;
    removeStaleWriteTemporaries(*file);
    // The next synchronize writes a new file; a damaged one is kept beside it, not written over.
    values_ = StoredFile::readDictionary(*file);
}

std::optional<Value> SharedGroupDefaults::objectForKey(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return *it;
}

void SharedGroupDefaults::setObject(const Value& value, const std::string& key) {
    if (!valid_) return;
    // Null removes the key, so objectForKey then answers nothing instead of a null value.
    if (value.is_null()) values_.erase(key);
    else values_[key] = value;
}

void SharedGroupDefaults::removeObjectForKey(const std::string& key) { values_.erase(key); }

bool SharedGroupDefaults::synchronize() {
    if (!valid_) return false;
    // The dereference holds because valid_ is set only after fileForGroup accepted this same
    // suite_.
    auto file = *fileForGroup(suite_);
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) return false;
    std::filesystem::permissions(HomeFolder::root() / "Shared", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ec);
    return StoredFile::writeDictionary(file, values_);
}

}  // namespace platform
