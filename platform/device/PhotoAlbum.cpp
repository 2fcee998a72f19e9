#include "platform/device/PhotoAlbum.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <system_error>

#include "platform/foundation/HomeFolder.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/SerialQueue.h"

namespace platform {
namespace {

std::atomic<bool> granted{true};
// Choosing a free name and writing the file are one step, so two saves never share a name.
std::mutex writeMutex;

std::string fileName(int number, const std::string& extension) {
    char name[32];
    std::snprintf(name, sizeof name, "IMG_%04d.%s", number, extension.c_str());
    return name;
}

std::optional<std::string> writePicture(const std::filesystem::path& dir, const std::string& bytes,
                                        const std::string& extension) {
    std::lock_guard lock(writeMutex);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return "The photo album's folder could not be made: " + ec.message();
    for (int number = 1; number < 1'000'000; ++number) {
        // A number names one picture, whatever its kind.
        if (std::filesystem::exists(dir / fileName(number, "png"), ec) ||
            std::filesystem::exists(dir / fileName(number, "jpg"), ec))
            continue;
        const auto path = dir / fileName(number, extension);
        if (!writeFileAtomically(path, bytes, true, WriteDurability::Flushed))
            return "The picture could not be written to the photo album.";
        return std::nullopt;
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
