#pragma once
// The "excluded from backup" mark of a folder. Linux file systems have no such flag, so the marks
// are kept as a list inside the home folder (one path per line, relative to the home folder) that
// a backup of the home folder would read.
#include <filesystem>

namespace platform {

class BackupExclusion {
public:
    // Sets or clears the mark of an existing file or folder inside the home folder. False when the
    // item does not exist, lies outside the home folder or the list cannot be written.
    [[nodiscard]] static bool setExcluded(const std::filesystem::path& path, bool excluded);
    // True when the item carries the mark.
    static bool isExcluded(const std::filesystem::path& path);
    // The file that holds the list.
    static std::filesystem::path listPath();
};

}  // namespace platform
