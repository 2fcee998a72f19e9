#include "platform/foundation/ZipDirectory.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

namespace platform {
namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kEntrySignature = 0x02014b50;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kZip64EndSize = 56;
constexpr std::size_t kEntrySize = 46;
constexpr std::size_t kMaxComment = 0xFFFF;
constexpr std::uint16_t kZip64ExtraId = 0x0001;

std::uint16_t u16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t u32(const unsigned char* p) { return std::uint32_t(u16(p)) | (std::uint32_t(u16(p + 2)) << 16); }
std::uint64_t u64(const unsigned char* p) { return std::uint64_t(u32(p)) | (std::uint64_t(u32(p + 4)) << 32); }

// The totals of an end record (the classic one or the zip64 one), in the order both store them.
struct EndRecord {
    std::uint64_t position = 0;  // where the record that ends the directory starts
    std::uint32_t disk = 0, directoryDisk = 0;
    std::uint64_t entriesOnDisk = 0, entries = 0, directorySize = 0, directoryOffset = 0;
    bool zip64Needed() const {
        return entriesOnDisk == 0xFFFF || entries == 0xFFFF || directorySize == 0xFFFFFFFF ||
               directoryOffset == 0xFFFFFFFF;
    }
};

// The classic end record: the last one in the file's tail whose comment fits before the end.
std::optional<EndRecord> findEndRecord(int fd, std::uint64_t fileSize) {
    if (fileSize < kEndSize) return std::nullopt;
    const std::size_t tail = static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, kEndSize + kMaxComment));
    std::vector<unsigned char> bytes(tail);
    const std::uint64_t tailStart = fileSize - tail;
    if (!readFileAt(fd, tailStart, bytes.data(), tail)) return std::nullopt;
    for (std::size_t at = tail - kEndSize + 1; at-- > 0;) {
        const unsigned char* p = bytes.data() + at;
        if (u32(p) != kEndSignature) continue;
        if (at + kEndSize + u16(p + 20) > tail) continue;  // its comment would run past the end
        return EndRecord{tailStart + at, u16(p + 4), u16(p + 6), u16(p + 8), u16(p + 10), u32(p + 12), u32(p + 16)};
    }
    return std::nullopt;
}

// The zip64 end record the locator before the classic one points to, if there is a locator.
std::string readZip64End(int fd, EndRecord& end) {
    if (end.position < kZip64LocatorSize) return end.zip64Needed() ? "the archive's zip64 end record is missing" : "";
    unsigned char locator[kZip64LocatorSize];
    if (!readFileAt(fd, end.position - kZip64LocatorSize, locator, sizeof locator) ||
        u32(locator) != kZip64LocatorSignature)
        return end.zip64Needed() ? "the archive's zip64 end record is missing" : "";
    // The locator records where the zip64 end record was written; prepended data moves it, and it
    // always sits right before the locator in an archive written in one go.
    const std::uint64_t recorded = u64(locator + 8);
    if (end.position < kZip64LocatorSize + kZip64EndSize) return "the archive's zip64 end record is damaged";
    const std::uint64_t before = end.position - kZip64LocatorSize - kZip64EndSize;
    unsigned char record[kZip64EndSize];
    std::uint64_t at = recorded;
    if (!readFileAt(fd, at, record, sizeof record) || u32(record) != kZip64EndSignature) {
        at = before;
        if (!readFileAt(fd, at, record, sizeof record) || u32(record) != kZip64EndSignature)
            return "the archive's zip64 end record is damaged";
    }
    end = EndRecord{at, u32(record + 16), u32(record + 20), u64(record + 24), u64(record + 32), u64(record + 40),
                    u64(record + 48)};
    return {};
}

// Takes the 64-bit values of the zip64 extra field for the fields whose 32-bit value says so.
bool applyZip64Extra(const unsigned char* extra, std::size_t size, ZipDirectoryEntry& entry, bool needUncompressed,
                     bool needCompressed, bool needOffset) {
    for (std::size_t at = 0; at + 4 <= size;) {
        const std::uint16_t id = u16(extra + at), length = u16(extra + at + 2);
        if (at + 4 + length > size) break;
        if (id == kZip64ExtraId) {
            const unsigned char* p = extra + at + 4;
            std::size_t left = length;
            auto take = [&](bool needed, std::uint64_t& into) {
                if (!needed) return true;
                if (left < 8) return false;
                into = u64(p);
                p += 8;
                left -= 8;
                return true;
            };
            return take(needUncompressed, entry.uncompressedSize) && take(needCompressed, entry.compressedSize) &&
                   take(needOffset, entry.localHeaderOffset);
        }
        at += 4 + length;
    }
    return !needUncompressed && !needCompressed && !needOffset;
}

}  // namespace

bool readFileAt(int fd, std::uint64_t offset, void* into, std::size_t size) {
    auto* target = static_cast<unsigned char*>(into);
    while (size > 0) {
        const ssize_t got = ::pread(fd, target, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        target += got;
        offset += static_cast<std::uint64_t>(got);
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

std::string ZipDirectory::read(int fd, std::uint64_t fileSize, std::uint64_t maxEntries) {
    entries_.clear();
    auto found = findEndRecord(fd, fileSize);
    if (!found) return "the archive can't be opened or is not a zip archive";
    EndRecord end = *found;
    if (std::string error = readZip64End(fd, end); !error.empty()) return error;
    if (end.disk != 0 || end.directoryDisk != 0 || end.entriesOnDisk != end.entries)
        return "the archive is split across several files";
    if (end.entries > maxEntries)
        return "the archive has " + std::to_string(end.entries) + " entries, more than " + std::to_string(maxEntries);
    if (end.directorySize > end.position || end.directoryOffset > end.position - end.directorySize)
        return "the archive's directory lies outside the archive";
    // The directory ends where the end record starts; whatever comes before the archive's own
    // offsets is prepended data.
    const std::uint64_t directoryStart = end.position - end.directorySize;
    base_ = directoryStart - end.directoryOffset;
    // Each entry takes at least its fixed part: a directory too small for the count is damaged.
    if (end.directorySize / kEntrySize < end.entries)
        return "the archive's directory is smaller than its " + std::to_string(end.entries) + " entries";
    // Read entry by entry: the memory taken is one entry's, whatever size the directory claims.
    const std::uint64_t directoryEnd = directoryStart + end.directorySize;
    std::uint64_t at = directoryStart;
    std::vector<unsigned char> bytes;
    while (at < directoryEnd) {
        if (entries_.size() == end.entries)
            return "the archive's directory holds more entries than the " + std::to_string(end.entries) +
                   " its end record counts";
        bytes.resize(kEntrySize);
        if (directoryEnd - at < kEntrySize || !readFileAt(fd, at, bytes.data(), kEntrySize) ||
            u32(bytes.data()) != kEntrySignature)
            return "the archive's directory is damaged";
        const std::size_t nameLength = u16(&bytes[28]), extraLength = u16(&bytes[30]), commentLength = u16(&bytes[32]);
        if (directoryEnd - at - kEntrySize < nameLength + extraLength + commentLength)
            return "the archive's directory is damaged";
        bytes.resize(kEntrySize + nameLength + extraLength);
        if (!readFileAt(fd, at + kEntrySize, bytes.data() + kEntrySize, nameLength + extraLength))
            return "the archive's directory can't be read";
        const unsigned char* p = bytes.data();
        ZipDirectoryEntry entry;
        entry.versionMadeBy = u16(p + 4);
        entry.flags = u16(p + 8);
        entry.method = u16(p + 10);
        entry.crc = u32(p + 16);
        entry.compressedSize = u32(p + 20);
        entry.uncompressedSize = u32(p + 24);
        const std::uint16_t disk = u16(p + 34);
        entry.externalAttributes = u32(p + 38);
        entry.localHeaderOffset = u32(p + 42);
        entry.name.assign(reinterpret_cast<const char*>(p + kEntrySize), nameLength);
        if (!applyZip64Extra(p + kEntrySize + nameLength, extraLength, entry, entry.uncompressedSize == 0xFFFFFFFF,
                             entry.compressedSize == 0xFFFFFFFF, entry.localHeaderOffset == 0xFFFFFFFF))
            return "the entry \"" + entry.name + "\" lacks its zip64 sizes";
        if (disk != 0 && disk != 0xFFFF) return "the archive is split across several files";
        entries_.push_back(std::move(entry));
        at += kEntrySize + nameLength + extraLength + commentLength;
    }
    if (entries_.size() != end.entries)
        return "the archive's directory holds " + std::to_string(entries_.size()) + " entries, its end record counts " +
               std::to_string(end.entries);
    return {};
}

}  // namespace platform
