#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// A store's file that can't be read as what it should be. Instead of starting over on top of it,
// the store moves it aside, so that a fresh file can take its place while the damaged one stays
// for whoever wants to recover what is left in it. Kept files are never deleted here.
class DamagedFile {
public:
    // Renames `path` to "<name>.damaged-<UTC yyyyMMdd-HHmmss>" in the same folder ("-2", "-3", …
    // are added when that name is taken), and each existing companion "<name><suffix>" (such as a
    // database's "-wal") to the kept name followed by the same suffix. Logs what it did, with
    // `reason`. The kept path, or nothing (logged) when the file could not be moved.
    static std::optional<std::filesystem::path> keepAside(const std::filesystem::path& path, const std::string& reason,
                                                          const std::vector<std::string>& companionSuffixes = {});
    // The one step for a place the program fills by renaming a file written whole into it (a
    // store's file, a prepared change's ready form) or empties of such a file: whatever stands
    // there that is no plain file (a folder, empty or not, a link, a pipe, a device node) is no file
    // the program wrote, and a folder is one that no rename replaces and no removal takes. It is
    // kept aside (keepAside, said), so that the write or the removal goes on. True when the place
    // then holds a plain file or nothing.
    static bool setAsideUnlessPlainFile(const std::filesystem::path& path);
    // The same for a place a rename is about to fill: only what no rename replaces (a folder) is
    // kept aside; anything else there is replaced whole by the rename, never written through.
    static bool setAsideFolder(const std::filesystem::path& path);
    // Empties a place that holds a form written whole and renamed into place once it has served: a
    // plain file is removed, anything else kept aside as setAsideUnlessPlainFile does. False (said,
    // with `why`) when something stays.
    static bool clearPlace(const std::filesystem::path& path, const std::string& why = {});
    // True when a copy of `path` kept aside by keepAside is beside it: what the file held may not
    // all be in it now.
    static bool hasKeptCopy(const std::filesystem::path& path);
    // The marker between a file's name and its time stamp in a kept name: ".damaged-".
    static constexpr const char* kMarker = ".damaged-";
};

}  // namespace platform
