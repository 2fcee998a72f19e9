/*
 * Moves a damaged or misplaced entry out of the way by renaming it within its own folder, and can
 * tell later that this has happened. keepAside does the renaming; the two setAside functions look
 * at the place first, call it when something unfit stands there and then look again, and
 * clearPlace goes through one of them before it unlinks. No state is held between calls: the kept
 * names on disk are the only record, and hasKeptCopy searches for them.
 */
#include "platform/foundation/DamagedFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/foundation/Log.h"

namespace platform {
namespace fs = std::filesystem;
namespace {

std::string utcStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    ::gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
    return text;
}

fs::path withSuffix(const fs::path& path, const std::string& suffix) {
    fs::path out = path;
    out += suffix;
    return out;
}

// True when neither the kept name nor any of its companions' names is taken.
bool isFree(const fs::path& kept, const std::vector<std::string>& suffixes) {
    std::error_code ec;
    // symlink_status looks at the name itself, so even a dangling link counts as taken. The check
    // matters because a rename would silently replace a file already there.
    if (fs::exists(fs::symlink_status(kept, ec))) return false;
    for (const auto& suffix : suffixes) {
        if (fs::exists(fs::symlink_status(withSuffix(kept, suffix), ec))) return false;
    }
    return true;
}

}  // namespace

std::optional<fs::path> DamagedFile::keepAside(const fs::path& path, const std::string& reason,
                                               const std::vector<std::string>& companionSuffixes) {
    // The whole path in what is said: which of the stores' files it was.
    const std::string name = path.string();
    const fs::path base = withSuffix(path, kMarker + utcStamp());
    fs::path kept = base;
    // The plain stamped name is tried first, then "-2" up to "-1000"; a name passes only when the
    // companions' names beside it are free too, so that the whole set shares one stem.
    for (int n = 2; !isFree(kept, companionSuffixes); ++n) {
        if (n > 1000) {
            Log::line(name + " is damaged (" + reason + ") and no free name was found to keep it aside");
            return std::nullopt;
        }
        kept = withSuffix(base, "-" + std::to_string(n));
    }
    if (::rename(path.c_str(), kept.c_str()) != 0) {
        Log::line(name + " is damaged (" + reason + ") and could not be moved aside: " + std::strerror(errno));
        return std::nullopt;
    }
    // Companions follow only once the main file has moved. One that fails is logged and left
    // behind without undoing the rest, and the kept path is still returned.
    for (const auto& suffix : companionSuffixes) {
        const fs::path companion = withSuffix(path, suffix);
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(companion, ec))) continue;
        if (::rename(companion.c_str(), withSuffix(kept, suffix).c_str()) != 0) {
            Log::line(companion.filename().string() + " could not be moved beside the kept " + name + ": " +
                      std::strerror(errno));
        }
    }
    Log::line(name + " is damaged (" + reason + "); kept as " + kept.filename().string() + ", starting a fresh one");
    return kept;
}

namespace {

// What stands at `path` when it is no plain file, in a few words; nothing for a plain file or none.
std::optional<std::string> oddThingAt(const fs::path& path) {
    struct stat st {};
    // lstat doesn't follow links, so a link is reported as itself and not as its target. When
    // lstat fails, the place counts as empty.
    if (::lstat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return std::nullopt;
    if (S_ISDIR(st.st_mode)) return std::string("a folder");
    if (S_ISLNK(st.st_mode)) return std::string("a link, not followed");
    if (S_ISFIFO(st.st_mode)) return std::string("a pipe");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return std::string("a device node");
    return std::string("not a plain file");
}

bool plainFileOrNothingAt(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode);
}

}  // namespace

bool DamagedFile::setAsideUnlessPlainFile(const fs::path& path) {
    const auto odd = oddThingAt(path);
    if (!odd) return true;
    (void)keepAside(path, *odd + " in a file's place");
    // The place decides, not keepAside's answer: after a failed rename the odd entry still stands
    // here and the result is false.
    return plainFileOrNothingAt(path);
}

bool DamagedFile::setAsideFolder(const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return true;
    (void)keepAside(path, "a folder in a file's place");
    return plainFileOrNothingAt(path);
}

bool DamagedFile::clearPlace(const fs::path& path, const std::string& why) {
    if (!setAsideUnlessPlainFile(path)) return false;
    // A file that is already gone is as good as one removed, so ENOENT counts as success.
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    Log::line("cannot remove " + path.filename().string() + ": " + std::strerror(errno) + why);
    return false;
}

bool DamagedFile::hasKeptCopy(const fs::path& path) {
    const std::string prefix = path.filename().string() + kMarker;
    std::error_code ec;
    // A folder that can't be listed ends the loop at once and reads as no kept copy.
    for (fs::directory_iterator it(path.parent_path(), ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().starts_with(prefix)) return true;
    return false;
}

}  // namespace platform
