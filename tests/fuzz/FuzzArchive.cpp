// Zip archives as sticker packs arrive: each input is unpacked into a fresh folder. Every file kept
// must hold its entry's data exactly, checked against minizip's own reading of the directory (the
// entry's CRC-32 and size); nothing may appear beside the target, nothing may be a link, and a
// refused archive leaves nothing at all.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <system_error>

#include <minizip/unzip.h>
#include <zlib.h>

#include "platform/foundation/ZipUnpacker.h"
#include "tests/fuzz/FuzzCheck.h"

namespace fs = std::filesystem;

namespace {

struct Listed {
    std::uint32_t crc;
    std::uint64_t size;
};

// The entries as minizip reads the directory, by their cleaned names; none when minizip can't read it.
std::optional<std::multimap<std::string, Listed>> listedByMinizip(const fs::path& archive) {
    unzFile zip = unzOpen64(archive.c_str());
    if (!zip) return std::nullopt;
    std::multimap<std::string, Listed> entries;
    bool whole = true;
    for (int rc = unzGoToFirstFile(zip); rc != UNZ_END_OF_LIST_OF_FILE; rc = unzGoToNextFile(zip)) {
        unz_file_info64 info{};
        char name[1024] = {};
        if (rc != UNZ_OK || unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
            info.size_filename >= sizeof name) {
            whole = false;
            break;
        }
        if (auto clean = platform::ZipUnpacker::normalisedEntryName(std::string(name, info.size_filename)))
            entries.emplace(*clean, Listed{static_cast<std::uint32_t>(info.crc), info.uncompressed_size});
    }
    unzClose(zip);
    if (!whole) return std::nullopt;
    return entries;
}

Listed measured(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return {static_cast<std::uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()))),
            bytes.size()};
}

// A temporary folder for the run, removed when the process ends.
struct WorkFolder {
    fs::path path;
    WorkFolder() {
        std::string pattern = (fs::temp_directory_path() / "fuzz-archive-XXXXXX").string();
        FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr);
        path = pattern;
    }
    ~WorkFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

const fs::path& workFolder() {
    static const WorkFolder folder;
    return folder.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path& work = workFolder();
    const fs::path archive = work / "pack.zip";
    const fs::path target = work / "out" / "Package";
    std::error_code ec;
    fs::remove_all(work / "out", ec);
    fs::create_directories(work / "out");
    {
        std::ofstream out(archive, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    platform::ZipLimits limits;
    limits.maxEntries = 64;
    limits.maxTotalBytes = 4u * 1024 * 1024;
    const std::string error = platform::ZipUnpacker(limits).unpack(archive, target);

    // Beside the archive there is the output folder, and in it the target or nothing.
    for (const auto& entry : fs::directory_iterator(work)) FUZZ_CHECK(entry.path() == archive || entry.path() == work / "out");
    std::size_t beside = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(work / "out")) ++beside;
    FUZZ_CHECK(beside == (error.empty() ? 1u : 0u));
    if (!error.empty()) return 0;

    const auto listed = listedByMinizip(archive);
    for (const auto& entry : fs::recursive_directory_iterator(target)) {
        const auto status = entry.symlink_status();
        FUZZ_CHECK(fs::is_directory(status) || fs::is_regular_file(status));
        if (!fs::is_regular_file(status) || !listed) continue;
        const std::string name = fs::relative(entry.path(), target).string();
        const Listed kept = measured(entry.path());
        bool matches = false;
        auto [from, to] = listed->equal_range(name);
        // minizip leaves a size that only the zip64 extra field holds at 0xFFFFFFFF: the CRC still counts.
        for (auto it = from; it != to; ++it)
            matches = matches || (it->second.crc == kept.crc && (it->second.size == kept.size || it->second.size == 0xFFFFFFFFu));
        FUZZ_CHECK(matches);
    }
    return 0;
}
