#pragma once
// What the version of the program before the ready form held its change did with the settings
// folder when it started, as it did it: it knew a prepared change only as the whole store with the
// change applied, "UserDefaults.plist.prepared", and its next form "….prepared-next" (the newer
// when both were there); the first of them that read as a dictionary with a key in it was renamed
// over the store, and both names were then removed. No other file of the folder meant anything to
// it. Its user was signed in while the stored user id was a text that was not empty.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Value.h"

namespace testsupport {

struct EarlierVersionSettings {
    platform::Value values = platform::Value::object();
    // The user the earlier version shows: its stored id not empty.
    bool signedIn() const {
        const auto it = values.find("kUserLogInfo_UserId");
        return it != values.end() && it->is_string() && !it->get<std::string>().empty();
    }
};

// The earlier version's start on the settings folder `preferences`: changes the folder as it did
// and answers with what its store then held.
inline EarlierVersionSettings earlierVersionStart(const std::filesystem::path& preferences) {
    const std::filesystem::path store = preferences / "UserDefaults.plist";
    const std::filesystem::path next = store.string() + ".prepared-next";
    const std::filesystem::path ready = store.string() + ".prepared";
    for (const auto& left : {next, ready}) {
        struct stat st {};
        if (::lstat(left.c_str(), &st) != 0) continue;
        const auto read = platform::PropertyList::readFile(left);
        if (!read || !read->is_object() || read->empty()) continue;
        std::rename(left.c_str(), store.c_str());
        break;
    }
    std::error_code ec;
    std::filesystem::remove(next, ec);
    std::filesystem::remove(ready, ec);
    EarlierVersionSettings settings;
    if (auto held = platform::PropertyList::readFile(store); held && held->is_object()) settings.values = std::move(*held);
    return settings;
}

// The same on a copy of the folder, the home itself left as it is.
inline EarlierVersionSettings earlierVersionStartOnACopy(const std::filesystem::path& preferences,
                                                         const std::filesystem::path& copy) {
    std::filesystem::remove_all(copy);
    std::filesystem::copy(preferences, copy, std::filesystem::copy_options::recursive |
                                                 std::filesystem::copy_options::copy_symlinks);
    return earlierVersionStart(copy);
}

}  // namespace testsupport
