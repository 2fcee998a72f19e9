#include "tools/apiserver/PictureUploads.h"

#include <memory>
#include <semaphore>
#include <system_error>
#include <vector>

#include <turbojpeg.h>

#include "platform/crypto/RandomText.h"
#include "platform/foundation/HomeFolder.h"

namespace apiserver {
namespace {

constexpr std::size_t kIdBytes = 16;

// 32 hexadecimal digits from the system's secure source.
std::string randomPictureId() { return platform::crypto::randomHex(kIdBytes * 2); }

bool isPictureId(const std::string& text) {
    if (text.size() != kIdBytes * 2) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

std::counting_semaphore<PictureUploads::kMaxConcurrentDecodes>& decodeSlots() {
    static std::counting_semaphore<PictureUploads::kMaxConcurrentDecodes> slots(PictureUploads::kMaxConcurrentDecodes);
    return slots;
}

// Holds one decoding slot for its lifetime.
class DecodeSlot {
public:
    DecodeSlot() { decodeSlots().acquire(); }
    ~DecodeSlot() { decodeSlots().release(); }
    DecodeSlot(const DecodeSlot&) = delete;
    DecodeSlot& operator=(const DecodeSlot&) = delete;
};

}  // namespace

PictureUploads::PictureUploads(std::filesystem::path folder)
    : folder_(std::move(folder)), journal_(folder_.empty() ? std::filesystem::path() : folder_ / kJournalName) {
    if (!folder_.empty()) load();
}

void PictureUploads::load() {
    std::lock_guard lock(mutex_);
    const std::size_t skipped = journal_.replay([this](const nlohmann::json& kept) {
        const std::string id = kept.value("picid", "");
        if (!isPictureId(id)) return;
        std::error_code ec;
        const auto size = std::filesystem::file_size(fileOf(id), ec);
        if (ec) return;
        Picture picture{recordOf(id, kept.value("width", 0), kept.value("height", 0)), kept.value("uploader", 0LL), {}};
        if (!pictures_.contains(id)) folderBytes_ += size;
        pictures_[id] = std::move(picture);
    });
    // A file no record names is what a kill between the file and its record left. When a record
    // could not be read, its picture can't be told from such a file: every file stays then.
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name == kJournalName) continue;
        const bool named = name.size() > 4 && name.ends_with(".jpg") && pictures_.contains(name.substr(0, name.size() - 4));
        if (named) continue;
        std::error_code removed;
        if (skipped == 0) std::filesystem::remove(it->path(), removed);
        else if (name.ends_with(".jpg") && std::filesystem::is_regular_file(it->path(), removed)) folderBytes_ += it->file_size(removed);
    }
}

nlohmann::json PictureUploads::recordOf(const std::string& id, int width, int height) {
    const std::string stem = std::string(kPathPrefix).substr(1) + id;
    return nlohmann::json{{"picid", id},
                          {"width", width},
                          {"height", height},
                          {"smallpicture", stem + "_s.jpg"},
                          {"bigpicture", stem + "_b.jpg"}};
}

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
    // The whole picture must decode, not its header alone. It is decoded at an eighth of its size:
    // every byte is still read and checked, into a much smaller picture.
    const tjscalingfactor eighth{1, 8};
    const int scaledWidth = TJSCALED(width, eighth), scaledHeight = TJSCALED(height, eighth);
    DecodeSlot slot;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(scaledWidth) * static_cast<std::size_t>(scaledHeight) * 3);
    if (tjDecompress2(handle.get(), data, size, pixels.data(), scaledWidth, 0, scaledHeight, TJPF_RGB,
                      TJFLAG_STOPONWARNING) != 0)
        return std::nullopt;
    return std::make_pair(width, height);
}

std::filesystem::path PictureUploads::fileOf(const std::string& picid) const { return folder_ / (picid + ".jpg"); }

std::optional<nlohmann::json> PictureUploads::add(long long uploader, const std::string& jpeg, int width, int height) {
    const std::string id = randomPictureId();
    nlohmann::json record = recordOf(id, width, height);
    if (!folder_.empty()) {
        {
            std::lock_guard lock(mutex_);
            if (folderBytes_ + jpeg.size() > kMaxFolderBytes) return std::nullopt;
            folderBytes_ += jpeg.size();  // held while the file is written
        }
        const bool kept = platform::writeFileAtomically(fileOf(id), jpeg, false) &&
                          journal_.append({{"picid", id}, {"uploader", uploader}, {"width", width}, {"height", height}});
        std::lock_guard lock(mutex_);
        if (!kept) {
            folderBytes_ -= jpeg.size();
            std::error_code ec;
            std::filesystem::remove(fileOf(id), ec);
            return std::nullopt;
        }
        pictures_[id] = Picture{record, uploader, {}};
        return record;
    }
    std::lock_guard lock(mutex_);
    memoryBytes_ += jpeg.size();
    pictures_[id] = Picture{record, uploader, jpeg};
    memoryOrder_.push_back(id);
    while (memoryBytes_ > kMaxMemoryBytes && memoryOrder_.size() > 1) {
        auto oldest = pictures_.find(memoryOrder_.front());
        memoryBytes_ -= oldest->second.bytes.size();
        pictures_.erase(oldest);
        memoryOrder_.pop_front();
    }
    return record;
}

std::optional<nlohmann::json> PictureUploads::record(const std::string& picid, long long uploader) const {
    std::lock_guard lock(mutex_);
    auto it = pictures_.find(picid);
    if (it == pictures_.end() || it->second.uploader != uploader) return std::nullopt;
    return it->second.record;
}

std::optional<std::string> PictureUploads::bytesOf(const std::string& fileName) const {
    for (const char* suffix : {"_s.jpg", "_b.jpg"}) {
        const std::string end = suffix;
        if (fileName.size() <= end.size() || fileName.compare(fileName.size() - end.size(), end.size(), end) != 0)
            continue;
        const std::string id = fileName.substr(0, fileName.size() - end.size());
        if (!isPictureId(id)) return std::nullopt;
        {
            std::lock_guard lock(mutex_);
            auto it = pictures_.find(id);
            if (it == pictures_.end()) return std::nullopt;
            if (folder_.empty()) return it->second.bytes;
        }
        std::string bytes;
        if (!platform::readFile(fileOf(id), bytes)) return std::nullopt;
        return bytes;
    }
    return std::nullopt;
}

std::size_t PictureUploads::bytesInMemory() const {
    std::lock_guard lock(mutex_);
    return memoryBytes_;
}

}  // namespace apiserver
