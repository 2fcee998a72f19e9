#include "platform/foundation/ZipUnpacker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <random>
#include <system_error>
#include <vector>

#include <minizip/unzip.h>

namespace fs = std::filesystem;

namespace platform {
namespace {

// The host system recorded in an entry's "version made by" (its high byte).
constexpr unsigned kHostUnix = 3;
// The MS-DOS attribute bit of a folder, in the low byte of the external attributes.
constexpr unsigned long kDosDirectory = 0x10;

struct ZipCloser {
    void operator()(void* file) const { unzClose(file); }
};
using ZipHandle = std::unique_ptr<void, ZipCloser>;

// Closes a descriptor when it goes.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

bool isFolderOrLink(const unz_file_info64& info, const std::string& name) {
    if (!name.empty() && name.back() == '/') return true;
    if ((info.version >> 8) == kHostUnix) {
        const auto mode = static_cast<mode_t>(info.external_fa >> 16);
        if (S_ISLNK(mode) || S_ISDIR(mode)) return true;
        if (mode != 0 && !S_ISREG(mode)) return true;  // devices, pipes: never files of a pack
    }
    return (info.external_fa & kDosDirectory) != 0;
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

class Unpacking {
public:
    Unpacking(const ZipLimits& limits, fs::path staging) : limits_(limits), staging_(std::move(staging)) {}

    std::string run(const fs::path& archive) {
        ZipHandle zip(unzOpen64(archive.c_str()));
        if (!zip) return "the archive can't be opened or is not a zip archive";
        unz_global_info64 global{};
        if (unzGetGlobalInfo64(zip.get(), &global) != UNZ_OK) return "the archive's directory can't be read";
        if (global.number_entry > limits_.maxEntries) {
            return "the archive has " + std::to_string(global.number_entry) + " entries, more than " +
                   std::to_string(limits_.maxEntries);
        }
        std::uint64_t entries = 0;
        for (int rc = unzGoToFirstFile(zip.get()); rc != UNZ_END_OF_LIST_OF_FILE; rc = unzGoToNextFile(zip.get())) {
            if (rc != UNZ_OK) return "the archive's directory is damaged";
            if (++entries > limits_.maxEntries) return "the archive has more than " + std::to_string(limits_.maxEntries) + " entries";
            if (std::string error = entry(zip.get()); !error.empty()) return error;
        }
        return {};
    }

private:
    std::string entry(void* zip) {
        unz_file_info64 info{};
        char rawName[1024] = {};
        if (unzGetCurrentFileInfo64(zip, &info, rawName, sizeof rawName, nullptr, 0, nullptr, 0) != UNZ_OK) {
            return "an entry of the archive can't be read";
        }
        if (info.size_filename >= sizeof rawName) return "an entry's name is too long";
        const std::string name(rawName, info.size_filename);
        auto clean = ZipUnpacker::normalisedEntryName(name);
        if (!clean) return "the entry \"" + name + "\" would unpack outside its folder";
        if (isFolderOrLink(info, name) || clean->empty()) return {};
        const std::uint64_t packed = std::max<std::uint64_t>(info.compressed_size, 1);
        if (info.uncompressed_size > packed * limits_.maxRatio) return "the entry \"" + *clean + "\" is packed too densely";
        return extract(zip, *clean, packed);
    }

    std::string extract(void* zip, const std::string& name, std::uint64_t packed) {
        if (!makeParents(staging_, name)) return "a folder for \"" + name + "\" can't be made";
        const fs::path path = staging_ / name;
        Descriptor out;
        out.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (out.fd < 0) return "\"" + name + "\" can't be written: " + std::strerror(errno);
        if (unzOpenCurrentFile(zip) != UNZ_OK) return "the entry \"" + name + "\" can't be opened";
        std::vector<char> buffer(64 * 1024);
        std::uint64_t written = 0;
        std::string error;
        for (;;) {
            const int got = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()));
            if (got < 0) {
                error = "the entry \"" + name + "\" is damaged";
                break;
            }
            if (got == 0) break;
            written += static_cast<std::uint64_t>(got);
            total_ += static_cast<std::uint64_t>(got);
            // The sizes in the directory may lie: the bytes that really come out are what count.
            if (written > packed * limits_.maxRatio) {
                error = "the entry \"" + name + "\" is packed too densely";
                break;
            }
            if (total_ > limits_.maxTotalBytes) {
                error = "the archive unpacks to more than " + std::to_string(limits_.maxTotalBytes) + " bytes";
                break;
            }
            if (!writeAll(out.fd, buffer.data(), static_cast<std::size_t>(got))) {
                error = "\"" + name + "\" can't be written: " + std::strerror(errno);
                break;
            }
        }
        // A checksum that does not match shows only here.
        const int closed = unzCloseCurrentFile(zip);
        if (!error.empty()) return error;
        if (closed == UNZ_CRCERROR) return "the entry \"" + name + "\" fails its checksum";
        if (closed != UNZ_OK) return "the entry \"" + name + "\" is damaged";
        return {};
    }

    static bool writeAll(int fd, const char* data, std::size_t size) {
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

    const ZipLimits& limits_;
    fs::path staging_;
    std::uint64_t total_ = 0;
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
