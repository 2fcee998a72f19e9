#include "tools/apiserver/PictureUploads.h"

#include <memory>
#include <vector>

#include <turbojpeg.h>

namespace apiserver {

std::optional<std::pair<int, int>> PictureUploads::jpegSize(const std::string& bytes) {
    if (bytes.empty() || bytes.size() > kMaxPictureBytes) return std::nullopt;
    std::unique_ptr<void, int (*)(tjhandle)> handle(tjInitDecompress(), tjDestroy);
    if (!handle) return std::nullopt;
    auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto size = static_cast<unsigned long>(bytes.size());
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(handle.get(), data, size, &width, &height, &subsampling, &colorspace) != 0) return std::nullopt;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        static_cast<long long>(width) * height > kMaxPixels)
        return std::nullopt;
    // The whole picture must decode, not its header alone.
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    if (tjDecompress2(handle.get(), data, size, pixels.data(), width, 0, height, TJPF_RGB, TJFLAG_STOPONWARNING) != 0)
        return std::nullopt;
    return std::make_pair(width, height);
}

nlohmann::json PictureUploads::add(std::string jpeg, int width, int height) {
    std::lock_guard lock(mutex_);
    const std::string id = std::to_string(nextId_++);
    const std::string stem = std::string(kPathPrefix).substr(1) + id;
    nlohmann::json record{{"picid", id},
                          {"width", width},
                          {"height", height},
                          {"smallpicture", stem + "_s.jpg"},
                          {"bigpicture", stem + "_b.jpg"}};
    pictures_[id] = Picture{record, std::move(jpeg)};
    return record;
}

std::optional<nlohmann::json> PictureUploads::record(const std::string& picid) const {
    std::lock_guard lock(mutex_);
    auto it = pictures_.find(picid);
    if (it == pictures_.end()) return std::nullopt;
    return it->second.record;
}

std::optional<std::string> PictureUploads::bytesOf(const std::string& fileName) const {
    for (const char* suffix : {"_s.jpg", "_b.jpg"}) {
        const std::string end = suffix;
        if (fileName.size() <= end.size() || fileName.compare(fileName.size() - end.size(), end.size(), end) != 0)
            continue;
        std::lock_guard lock(mutex_);
        auto it = pictures_.find(fileName.substr(0, fileName.size() - end.size()));
        if (it != pictures_.end()) return it->second.bytes;
    }
    return std::nullopt;
}

}  // namespace apiserver
