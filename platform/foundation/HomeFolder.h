#pragma once
#include <filesystem>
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

// Writes a file atomically: the bytes go to a temporary file beside it, which is flushed and then
// renamed over the target, so a reader sees the old or the new file, never half of one.
bool writeFileAtomically(const std::filesystem::path& path, const std::string& bytes, bool ownerOnly = true);
// Reads a whole file; false when it can't be read.
bool readFile(const std::filesystem::path& path, std::string& bytes);

}  // namespace platform
