#pragma once
// The reader's page image cache "Library/Caches/ImageCache" of the home folder, one file per page
// picture: its size for the settings screen, and its removal.
#include <cstdint>
#include <filesystem>
#include <functional>

class ReadFileHelper {
public:
    ReadFileHelper() = delete;

    // The cache folder, created when it is missing.
    static std::filesystem::path readCacheRootDir();
    // The total size of the files under the cache folder in megabytes (bytes / 2^20); 0 when the
    // folder does not exist. Symbolic links count as themselves (their targets lie elsewhere), and
    // an entry that can't be read is skipped. Safe on any thread; creates nothing.
    static double folderSizeAtPath();
    // The size in bytes of the file at the path (a link as itself), 0 when there is none or it
    // can't be read.
    static std::int64_t fileSizeAtPath(const std::filesystem::path& path);
    // Removes the cache folder with everything in it: true when it was removed or did not exist,
    // false when the removal failed (what could be removed is gone). The next use makes it again.
    [[nodiscard]] static bool clearReadCache();

    // Tests: removes the folder through this instead (answers whether it succeeded); empty for the
    // file system's own removal.
    using Remover = std::function<bool(const std::filesystem::path& folder)>;
    static void setRemoverForTesting(Remover remover);
};
