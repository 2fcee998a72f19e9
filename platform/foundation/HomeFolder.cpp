#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/AtomicWriteCount.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <mutex>
#include <optional>
#include <vector>
#include <unistd.h>

#include "platform/foundation/DamagedFile.h"
#include "platform/foundation/DecimalText.h"
#include "platform/foundation/Log.h"

namespace platform {
namespace fs = std::filesystem;
namespace {
std::mutex homeMutex;
fs::path homeRoot;
std::atomic<unsigned> homeGeneration{0};
std::atomic<bool> diskFull{false};
std::atomic<std::uint64_t> atomicWrites{0};

fs::path defaultRoot() {
    auto p = fs::temp_directory_path() / ("comicreader-home-" + std::to_string(::getpid()));
    return p;
}

void ensureDir(const fs::path& p) {
    std::error_code ec;
    fs::create_directories(p, ec);
    fs::permissions(p, fs::perms::owner_all, fs::perm_options::replace, ec);
}
}  // namespace

void HomeFolder::setRoot(const fs::path& root) {
    {
        std::lock_guard lock(homeMutex);
        homeRoot = root;
    }
    ensureDir(root);
    ensureDir(root / "Documents");
    ensureDir(root / "Library");
    ensureDir(root / "Library" / "Caches");
    ensureDir(root / "Library" / "Preferences");
    ++homeGeneration;
}

fs::path HomeFolder::root() {
    bool needsDefault;
    {
        std::lock_guard lock(homeMutex);
        needsDefault = homeRoot.empty();
    }
    if (needsDefault) setRoot(defaultRoot());
    std::lock_guard lock(homeMutex);
    return homeRoot;
}

fs::path HomeFolder::documents() { return root() / "Documents"; }
fs::path HomeFolder::library() { return root() / "Library"; }
fs::path HomeFolder::caches() { return root() / "Library" / "Caches"; }
fs::path HomeFolder::preferences() { return root() / "Library" / "Preferences"; }
fs::path HomeFolder::resourceOverlay() { return root() / "Resources"; }
unsigned HomeFolder::generation() { return homeGeneration.load(); }

void setDiskFullForTesting(bool full) { diskFull = full; }

std::uint64_t atomicWriteCount() { return atomicWrites.load(); }

namespace {

// Writes the bytes to a fresh temporary file beside `path` ("<name>.tmp<pid>-<n>"), flushed to disk
// when asked; its path, or nothing with `error` set (and nothing left behind).
std::optional<fs::path> writeTemporary(const fs::path& path, const std::string& bytes, bool ownerOnly,
                                       WriteDurability durability, int& error) {
    // Counted before the file changes, so that a reader comparing counts never keeps what it read
    // before a write that has landed.
    atomicWrites.fetch_add(1);
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    fs::path tmp = path;
    tmp += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()) % 100000);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, ownerOnly ? 0600 : 0644);
    if (fd < 0) {
        error = errno;
        return std::nullopt;
    }
    std::size_t done = 0;
    bool ok = true;
    if (diskFull.load()) {
        ok = false;
        errno = ENOSPC;
    }
    while (ok && done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (ok && durability == WriteDurability::Flushed && ::fsync(fd) != 0) ok = false;
    error = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return std::nullopt;
    }
    return tmp;
}

// Puts the temporary file at `path` where no file of that name is: a rename that refuses to
// replace, or, on a file system without one, a link (which never replaces) and the temporary's
// removal. 0, or the error (EEXIST when a file is there).
int placeWithoutReplacing(const fs::path& tmp, const fs::path& path) {
    if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
    if (::link(tmp.c_str(), path.c_str()) != 0) return errno;
    ::unlink(tmp.c_str());
    return 0;
}

}  // namespace

bool writeFileAtomically(const fs::path& path, const std::string& bytes, bool ownerOnly, WriteDurability durability) {
    int error = 0;
    const auto tmp = writeTemporary(path, bytes, ownerOnly, durability, error);
    // A folder in the file's place, empty or not, is the one thing the rename can't replace: it is
    // kept aside, said, and the write goes on.
    if (tmp) (void)DamagedFile::setAsideFolder(path);
    if (tmp && ::rename(tmp->c_str(), path.c_str()) != 0) {
        error = errno;
        ::unlink(tmp->c_str());
    }
    if (error != 0) Log::line("cannot write " + path.filename().string() + ": " + std::strerror(error));
    return error == 0;
}

bool writeFileIfDifferent(const fs::path& path, const std::string& bytes, bool ownerOnly, WriteDurability durability) {
    std::string problem;
    // One byte more than the new bytes is enough to tell a longer file apart.
    if (const auto held = readStoredFile(path, bytes.size() + 1, problem); held && *held == bytes) {
        // A file the owner alone should read is written again when others may read it.
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (!ownerOnly || (st.st_mode & 077) == 0))
            return true;
    }
    return writeFileAtomically(path, bytes, ownerOnly, durability);
}

NewFileWrite writeNewFileAtomically(const fs::path& path, const std::string& bytes, bool ownerOnly,
                                    WriteDurability durability) {
    int error = 0;
    const auto tmp = writeTemporary(path, bytes, ownerOnly, durability, error);
    if (tmp && (error = placeWithoutReplacing(*tmp, path)) != 0) ::unlink(tmp->c_str());
    if (error == EEXIST) return NewFileWrite::Exists;
    if (error != 0) {
        Log::line("cannot write " + path.filename().string() + ": " + std::strerror(error));
        return NewFileWrite::Failed;
    }
    return NewFileWrite::Written;
}

std::optional<WriteTemporary> writeTemporaryOf(const std::string& fileName) {
    const auto tmp = fileName.rfind(".tmp");
    if (tmp == std::string::npos || tmp == 0) return std::nullopt;
    const std::string rest = fileName.substr(tmp + 4);
    const auto dash = rest.find('-');
    if (dash == std::string::npos) return std::nullopt;
    auto owner = decimalValue(rest.substr(0, dash));
    if (!owner || !decimalValue(rest.substr(dash + 1))) return std::nullopt;
    return WriteTemporary{fileName.substr(0, tmp), *owner};
}

int removeStaleWriteTemporaries(const fs::path& path) {
    const std::string name = path.filename().string();
    const long long self = ::getpid();
    std::error_code ec;
    std::vector<fs::path> stale;
    for (fs::directory_iterator it(path.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const auto temporary = writeTemporaryOf(it->path().filename().string());
        std::error_code kind;
        if (temporary && temporary->target == name && temporary->owner != self && it->is_regular_file(kind))
            stale.push_back(it->path());
    }
    int removed = 0;
    for (const auto& file : stale) {
        if (fs::remove(file, ec)) ++removed;
    }
    if (removed > 0) Log::line("removed " + std::to_string(removed) + " unfinished write(s) of " + name);
    return removed;
}

namespace {

// What reading an open file to its end came to.
enum class ReadEnd { Read, Failed, TooLarge };

// Reads an open file to its end, straight into a string of the size it had (one copy), growing only
// if the file grew meanwhile or reports no size; stops once it holds more than `maxBytes`.
ReadEnd readToEnd(int fd, std::size_t expected, std::size_t maxBytes, std::string& bytes, int& error) {
    std::string out(expected + 1, '\0');
    std::size_t used = 0;
    while (true) {
        if (used == out.size()) {
            if (used > maxBytes) return ReadEnd::TooLarge;
            const std::size_t grown = out.size() < 16384 ? 16384 : out.size() * 2;
            out.resize(maxBytes < grown ? maxBytes + 1 : grown);
        }
        const ssize_t n = ::read(fd, out.data() + used, out.size() - used);
        if (n > 0) {
            used += static_cast<std::size_t>(n);
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            error = errno;
            return ReadEnd::Failed;
        }
    }
    if (used > maxBytes) return ReadEnd::TooLarge;
    out.resize(used);
    bytes = std::move(out);
    return ReadEnd::Read;
}

}  // namespace

bool readFile(const fs::path& path, std::string& bytes, std::size_t maxBytes) {
    std::string problem;
    auto read = readStoredFile(path, maxBytes, problem);
    if (!read) return false;
    bytes = std::move(*read);
    return true;
}

std::optional<std::string> readStoredFile(const fs::path& path, std::size_t maxBytes, std::string& problem) {
    problem.clear();
    // Non-blocking: a pipe in the file's place must not hold the reader.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        struct stat link {};
        if (error == ENOENT && ::lstat(path.c_str(), &link) == 0) problem = "is a dangling symlink";
        else if (error == ELOOP) problem = "is a symlink loop";
        else if (error != ENOENT) problem = std::string("can't be read: ") + std::strerror(error);
        return std::nullopt;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        problem = std::string("can't be read: ") + std::strerror(errno);
        return std::nullopt;
    }
    if (S_ISDIR(st.st_mode)) {
        problem = "is a folder";
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        problem = "is not a regular file";
        return std::nullopt;
    }
    const std::string tooLarge = "is larger than " + std::to_string(maxBytes) + " bytes";
    // A file over the bound is never taken into memory.
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        problem = tooLarge;
        return std::nullopt;
    }
    std::string bytes;
    int error = 0;
    switch (readToEnd(fd, static_cast<std::size_t>(st.st_size), maxBytes, bytes, error)) {
        case ReadEnd::Read: return bytes;
        case ReadEnd::TooLarge: problem = tooLarge; break;
        case ReadEnd::Failed: problem = std::string("can't be read: ") + std::strerror(error); break;
    }
    return std::nullopt;
}

}  // namespace platform
