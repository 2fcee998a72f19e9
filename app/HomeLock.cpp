#include "app/HomeLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace {

constexpr const char* kPrefix = "comicreader pid ";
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

// The process id in a lock file's text ("comicreader pid 1234\n"); 0 for an empty file (a program
// killed between making the file and writing it); nothing for text this program never writes.
std::optional<long> holderIn(const std::string& text) {
    if (text.empty()) return 0L;
    const std::string prefix = kPrefix;
    if (text.rfind(prefix, 0) != 0 || text.back() != '\n') return std::nullopt;
    const std::string digits = text.substr(prefix.size(), text.size() - prefix.size() - 1);
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stol(digits);
}

std::string notOurs(const std::filesystem::path& path, const std::string& what) {
    return path.string() + " " + what + ", not a lock file of this program: the home folder is left as it is "
           "(remove the file, or choose another folder with --home)";
}

}  // namespace

HomeLock::~HomeLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the last descriptor lets go of the flock
}

std::unique_ptr<HomeLock> HomeLock::acquire(const std::filesystem::path& home, std::string& error) {
    const auto path = home / kFileName;
    // Never through a link, and only a plain file: a folder or a device there is not ours.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) {
        const int code = errno;
        if (code == ELOOP) error = notOurs(path, "is a symbolic link");
        else if (code == EISDIR) error = notOurs(path, "is a folder");
        else error = "cannot open the lock file " + path.string() + ": " + std::strerror(code);
        return nullptr;
    }
    auto lock = std::unique_ptr<HomeLock>(new HomeLock(path, fd));
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = notOurs(path, "is not a plain file");
        return nullptr;
    }
    const auto text = readAll(fd);
    const auto holder = text ? holderIn(*text) : std::nullopt;
    if (!holder) {
        error = notOurs(path, "holds other text");
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int code = errno;
        if (code != EWOULDBLOCK) {
            error = "cannot lock " + path.string() + ": " + std::strerror(code);
            return nullptr;
        }
        // The holder may have written its id only just now: read it again.
        const auto now = readAll(fd);
        const auto id = now ? holderIn(*now) : std::nullopt;
        error = "the home folder " + home.string() + " is in use by another comicreader (process " +
                (id && *id > 0 ? std::to_string(*id) : std::string("unknown")) +
                "); stop it first, or choose another folder with --home";
        return nullptr;
    }
    // Held: the id of a killed holder is replaced by this program's.
    const std::string line = std::string(kPrefix) + std::to_string(static_cast<long>(::getpid())) + "\n";
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, line.data(), line.size(), 0) != static_cast<ssize_t>(line.size())) {
        error = "cannot write the lock file " + path.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    return lock;
}
