#include "platform/device/PhotoAlbum.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/Log.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/SerialQueue.h"

namespace platform {
namespace {

// Numbers run from 1 to 999,999 ("IMG_0001" to "IMG_999999").
constexpr int kMaxPictureNumber = 999'999;

std::atomic<bool> granted{true};
// Choosing a free number and writing the file are one step, so two saves never share a number:
// within the process under this lock, across processes under the album folder's own lock.
std::mutex writeMutex;

std::string fileName(int number, const std::string& extension) {
    char name[32];
    std::snprintf(name, sizeof name, "IMG_%04d.%s", number, extension.c_str());
    return name;
}

// The number of a picture's file name ("IMG_0042.jpeg" → 42, whatever its extension), or 0.
int pictureNumber(const std::string& name) {
    if (name.rfind("IMG_", 0) != 0) return 0;
    const std::size_t dot = name.find('.', 4);
    if (dot == std::string::npos || dot == 4 || dot > 4 + 7) return 0;
    int number = 0;
    for (std::size_t i = 4; i < dot; ++i) {
        if (name[i] < '0' || name[i] > '9') return 0;
        number = number * 10 + (name[i] - '0');
    }
    return number;
}

// The numbers the album's files have, found once by reading the folder and then kept from save to
// save. A number names one picture whatever its extension. The folder is known by its identity and
// the time it last changed, as it was after the last save: an album changed by another writer, or
// removed and made anew, is read again.
class AlbumNumbers {
public:
    bool describes(const struct stat& folder) const {
        return !taken_.empty() && device_ == folder.st_dev && inode_ == folder.st_ino &&
               changed_.tv_sec == folder.st_mtim.tv_sec && changed_.tv_nsec == folder.st_mtim.tv_nsec;
    }

    void read(const std::filesystem::path& dir, const struct stat& folder) {
        taken_.assign(kMaxPictureNumber + 1, false);
        highest_ = 0;
        firstFreeFrom_ = 1;
        std::error_code ec;
        for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            const int number = pictureNumber(it->path().filename().string());
            if (number >= 1 && number <= kMaxPictureNumber) take(number);
        }
        seen(folder);
    }

    void seen(const struct stat& folder) {
        device_ = folder.st_dev;
        inode_ = folder.st_ino;
        changed_ = folder.st_mtim;
    }

    // The number after the highest while there is one, then the lowest free one; 0 when every
    // number is taken.
    int next() {
        if (highest_ < kMaxPictureNumber) return highest_ + 1;
        while (firstFreeFrom_ <= kMaxPictureNumber && taken_[firstFreeFrom_]) ++firstFreeFrom_;
        return firstFreeFrom_ <= kMaxPictureNumber ? firstFreeFrom_ : 0;
    }

    void take(int number) {
        taken_[number] = true;
        highest_ = std::max(highest_, number);
    }

private:
    dev_t device_ = 0;
    ino_t inode_ = 0;
    timespec changed_{};
    std::vector<bool> taken_;  // by number; empty: not read yet
    int highest_ = 0;
    int firstFreeFrom_ = 1;  // no number below it is free
};
AlbumNumbers numbers;

// A picture under this number in a file of the extensions saves use or a camera's.
bool numberTaken(const std::filesystem::path& dir, int number) {
    std::error_code ec;
    for (const char* extension : {"png", "jpg", "jpeg"})
        if (std::filesystem::exists(dir / fileName(number, extension), ec)) return true;
    return false;
}

// How long a save waits for another process's save to leave the album: far longer than a save
// takes, so that only a process that stopped or hung while saving keeps it longer.
constexpr auto kLockWait = std::chrono::seconds(5);
// How often a waiting save looks again.
constexpr auto kLockRetry = std::chrono::milliseconds(10);

// The album folder locked against the saves of other processes while it lives.
class FolderLock {
public:
    enum class State { Locked, Busy, Failed };

    // Waits up to `wait` for the lock; Busy when another process still holds it then.
    FolderLock(const std::filesystem::path& dir, std::chrono::steady_clock::duration wait)
        : fd_(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ < 0) return;
        const auto until = std::chrono::steady_clock::now() + wait;
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (error == EINTR) continue;
            if (error != EWOULDBLOCK) return;
            if (std::chrono::steady_clock::now() >= until) {
                state_ = State::Busy;
                return;
            }
            std::this_thread::sleep_for(kLockRetry);
        }
        state_ = State::Locked;
    }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    State state() const { return state_; }

private:
    int fd_;
    State state_ = State::Failed;
};

// Whether the file system holding `dir` has room for a new file of `bytes` bytes: a free file
// entry and the blocks the bytes take. A file system that can't be asked counts as having room. A
// failed write on one without room failed for that.
bool hasRoomFor(const std::filesystem::path& dir, std::size_t bytes) {
    struct statvfs info {};
    if (::statvfs(dir.c_str(), &info) != 0) return true;
    if (info.f_favail == 0 && info.f_files != 0) return false;
    const unsigned long long block = info.f_frsize > 0 ? info.f_frsize : 4096;
    const unsigned long long needed = (bytes + block - 1) / block + 1;
    return static_cast<unsigned long long>(info.f_bavail) >= needed;
}

// A temporary file a save writes before it takes its name ("IMG_0042.png.tmp<pid>-<n>").
bool isSaveTemporary(const std::string& name) {
    const auto temporary = platform::writeTemporaryOf(name);
    return temporary && pictureNumber(temporary->target) != 0;
}

// Removes the temporaries of saves that never finished (a process killed between writing its
// temporary and renaming it). Called with the album locked: every save writes and renames its
// temporary under the lock, so none is in progress.
void removeUnfinishedSaves(const std::filesystem::path& dir) {
    std::error_code ec;
    std::vector<std::filesystem::path> unfinished;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (isSaveTemporary(it->path().filename().string())) unfinished.push_back(it->path());
    int removed = 0;
    for (const auto& file : unfinished) removed += std::filesystem::remove(file, ec) ? 1 : 0;
    if (removed > 0) Log::line("removed " + std::to_string(removed) + " unfinished save(s) from the photo album");
}

std::optional<std::string> writePicture(const std::filesystem::path& dir, const std::string& bytes,
                                        const std::string& extension) {
    std::lock_guard lock(writeMutex);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return hasRoomFor(dir.parent_path(), 0) ? "The photo album's folder could not be made: " + ec.message()
                                                    : std::string(PhotoAlbum::kNoRoom);
    const FolderLock folderLock(dir, kLockWait);
    if (folderLock.state() == FolderLock::State::Busy) return std::string(PhotoAlbum::kBusy);
    struct stat folder {};
    if (folderLock.state() != FolderLock::State::Locked || ::stat(dir.c_str(), &folder) != 0)
        return "The photo album's folder could not be read.";
    // An album changed by another writer, or not read yet by this process, is read again: what a
    // save killed meanwhile left goes first.
    if (!numbers.describes(folder)) {
        removeUnfinishedSaves(dir);
        if (::stat(dir.c_str(), &folder) != 0) return "The photo album's folder could not be read.";
        numbers.read(dir, folder);
    }
    // A file that took the number meanwhile (another writer's) is never replaced: the next one is tried.
    for (int number = numbers.next(); number != 0; number = numbers.next()) {
        // Another process's save within the tick of the folder's last change leaves its time as it
        // was: a picture of the number found means the folder is read again.
        if (numberTaken(dir, number)) {
            numbers.read(dir, folder);
            continue;
        }
        const auto written = writeNewFileAtomically(dir / fileName(number, extension), bytes, true, WriteDurability::Flushed);
        if (written == NewFileWrite::Failed) {
            return hasRoomFor(dir, bytes.size()) ? "The picture could not be written to the photo album."
                                                 : std::string(PhotoAlbum::kNoRoom);
        }
        numbers.take(number);
        if (written == NewFileWrite::Written) {
            if (::stat(dir.c_str(), &folder) == 0) numbers.seen(folder);
            return std::nullopt;
        }
    }
    return "The photo album is full.";
}

}  // namespace

bool PhotoAlbum::isAccessGranted() { return granted.load(); }
void PhotoAlbum::setAccessGranted(bool value) { granted.store(value); }

std::filesystem::path PhotoAlbum::folder() { return HomeFolder::root() / kFolderName; }

void PhotoAlbum::savePicture(std::string bytes, const std::string& extension, Completion completion) {
    auto finish = [completion = std::move(completion)](std::optional<std::string> error) {
        MainLoop::instance().post([completion, error] {
            if (completion) completion(error);
        });
    };
    if (!isAccessGranted()) {
        finish(std::string(kAccessRefused));
        return;
    }
    const std::string ext = extension == "jpg" ? "jpg" : "png";
    GlobalQueue::async([dir = folder(), bytes = std::move(bytes), ext, finish] { finish(writePicture(dir, bytes, ext)); });
}

std::vector<std::filesystem::path> PhotoAlbum::savedPictures() {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder(), ec), end; !ec && it != end; it.increment(ec)) {
        const auto name = it->path().filename().string();
        if (it->is_regular_file(ec) && name.rfind("IMG_", 0) == 0 && name.find(".tmp") == std::string::npos)
            out.push_back(it->path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

void PhotoAlbum::resetForTesting() { granted.store(true); }

}  // namespace platform
