#pragma once
// Writes zip archives for tests, good and hostile ones: any name, a link's attributes, a wrong
// checksum, and large entries packed once and repeated.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <minizip/zip.h>
#include <zlib.h>


namespace testsupport {

struct ZipFixtureEntry {
    ZipFixtureEntry(std::string name, std::string data, unsigned unixMode = 0100644,
                    std::optional<std::uint32_t> crc = std::nullopt)
        : name(std::move(name)), data(std::move(data)), unixMode(unixMode), crc(crc) {}
    std::string name;
    std::string data;
    unsigned unixMode = 0100644;            // a link: 0120777, a folder: 040755
    std::optional<std::uint32_t> crc;       // a checksum to record instead of the right one
};

// Writes the entries; true when the archive was written.
inline bool writeZip(const std::filesystem::path& path, const std::vector<ZipFixtureEntry>& entries) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    bool ok = true;
    for (const auto& entry : entries) {
        zip_fileinfo info{};
        info.external_fa = static_cast<uLong>(entry.unixMode) << 16;
        const bool raw = entry.crc.has_value();  // stored as is, with the given checksum
        const int method = raw ? 0 : Z_DEFLATED;
        ok = ok && zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                           Z_DEFAULT_COMPRESSION, raw ? 1 : 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                           Z_DEFAULT_STRATEGY, nullptr, 0, (3u << 8) | 20u, 0, 0) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zip, entry.data.data(), static_cast<unsigned>(entry.data.size())) == ZIP_OK;
        ok = ok && (raw ? zipCloseFileInZipRaw64(zip, entry.data.size(), *entry.crc) : zipCloseFileInZip(zip)) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// Raw deflate data (no zlib header), as zip entries hold it.
inline std::string deflated(const std::string& data) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    std::string packed(deflateBound(&stream, data.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = static_cast<uInt>(packed.size());
    deflate(&stream, Z_FINISH);
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    return packed;
}

inline std::uint32_t crcOf(const std::string& data) {
    return static_cast<std::uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// An archive of `count` entries of `entryBytes` zero bytes each, packed once and repeated: a small
// file that unpacks to count × entryBytes.
inline bool writeZeroBomb(const std::filesystem::path& path, int count, std::size_t entryBytes) {
    const std::string zeros(entryBytes, '\0');
    const std::string packed = deflated(zeros);
    const auto crc = crcOf(zeros);
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    bool ok = true;
    for (int i = 0; i < count && ok; ++i) {
        zip_fileinfo info{};
        const std::string name = "zeros" + std::to_string(i) + ".png";
        ok = zipOpenNewFileInZip2_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                     Z_BEST_COMPRESSION, 1, 1) == ZIP_OK &&
             zipWriteInFileInZip(zip, packed.data(), static_cast<unsigned>(packed.size())) == ZIP_OK &&
             zipCloseFileInZipRaw64(zip, zeros.size(), crc) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// An entry written byte by byte, for archives no zip writer would make: any method, flags, sizes,
// checksum and attributes. `data` goes into the archive as it is (already packed for its method).
struct RawZipEntry {
    std::string name;
    std::string data;
    std::uint16_t method = 0;
    std::uint32_t crc = 0;
    std::uint64_t uncompressedSize = 0;
    std::uint16_t flags = 0;
    std::uint16_t versionMadeBy = (3u << 8) | 20u;  // Unix
    std::uint32_t externalAttributes = 0100644u << 16;
    bool zip64 = false;        // sizes in a zip64 extra field, in the local header and the directory
    std::string padding = "";  // bytes after the data, counted in the packed size
    std::optional<std::string> localName;  // a name for the local header other than the directory's
    // Where the directory entry points instead of a local header and data of its own (none written):
    // another entry's, or somewhere inside another entry's data.
    std::optional<std::uint64_t> pointsAt;
};

struct RawZipOptions {
    std::string comment;
    std::optional<std::uint16_t> countInEndRecord;  // instead of the number of entries
    bool zip64End = false;                           // a zip64 end record and locator before the end record
};

// A well-formed entry of `plain` bytes, deflated (method 8) or stored (0).
inline RawZipEntry rawEntry(std::string name, const std::string& plain, std::uint16_t method = 8) {
    RawZipEntry entry;
    entry.name = std::move(name);
    entry.data = method == 8 ? deflated(plain) : plain;
    entry.method = method;
    entry.crc = crcOf(plain);
    entry.uncompressedSize = plain.size();
    return entry;
}

// Appends `value` in `bytes` little-endian bytes.
inline void putLittleEndian(std::string& to, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) to.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The zip64 extra field of an entry that has one (its sizes), else nothing.
inline std::string zip64Extra(const RawZipEntry& e) {
    std::string extra;
    if (e.zip64) {
        putLittleEndian(extra, 1, 2);
        putLittleEndian(extra, 16, 2);
        putLittleEndian(extra, e.uncompressedSize, 8);
        putLittleEndian(extra, e.data.size() + e.padding.size(), 8);
    }
    return extra;
}

// An entry's local header, data and data descriptor, as rawZip writes them.
inline std::string localRecord(const RawZipEntry& e) {
    const std::uint64_t packed = e.data.size() + e.padding.size();
    const std::string extra = zip64Extra(e);
    const std::uint16_t version = e.zip64 ? 45 : 20;
    const std::string localName = e.localName.value_or(e.name);
    std::string local;
    putLittleEndian(local, 0x04034b50, 4);
    putLittleEndian(local, version, 2);
    putLittleEndian(local, e.flags, 2);
    putLittleEndian(local, e.method, 2);
    putLittleEndian(local, 0, 4);  // time and date
    // With a data descriptor the local header carries no checksum and no sizes.
    const bool descriptor = (e.flags & 8) != 0;
    putLittleEndian(local, descriptor ? 0 : e.crc, 4);
    putLittleEndian(local, e.zip64 ? 0xFFFFFFFFu : descriptor ? 0 : packed, 4);
    putLittleEndian(local, e.zip64 ? 0xFFFFFFFFu : descriptor ? 0 : e.uncompressedSize, 4);
    putLittleEndian(local, localName.size(), 2);
    putLittleEndian(local, extra.size(), 2);
    local += localName + extra + e.data + e.padding;
    if (descriptor) {
        putLittleEndian(local, 0x08074b50, 4);
        putLittleEndian(local, e.crc, 4);
        putLittleEndian(local, packed, e.zip64 ? 8 : 4);
        putLittleEndian(local, e.uncompressedSize, e.zip64 ? 8 : 4);
    }
    return local;
}

inline std::string rawZip(const std::vector<RawZipEntry>& entries, const RawZipOptions& options = {}) {
    std::string out, directory;
    for (const auto& e : entries) {
        const std::uint64_t packed = e.data.size() + e.padding.size();
        const std::string extra = zip64Extra(e);
        const std::uint64_t offset = e.pointsAt.value_or(out.size());
        const std::uint16_t version = e.zip64 ? 45 : 20;
        if (!e.pointsAt) out += localRecord(e);
        putLittleEndian(directory, 0x02014b50, 4);
        putLittleEndian(directory, e.versionMadeBy, 2);
        putLittleEndian(directory, version, 2);
        putLittleEndian(directory, e.flags, 2);
        putLittleEndian(directory, e.method, 2);
        putLittleEndian(directory, 0, 4);
        putLittleEndian(directory, e.crc, 4);
        putLittleEndian(directory, e.zip64 ? 0xFFFFFFFFu : packed, 4);
        putLittleEndian(directory, e.zip64 ? 0xFFFFFFFFu : e.uncompressedSize, 4);
        putLittleEndian(directory, e.name.size(), 2);
        putLittleEndian(directory, extra.size(), 2);
        putLittleEndian(directory, 0, 2);  // comment
        putLittleEndian(directory, 0, 2);  // disk
        putLittleEndian(directory, 0, 2);  // internal attributes
        putLittleEndian(directory, e.externalAttributes, 4);
        putLittleEndian(directory, offset, 4);
        directory += e.name + extra;
    }
    const std::uint64_t directoryOffset = out.size();
    out += directory;
    const std::uint64_t count = options.countInEndRecord.value_or(static_cast<std::uint16_t>(entries.size()));
    if (options.zip64End) {
        const std::uint64_t recordOffset = out.size();
        putLittleEndian(out, 0x06064b50, 4);
        putLittleEndian(out, 44, 8);
        putLittleEndian(out, (3u << 8) | 45u, 2);
        putLittleEndian(out, 45, 2);
        putLittleEndian(out, 0, 4);
        putLittleEndian(out, 0, 4);
        putLittleEndian(out, count, 8);
        putLittleEndian(out, count, 8);
        putLittleEndian(out, directory.size(), 8);
        putLittleEndian(out, directoryOffset, 8);
        putLittleEndian(out, 0x07064b50, 4);
        putLittleEndian(out, 0, 4);
        putLittleEndian(out, recordOffset, 8);
        putLittleEndian(out, 1, 4);
    }
    putLittleEndian(out, 0x06054b50, 4);
    putLittleEndian(out, 0, 2);
    putLittleEndian(out, 0, 2);
    putLittleEndian(out, options.zip64End ? 0xFFFF : count, 2);
    putLittleEndian(out, options.zip64End ? 0xFFFF : count, 2);
    putLittleEndian(out, options.zip64End ? 0xFFFFFFFFu : directory.size(), 4);
    putLittleEndian(out, options.zip64End ? 0xFFFFFFFFu : directoryOffset, 4);
    putLittleEndian(out, options.comment.size(), 2);
    return out + options.comment;
}

}  // namespace testsupport
