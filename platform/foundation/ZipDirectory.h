#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// One entry of a zip archive's central directory, its sizes and offset already taken from the
// zip64 extra field where the 32-bit fields say so.
struct ZipDirectoryEntry {
    std::string name;                  // as stored, not yet checked
    std::uint16_t versionMadeBy = 0;   // the host system in the high byte
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint32_t crc = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t uncompressedSize = 0;
    std::uint32_t externalAttributes = 0;
    std::uint64_t localHeaderOffset = 0;  // from the start of the archive proper

    static constexpr std::uint16_t kEncrypted = 0x0001;
};

// The central directory of a zip archive read from an open file: the end record found behind a
// comment of any length (up to 65,535 bytes), the zip64 end record followed where there is one, and
// every entry read to the directory's last byte. Data prepended to the archive (a self-extracting
// stub) is allowed for, as `base`. An archive whose directory is cut, overruns its stated size, or
// lists a different number of entries than its end record is refused whole, with the reason.
class ZipDirectory {
public:
    // Reads the directory of the archive open on `fd` (of `fileSize` bytes), refusing one that
    // declares more than `maxEntries` entries before reading them. The empty text on success.
    std::string read(int fd, std::uint64_t fileSize, std::uint64_t maxEntries);

    const std::vector<ZipDirectoryEntry>& entries() const { return entries_; }
    // Where the archive proper starts in the file (after any prepended data).
    std::uint64_t base() const { return base_; }

private:
    std::vector<ZipDirectoryEntry> entries_;
    std::uint64_t base_ = 0;
};

// Reads exactly `size` bytes at `offset`; false when the file has fewer.
bool readFileAt(int fd, std::uint64_t offset, void* into, std::size_t size);

}  // namespace platform
