#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Bounds on what one archive may unpack to; an archive that passes any of them is refused whole.
struct ZipLimits {
    std::uint64_t maxEntries = 2000;                   // entries of every kind, folders and links included
    std::uint64_t maxTotalBytes = 256ull * 1024 * 1024;  // the unpacked bytes of all files together
    std::uint64_t maxRatio = 200;                      // an entry's unpacked bytes per packed byte read
};

// Unpacks a zip archive into a folder. Entry names are normalised ("./" and doubled slashes
// dropped); an absolute name, a ".." part, a backslash or a drive letter refuses the archive.
// Folder and link entries are skipped by their attributes (folders are made as files need them; an
// entry whose Unix mode names no kind is a file unless its name ends in "/"). The directory is read
// whole (zip64 records and a comment of any length included); one whose entry count disagrees with
// its end record refuses the archive. Only stored and deflated entries are unpacked (any other
// method, or encryption, refuses the archive), and each must come out exactly as the directory
// says: its size and CRC-32 are checked on the bytes written, and the density limit counts the
// packed bytes really used. Before anything is written, every entry is checked as the directory
// describes it, its local header must name the same file, and no two files' headers and data may
// overlap (directory entries sharing one packed entry would unpack it again and again); the
// declared sizes of all files together stay within the density limit of their packed bytes. The files go to a temporary folder beside the target, renamed to the
// target only once every entry unpacked; on any failure that folder is removed and nothing is
// left. The target must not exist yet.
class ZipUnpacker {
public:
    explicit ZipUnpacker(ZipLimits limits = {}) : limits_(limits) {}

    // Empty when the archive was unpacked into `target`; otherwise the reason, and no `target`.
    std::string unpack(const std::filesystem::path& archive, const std::filesystem::path& target) const;

    // An entry's name made relative and clean ("a/./b//c.png" → "a/b/c.png"), or nothing when the
    // name is refused (absolute, "..", a backslash, a drive letter, a control character, empty).
    static std::optional<std::string> normalisedEntryName(std::string_view name);

private:
    ZipLimits limits_;
};

}  // namespace platform
