#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// The application's home folder: one directory chosen at start, holding Documents, Library and
// Library/Caches. Nothing is written outside it.
class HomeFolder {
public:
    // Sets the root and creates the standard folders (owner-only). Stores that cache paths reload.
    static void setRoot(const std::filesystem::path& root);
    static std::filesystem::path root();
    static std::filesystem::path documents();
    static std::filesystem::path library();
    static std::filesystem::path caches();
    static std::filesystem::path preferences();  // Library/Preferences
    // The overlay of resources that belong to this one installation (such as the API server's key).
    static std::filesystem::path resourceOverlay();
    // Bumped on every setRoot, so that singletons know to reopen their files.
    static unsigned generation();
};

// How a file written atomically reaches the disk.
enum class WriteDurability {
    Flushed,     // the temporary file is flushed to disk before the rename (settings, keys)
    RenamedOnly  // renamed without a flush: survives a killed process, not a machine crash (page files)
};

// Writes a file atomically: the bytes go to a temporary file beside it, which is then renamed over
// the target, so a reader sees the old or the new file, never half of one. On failure the
// temporary file is removed and the target is left as it was. The temporary file is
// "<name>.tmp<pid>-<n>".
[[nodiscard]] bool writeFileAtomically(const std::filesystem::path& path, const std::string& bytes, bool ownerOnly = true,
                         WriteDurability durability = WriteDurability::Flushed);
// Writes a file atomically, as writeFileAtomically does, unless it already holds exactly `bytes`:
// then nothing is written, so that a start on a full disk keeps what it already has. False only
// when a write was needed and failed (said, naming the file).
[[nodiscard]] bool writeFileIfDifferent(const std::filesystem::path& path, const std::string& bytes, bool ownerOnly = true,
                          WriteDurability durability = WriteDurability::Flushed);
// What became of a write of a new file.
enum class NewFileWrite { Written, Exists, Failed };
// Writes a new file atomically, as writeFileAtomically does, except that a file already at `path`
// is never replaced, whoever wrote it and however late: the temporary file takes the name only
// where there is none (Exists, and nothing left behind, otherwise).
[[nodiscard]] NewFileWrite writeNewFileAtomically(const std::filesystem::path& path, const std::string& bytes, bool ownerOnly = true,
                                    WriteDurability durability = WriteDurability::Flushed);
// Test switch: while on, every file write of writeFileAtomically fails with ENOSPC (disk full).
void setDiskFullForTesting(bool diskFull);
// An atomic write's temporary file name "<name>.tmp<pid>-<n>": the name it is written for and the
// writing process's pid; nothing for any other name.
struct WriteTemporary {
    std::string target;
    long long owner = 0;
};
std::optional<WriteTemporary> writeTemporaryOf(const std::string& fileName);
// Removes what interrupted atomic writes of `path` left beside it: the temporary files
// "<name>.tmp<pid>-<n>" of other processes (a temporary of this process is a write in progress).
// Stores call it when they open their file. Returns how many were removed.
int removeStaleWriteTemporaries(const std::filesystem::path& path);
// The bound of readFile where its caller names none: well above any file this system writes.
inline constexpr std::size_t kMaxReadFileBytes = 64u << 20;
// Reads a whole file, as readStoredFile does: opened without blocking, read only when it is a
// regular file (a pipe, a device or a folder is not read), and only when it holds at most
// `maxBytes` (a larger one is never taken into memory); false otherwise.
bool readFile(const std::filesystem::path& path, std::string& bytes, std::size_t maxBytes = kMaxReadFileBytes);
// Reads a stored file of at most `maxBytes` without taking more of it into memory. The bytes, or
// nothing with `problem` saying why: empty when nothing is there by that name (not even a link),
// else what is there instead ("is a folder", "is a dangling symlink", "is a symlink loop", "is not a
// regular file", "is larger than N bytes", "can't be read: …").
std::optional<std::string> readStoredFile(const std::filesystem::path& path, std::size_t maxBytes,
                                          std::string& problem);

}  // namespace platform
