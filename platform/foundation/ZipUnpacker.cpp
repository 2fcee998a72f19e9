#include "platform/foundation/ZipUnpacker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <random>
#include <system_error>
#include <vector>

#include <zlib.h>

#include "platform/foundation/ZipDirectory.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

// The host system recorded in an entry's "version made by" (its high byte).
constexpr unsigned kHostUnix = 3;
// The MS-DOS attribute bit of a folder, in the low byte of the external attributes.
constexpr std::uint32_t kDosDirectory = 0x10;
constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kChunk = 64 * 1024;

// Closes a descriptor when it goes.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// An inflate stream of raw deflate data, ended when it goes.
struct Inflater {
    z_stream stream{};
    bool open = false;
    Inflater() { open = inflateInit2(&stream, -MAX_WBITS) == Z_OK; }
    ~Inflater() {
        if (open) inflateEnd(&stream);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
};

bool isFolderOrLink(const ZipDirectoryEntry& entry) {
    if (!entry.name.empty() && entry.name.back() == '/') return true;
    if ((entry.versionMadeBy >> 8) == kHostUnix) {
        const auto mode = static_cast<mode_t>(entry.externalAttributes >> 16);
        if (S_ISLNK(mode) || S_ISDIR(mode)) return true;
        // Devices and pipes are never files of a pack. A mode without type bits (as some writers
        // leave it) names no kind: the entry is a file, its name not ending in "/".
        if ((mode & S_IFMT) != 0 && !S_ISREG(mode)) return true;
    }
    return (entry.externalAttributes & kDosDirectory) != 0;
}

std::string methodName(std::uint16_t method) {
    switch (method) {
        case 12: return "bzip2";
        case 14: return "LZMA";
        case 93: return "Zstandard";
        case 95: return "XZ";
        case 98: return "PPMd";
        case 99: return "AES encryption";
        default: return "method " + std::to_string(method);
    }
}

// A fresh folder beside the target, for the files until all of them arrived.
std::optional<fs::path> makeStagingFolder(const fs::path& target) {
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        fs::path staging = target;
        staging += ".unpacking-" + std::to_string(random());
        if (::mkdir(staging.c_str(), 0700) == 0) return staging;
        if (errno != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

// Makes the folders of a relative name under `root`; never follows a link (none is ever made here).
bool makeParents(const fs::path& root, const std::string& name) {
    fs::path folder = root;
    const fs::path relative(name);
    for (auto part = relative.begin(); part != relative.end(); ++part) {
        if (std::next(part) == relative.end()) break;
        folder /= *part;
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
        struct stat st {};
        if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    }
    return true;
}

bool writeAll(int fd, const unsigned char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t done = ::write(fd, data, size);
        if (done < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

class Unpacking {
public:
    Unpacking(const ZipLimits& limits, fs::path staging) : limits_(limits), staging_(std::move(staging)) {}

    std::string run(const fs::path& archive) {
        Descriptor in;
        in.fd = ::open(archive.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (in.fd < 0 || ::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode))
            return "the archive can't be opened or is not a zip archive";
        archive_ = in.fd;
        fileSize_ = static_cast<std::uint64_t>(st.st_size);
        ZipDirectory directory;
        if (std::string error = directory.read(in.fd, fileSize_, limits_.maxEntries); !error.empty()) return error;
        base_ = directory.base();
        // Every entry is checked before anything is written.
        std::vector<Planned> files;
        for (const ZipDirectoryEntry& e : directory.entries()) {
            if (std::string error = plan(e, files); !error.empty()) return error;
        }
        if (std::string error = checkDataApart(files); !error.empty()) return error;
        for (const Planned& file : files) {
            if (std::string error = extract(*file.entry, file.name, file.dataStart); !error.empty()) return error;
        }
        return {};
    }

private:
    // A file entry that passed its checks, and where its local header and data lie.
    struct Planned {
        const ZipDirectoryEntry* entry;
        std::string name;
        std::uint64_t header;     // the local header's offset in the file
        std::uint64_t dataStart;  // right after the local header
        std::uint64_t dataEnd() const { return dataStart + entry->compressedSize; }
    };

    // Checks one entry as the directory and its local header describe it; a file entry joins `files`.
    std::string plan(const ZipDirectoryEntry& e, std::vector<Planned>& files) {
        auto clean = ZipUnpacker::normalisedEntryName(e.name);
        if (!clean) return "the entry \"" + e.name + "\" would unpack outside its folder";
        if (isFolderOrLink(e) || clean->empty()) return {};
        const std::string& name = *clean;
        if (e.flags & ZipDirectoryEntry::kEncrypted) return "the entry \"" + name + "\" is encrypted";
        if (e.method != kStored && e.method != kDeflated)
            return "the entry \"" + name + "\" is packed with " + methodName(e.method) + ", which can't be unpacked";
        if (e.method == kStored && e.compressedSize != e.uncompressedSize)
            return "the entry \"" + name + "\" is damaged: its sizes differ though it is stored";
        if (e.uncompressedSize > std::max<std::uint64_t>(e.compressedSize, 1) * limits_.maxRatio)
            return "the entry \"" + name + "\" is packed too densely";
        declaredTotal_ += e.uncompressedSize;
        if (declaredTotal_ > limits_.maxTotalBytes)
            return "the archive unpacks to more than " + std::to_string(limits_.maxTotalBytes) + " bytes";
        const std::uint64_t header = base_ + e.localHeaderOffset;
        std::uint64_t start = 0;
        if (std::string error = findDataStart(e, name, header, start); !error.empty()) return error;
        files.push_back({&e, name, header, start});
        return {};
    }

    // Each file's local header and data apart from every other's: entries sharing their data would
    // unpack the same packed bytes again and again, past the density any one of them shows. And the
    // whole archive within the density limit.
    std::string checkDataApart(const std::vector<Planned>& files) const {
        std::vector<const Planned*> byOffset;
        std::uint64_t packed = 0;
        for (const Planned& file : files) {
            byOffset.push_back(&file);
            packed += file.entry->compressedSize;
        }
        std::sort(byOffset.begin(), byOffset.end(), [](const Planned* a, const Planned* b) { return a->header < b->header; });
        for (std::size_t i = 1; i < byOffset.size(); ++i) {
            if (byOffset[i]->header < byOffset[i - 1]->dataEnd())
                return "the entries \"" + byOffset[i - 1]->name + "\" and \"" + byOffset[i]->name + "\" overlap";
        }
        if (declaredTotal_ > std::max<std::uint64_t>(packed, 1) * limits_.maxRatio) return "the archive is packed too densely";
        return {};
    }

    // Where an entry's data starts: after its local header, whose extra field may differ in length
    // from the directory's, but whose name must be the directory's. The empty text, or why not.
    std::string findDataStart(const ZipDirectoryEntry& e, const std::string& name, std::uint64_t header,
                              std::uint64_t& start) const {
        const std::string damaged = "the entry \"" + name + "\" is damaged";
        if (header < base_ || header > fileSize_) return damaged;
        unsigned char fixed[kLocalHeaderSize];
        if (!readFileAt(archive_, header, fixed, sizeof fixed)) return damaged;
        const std::uint32_t signature = std::uint32_t(fixed[0]) | (std::uint32_t(fixed[1]) << 8) |
                                        (std::uint32_t(fixed[2]) << 16) | (std::uint32_t(fixed[3]) << 24);
        if (signature != kLocalSignature) return damaged;
        const std::uint64_t nameLength = fixed[26] | (fixed[27] << 8), extraLength = fixed[28] | (fixed[29] << 8);
        start = header + kLocalHeaderSize + nameLength + extraLength;
        if (start > fileSize_ || e.compressedSize > fileSize_ - start) return damaged;
        std::string localName(static_cast<std::size_t>(nameLength), '\0');
        if (!readFileAt(archive_, header + kLocalHeaderSize, localName.data(), localName.size())) return damaged;
        if (localName != e.name) return "the entry \"" + name + "\" is named otherwise in its local header";
        return {};
    }

    // Unpacks one file, checking what really comes out against the directory: the bytes read for
    // the density limit, the bytes written against the declared size, and their CRC-32.
    std::string extract(const ZipDirectoryEntry& e, const std::string& name, std::uint64_t start) {
        if (!makeParents(staging_, name)) return "a folder for \"" + name + "\" can't be made";
        const fs::path path = staging_ / name;
        Descriptor out;
        out.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (out.fd < 0) return "\"" + name + "\" can't be written: " + std::strerror(errno);
        Inflater inflater;
        if (e.method == kDeflated && !inflater.open) return "the entry \"" + name + "\" can't be opened";
        std::vector<unsigned char> packed(kChunk), plain(kChunk);
        std::uint64_t read = 0, written = 0;
        uLong crc = crc32(0L, Z_NULL, 0);
        bool ended = false;
        const std::string damaged = "the entry \"" + name + "\" is damaged";
        const std::string tooDense = "the entry \"" + name + "\" is packed too densely";
        auto packedUsed = [&]() -> std::uint64_t { return read - inflater.stream.avail_in; };
        // Takes what came out: checks it against the limits and writes it.
        auto take = [&](const unsigned char* bytes, std::size_t size) -> std::string {
            written += size;
            total_ += size;
            // The sizes in the directory may lie: the packed bytes really used and the bytes written
            // are what count. While the entry streams, one more chunk of packed bytes is allowed for,
            // so that an entry whose start packs far better than the rest is not refused for it; the
            // whole entry's density is checked once it has ended.
            if (written > (packedUsed() + kChunk) * limits_.maxRatio) return tooDense;
            if (written > e.uncompressedSize) return "the entry \"" + name + "\" is longer than its directory says";
            if (total_ > limits_.maxTotalBytes)
                return "the archive unpacks to more than " + std::to_string(limits_.maxTotalBytes) + " bytes";
            crc = crc32(crc, bytes, static_cast<uInt>(size));
            if (!writeAll(out.fd, bytes, size)) return "\"" + name + "\" can't be written: " + std::strerror(errno);
            return {};
        };
        while (!ended && read < e.compressedSize) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, e.compressedSize - read));
            if (!readFileAt(archive_, start + read, packed.data(), want)) return damaged;
            read += want;
            if (e.method == kStored) {
                if (std::string error = take(packed.data(), want); !error.empty()) return error;
                continue;
            }
            inflater.stream.next_in = packed.data();
            inflater.stream.avail_in = static_cast<uInt>(want);
            // Until this input is used up and no output is pending (the output buffer not filled).
            do {
                inflater.stream.next_out = plain.data();
                inflater.stream.avail_out = static_cast<uInt>(plain.size());
                const int rc = inflate(&inflater.stream, Z_NO_FLUSH);
                if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) return damaged;
                if (std::string error = take(plain.data(), plain.size() - inflater.stream.avail_out); !error.empty())
                    return error;
                ended = rc == Z_STREAM_END;
            } while (!ended && inflater.stream.avail_out == 0);
        }
        if (e.method == kDeflated && !ended) return damaged;
        if (written > std::max<std::uint64_t>(packedUsed(), 1) * limits_.maxRatio) return tooDense;
        if (written != e.uncompressedSize) return "the entry \"" + name + "\" is shorter than its directory says";
        if (static_cast<std::uint32_t>(crc) != e.crc) return "the entry \"" + name + "\" fails its checksum";
        return {};
    }

    const ZipLimits& limits_;
    fs::path staging_;
    int archive_ = -1;
    std::uint64_t fileSize_ = 0;
    std::uint64_t base_ = 0;
    std::uint64_t total_ = 0;
    std::uint64_t declaredTotal_ = 0;  // the unpacked sizes the directory declares for the files
};

}  // namespace

std::optional<std::string> ZipUnpacker::normalisedEntryName(std::string_view name) {
    if (name.empty() || name.front() == '/') return std::nullopt;
    for (unsigned char c : name) {
        if (c == '\\' || c < 0x20 || c == 0x7f) return std::nullopt;
    }
    if (name.size() >= 2 && name[1] == ':') return std::nullopt;  // "C:..." names a drive
    std::string clean;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view part = name.substr(start, end - start);
        if (part == "..") return std::nullopt;
        if (!part.empty() && part != ".") {
            if (!clean.empty()) clean += '/';
            clean += part;
        }
        start = end + 1;
    }
    return clean;
}

std::string ZipUnpacker::unpack(const fs::path& archive, const fs::path& target) const {
    std::error_code ec;
    if (fs::symlink_status(target, ec).type() != fs::file_type::not_found) return "the folder to unpack into exists already";
    auto staging = makeStagingFolder(target);
    if (!staging) return std::string("a folder to unpack into can't be made: ") + std::strerror(errno);
    std::string error = Unpacking(limits_, *staging).run(archive);
    if (error.empty() && ::rename(staging->c_str(), target.c_str()) != 0) {
        error = std::string("the unpacked folder can't be put in place: ") + std::strerror(errno);
    }
    if (!error.empty()) fs::remove_all(*staging, ec);
    return error;
}

}  // namespace platform
