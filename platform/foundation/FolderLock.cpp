#include "platform/foundation/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace platform {
namespace {
// A lock file is a line or two; anything longer is not ours.
constexpr std::size_t kLongestText = 256;

// The file's whole text from its start, or nothing when it can't be read or is longer than a lock
// file ever is.
std::optional<std::string> readAll(int fd) {
    std::string text;
    char buffer[kLongestText + 1];
    off_t offset = 0;
    while (true) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        offset += n;
        if (text.size() > kLongestText) return std::nullopt;
    }
    return text;
}

// Writes the text from the file's start; 0, or the cause of the write that failed.
int writeWhole(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// The prefix of a lock file's line: "comicreader pid ".
std::string prefixOf(const FolderLock::Kind& kind) { return kind.holder + " pid "; }

// The process id in a lock file's text ("comicreader pid 1234\n"); 0 for an empty file (a program
// killed between making the file and writing it); nothing for text such a program never writes.
std::optional<long> holderIn(const std::string& text, const std::string& prefix) {
    if (text.empty()) return 0L;
    if (text.rfind(prefix, 0) != 0 || text.back() != '\n') return std::nullopt;
    const std::string digits = text.substr(prefix.size(), text.size() - prefix.size() - 1);
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stol(digits);
}

std::string notOurs(const std::filesystem::path& path, const FolderLock::Kind& kind, const std::string& what) {
    return path.string() + " " + what + ", not a lock file of this program: " + kind.folder + " is left as it is "
           "(remove the file, or " + kind.elsewhere + ")";
}

}  // namespace

FolderLock::~FolderLock() {
    // Closing the last descriptor of each lets go of its flock.
    if (fd_ >= 0) ::close(fd_);
    if (folderFd_ >= 0) ::close(folderFd_);
}

std::unique_ptr<FolderLock> FolderLock::acquire(const std::filesystem::path& folder, const Kind& kind, std::string& error) {
    const auto path = folder / kind.fileName;
    const std::string prefix = prefixOf(kind);
    // The claim is a flock on the folder itself, which needs no new file: a disk with no room and
    // no free inode left still lets a program hold its folder.
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) {
        error = "cannot lock " + folder.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    auto lock = std::unique_ptr<FolderLock>(new FolderLock(path, folderFd));
    // The holder's id, as its lock file says it: a second program is refused naming it.
    const auto inUse = [&](int fd) {
        const auto text = fd >= 0 ? readAll(fd) : std::nullopt;
        const auto id = text ? holderIn(*text, prefix) : std::nullopt;
        error = kind.folder + " " + folder.string() + " is in use by another " + kind.holder + " (process " +
                (id && *id > 0 ? std::to_string(*id) : std::string("unknown")) + "); stop it first, or " + kind.elsewhere;
    };
    if (::flock(folderFd, LOCK_EX | LOCK_NB) != 0) {
        const int code = errno;
        if (code != EWOULDBLOCK) {
            error = "cannot lock " + folder.string() + ": " + std::strerror(code);
            return nullptr;
        }
        // Read only: a file that is not there is not made, and a link is not followed.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        struct stat info {};
        const bool plain = fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
        inUse(plain ? fd : -1);
        if (fd >= 0) ::close(fd);
        return nullptr;
    }

    // The lock file holds the holder's id, and its flock refuses programs that take only the file's
    // lock (earlier versions of this program hold a folder that way).
    // Never through a link, and only a plain file: a folder or a device there is not ours.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) {
        const int code = errno;
        if (code == ELOOP) error = notOurs(path, kind, "is a symbolic link");
        else if (code == EISDIR) error = notOurs(path, kind, "is a folder");
        else if (code == ENOSPC || code == EDQUOT) {
            // No inode left for a new file: the folder's flock holds alone, and no earlier program
            // holds a file that is not there.
            lock->idNotWritten_ = std::strerror(code);
            return lock;
        } else error = "cannot open the lock file " + path.string() + ": " + std::strerror(code);
        return nullptr;
    }
    lock->fd_ = fd;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = notOurs(path, kind, "is not a plain file");
        return nullptr;
    }
    const auto text = readAll(fd);
    const auto holder = text ? holderIn(*text, prefix) : std::nullopt;
    if (!holder) {
        error = notOurs(path, kind, "holds other text");
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int code = errno;
        if (code != EWOULDBLOCK) {
            error = "cannot lock " + path.string() + ": " + std::strerror(code);
            return nullptr;
        }
        inUse(fd);
        return nullptr;
    }
    // Held: the id of a killed holder is replaced by this program's.
    const std::string line = prefix + std::to_string(static_cast<long>(::getpid())) + "\n";
    if (::ftruncate(fd, 0) != 0) {
        error = "cannot write the lock file " + path.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    if (const int code = writeWhole(fd, line); code != 0) {
        // No room for the id (a full disk): the flocks hold all the same. A part of the line is
        // cut away again, so that the file reads as a lock of this program (empty) and not as
        // other text; emptying a file needs no room.
        if (::ftruncate(fd, 0) != 0) {
            error = "cannot write the lock file " + path.string() + ": " + std::strerror(code);
            return nullptr;
        }
        lock->idNotWritten_ = std::strerror(code);
    }
    return lock;
}

}  // namespace platform
