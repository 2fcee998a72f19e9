#pragma once
// A change of the settings kept in a file of its own, apart from the store: the keys to set, with
// their values, and the keys to remove. A change kept this way is applied over whatever the store
// holds when it is completed, so that what another writer stored meanwhile (an earlier version of
// the program run on the same home, which knows no such file) is kept.
//
// Kept as a property list: a dictionary with "set" (a dictionary of key → value) and "remove" (an
// array of key texts). A file of any other form is no change this program wrote.
#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace platform {

class SettingsChangeFile {
public:
    SettingsChangeFile() = delete;

    // The change (an object of key → value, null removing the key) as the file keeps it, and back:
    // nothing when `stored` is not of the file's form.
    static Value encode(const Value& changes);
    static std::optional<Value> decode(const Value& stored);

    // Writes the change atomically (see StoredFile::write); false, said, when it can't be.
    [[nodiscard]] static bool write(const std::filesystem::path& path, const Value& changes);
    // The change the file holds; nothing when it is not there. Anything else in its place (a link,
    // a folder, bytes that are no change) is passed over: named, kept aside, and nothing.
    static std::optional<Value> read(const std::filesystem::path& path);

    // The values with the change applied.
    static Value applied(Value values, const Value& changes);

    // A thing at `path` that is not a plain file of its own (a link, a folder, a device) is passed
    // over: named and kept aside, never followed. True when a plain file is there.
    static bool plainFileAt(const std::filesystem::path& path);
};

}  // namespace platform
