#include "platform/device/PhotoAlbum.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <system_error>

#include <sys/stat.h>

#include "platform/foundation/HomeFolder.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/SerialQueue.h"

namespace platform {
namespace {

constexpr int kMaxPictureNumber = 1'000'000;

std::atomic<bool> granted{true};
// Choosing a free name and writing the file are one step, so two saves never share a name.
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

// The next free number of the album folder, found once by reading the folder and then counted on
// from save to save. A number names one picture whatever its extension. The folder is known by its
// identity and the time it last changed, as it was after the last save: an album changed by
// another writer, or removed and made anew, is read again.
struct NextNumber {
    dev_t device = 0;
    ino_t inode = 0;
    timespec changed{};
    int number = 0;  // 0: not read yet
    bool describes(const struct stat& folder) const {
        return number != 0 && device == folder.st_dev && inode == folder.st_ino &&
               changed.tv_sec == folder.st_mtim.tv_sec && changed.tv_nsec == folder.st_mtim.tv_nsec;
    }
};
NextNumber nextNumber;

int highestNumberIn(const std::filesystem::path& dir) {
    int highest = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        highest = std::max(highest, pictureNumber(it->path().filename().string()));
    return highest;
}

// A picture kept in the folder under this number by a writer other than this one since it was read.
bool numberTaken(const std::filesystem::path& dir, int number) {
    std::error_code ec;
    for (const char* extension : {"png", "jpg", "jpeg"})
        if (std::filesystem::exists(dir / fileName(number, extension), ec)) return true;
    return false;
}

std::optional<std::string> writePicture(const std::filesystem::path& dir, const std::string& bytes,
                                        const std::string& extension) {
    std::lock_guard lock(writeMutex);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return "The photo album's folder could not be made: " + ec.message();
    struct stat folder {};
    if (::stat(dir.c_str(), &folder) != 0) return "The photo album's folder could not be read.";
    if (!nextNumber.describes(folder) || numberTaken(dir, nextNumber.number))
        nextNumber = {folder.st_dev, folder.st_ino, folder.st_mtim, highestNumberIn(dir) + 1};
    if (nextNumber.number >= kMaxPictureNumber) return "The photo album is full.";
    const auto path = dir / fileName(nextNumber.number, extension);
    if (!writeFileAtomically(path, bytes, true, WriteDurability::Flushed))
        return "The picture could not be written to the photo album.";
    ++nextNumber.number;
    if (::stat(dir.c_str(), &folder) == 0) nextNumber.changed = folder.st_mtim;
    return std::nullopt;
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
