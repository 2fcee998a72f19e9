#pragma once
// How a store meets its file at start. A file that is not there is the store's first start and is
// passed over in silence. A thing in its place that can't be read as a file (a folder, a link to
// nowhere or in a loop, a file the process may not read) or whose bytes don't decode as what the
// store keeps is passed over with a line naming it and why, and kept aside under a dated name
// (DamagedFile), so that the store's next write makes a fresh file instead of failing on it or
// writing over it. A part of a file that does not read (a record, a line) is named with its place
// and left out; the rest is kept. Each store reads its file within a bound of the largest it ever
// writes: a file past it is no file the store wrote, and is passed over as damaged without being
// taken into memory (its size is known before a byte is read).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace platform {

class StoredFile {
public:
    StoredFile() = delete;

    // The file's bytes; nothing when it is not there, or when it can't be read or holds more than
    // `maxBytes` (then passed over).
    static std::optional<std::string> read(const std::filesystem::path& path, std::size_t maxBytes);
    // Writes the file atomically when it holds at most `maxBytes`, the bound its reader takes; a
    // larger one is not written (said, and false), so that the store never leaves a file its next
    // start would pass over as damaged.
    [[nodiscard]] static bool write(const std::filesystem::path& path, const std::string& bytes, std::size_t maxBytes);
    // Makes room for a store that opens or writes its file itself (SQLite, a file renamed into
    // place): a thing at `path` that is not a readable file is passed over. False when it stays.
    // A link in the file's place that leads out of the home folder is passed over too: such a
    // store would write, cut or change the mode of a file elsewhere through it.
    [[nodiscard]] static bool makeRoom(const std::filesystem::path& path);
    // Makes the file owner-only, creating it empty when it is not there (for a store that then
    // opens it itself); never through a link. False when it can't.
    [[nodiscard]] static bool makeOwnerOnly(const std::filesystem::path& path);
    // The file's bytes don't decode as what the store keeps: says so and keeps the file aside.
    static void passOver(const std::filesystem::path& path, const std::string& why);
    // One part of the file does not read (`where` such as "record 3" or "line 7"): says so; the
    // store leaves it out and keeps the rest.
    static void skipPart(const std::filesystem::path& path, const std::string& where, const std::string& why);

    // The largest dictionary kept as a property list. The settings hold a few dozen short texts,
    // numbers and flags (the signed-in user, versions, tips shown), the shared widget defaults a
    // page of recommendations, the identifiers two UUIDs: a few kilobytes, tens at most. 1 MiB
    // leaves room a hundredfold, while a start on a file past it (every change of the settings
    // writes the whole file again) would take many seconds.
    static constexpr std::size_t kMaxDictionaryBytes = 1u << 20;
    // A dictionary kept as a property list (settings, shared defaults, identifiers): an empty one
    // when the file is not there; a file that is no property list, holds no dictionary or is
    // larger than kMaxDictionaryBytes is passed over.
    static Value readDictionary(const std::filesystem::path& path);
    // Writes the dictionary as a property list within kMaxDictionaryBytes (see write).
    [[nodiscard]] static bool writeDictionary(const std::filesystem::path& path, const Value& dictionary);

    // Why the thing at `path` can't be read as a file, or nothing when it can (or is not there).
    static std::optional<std::string> whyUnreadable(const std::filesystem::path& path);
};

}  // namespace platform
