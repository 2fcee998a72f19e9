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

// An archive of `count` entries of `entryBytes` zero bytes each, packed once and repeated: a small
// file that unpacks to count × entryBytes.
inline bool writeZeroBomb(const std::filesystem::path& path, int count, std::size_t entryBytes) {
    const std::string zeros(entryBytes, '\0');
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    std::string packed(deflateBound(&stream, zeros.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    stream.avail_in = static_cast<uInt>(zeros.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = static_cast<uInt>(packed.size());
    const int rc = deflate(&stream, Z_FINISH);
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    if (rc != Z_STREAM_END) return false;
    const auto crc = crc32(0L, reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uInt>(zeros.size()));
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

}  // namespace testsupport
