#pragma once
// Keeping a cache folder within a size in bytes, the least recently used files going first.
#include <cstdint>
#include <filesystem>

namespace platform {

// Removes regular files directly in `folder`, oldest modification time first (a cache marks a file
// used by touching it), until those left take at most `maxBytes`. Returns the bytes they take.
// Entries that can't be read are skipped; a missing folder takes 0 bytes.
std::uintmax_t trimFolderToBytes(const std::filesystem::path& folder, std::uintmax_t maxBytes);

}  // namespace platform
