#include "tools/apiserver/PictureUploads.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <limits>
#include <memory>
#include <semaphore>
#include <stdexcept>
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

// What is in a picture file's place: servable when it is a plain file (not a link) of 1 to
// kMaxPictureBytes bytes, as the server writes them; else why not ("" when nothing is there).
struct PictureFile {
    bool servable = false;
    std::uintmax_t size = 0;
    std::string why;
};

PictureFile pictureFileOf(const std::filesystem::path& file) {
    PictureFile out;
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0) {
        if (errno != ENOENT) out.why = std::strerror(errno);
        return out;
    }
    if (S_ISLNK(st.st_mode)) out.why = "a link in its place";
    else if (S_ISDIR(st.st_mode)) out.why = "a folder in its place";
    else if (!S_ISREG(st.st_mode)) out.why = "not a plain file";
    else if (st.st_size == 0) out.why = "empty";
    else if (static_cast<std::uintmax_t>(st.st_size) > PictureUploads::kMaxPictureBytes)
        out.why = "larger than " + std::to_string(PictureUploads::kMaxPictureBytes) + " bytes";
    out.servable = out.why.empty();
    out.size = static_cast<std::uintmax_t>(st.st_size);
    return out;
}

}  // namespace

PictureUploads::PictureUploads(std::filesystem::path folder)
    : folder_(std::move(folder)), journal_(folder_.empty() ? std::filesystem::path() : folder_ / kJournalName) {
    if (!folder_.empty()) load();
}

void PictureUploads::load() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> unserved;
    journal_.replay([this, &unserved](const nlohmann::json& kept) {
        const auto id = kept.find("picid");
        const auto width = kept.find("width"), height = kept.find("height"), uploader = kept.find("uploader");
        if (id == kept.end() || !id->is_string() || !isPictureId(id->get<std::string>()))
            throw std::invalid_argument("no picture id");
        auto within = [](nlohmann::json::const_iterator it, nlohmann::json::const_iterator end, long long low, long long high) {
            return it != end && it->is_number_integer() && it->get<long long>() >= low && it->get<long long>() <= high;
        };
        if (!within(width, kept.end(), 1, kMaxSide) || !within(height, kept.end(), 1, kMaxSide) ||
            !within(uploader, kept.end(), 0, std::numeric_limits<long long>::max()))
            throw std::invalid_argument("a width, height or uploader that is no such number");
        const std::string picid = id->get<std::string>();
        if (pictures_.contains(picid)) throw std::invalid_argument("the id of an earlier picture");
        // A record whose file is not there is an upload that stopped before its file was written;
        // one whose file is no picture this server wrote is named, kept and not served.
        const auto file = pictureFileOf(fileOf(picid));
        if (!file.why.empty()) {
            unserved.push_back(picid);
            std::cerr << "apiserver: " << fileOf(picid).string() << ": the picture file of a record of " << kJournalName
                      << " can't be served (" << file.why << "); kept, not served\n";
        }
        if (!file.servable) return;
        folderBytes_ += file.size;
        pictures_[picid] = Picture{recordOf(picid, width->get<int>(), height->get<int>()), uploader->get<long long>(), {}};
    });
    // A record goes into the journal before its picture's file is written, so a kill leaves no file
    // without a record: a picture file no record names is one whose record was lost (a damaged
    // journal), never deleted. What interrupted writes of picture files left is removed.
    std::error_code ec;
    std::size_t unnamed = 0;
    for (std::filesystem::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (auto temporary = platform::writeTemporaryOf(name); temporary && temporary->target.ends_with(".jpg")) {
            platform::removeStaleWriteTemporaries(folder_ / temporary->target);
            continue;
        }
        const std::string id = name.ends_with(".jpg") ? name.substr(0, name.size() - 4) : std::string();
        if (id.empty() || pictures_.contains(id) || std::find(unserved.begin(), unserved.end(), id) != unserved.end()) continue;
        std::error_code size;
        if (std::filesystem::is_regular_file(it->path(), size)) folderBytes_ += it->file_size(size);
        ++unnamed;
    }
    if (unnamed > 0)
        std::cerr << "apiserver: " << folder_.string() << ": " << unnamed << " picture files that no record of "
                  << kJournalName << " names are kept, not served\n";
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
        // The record first: a kill after it leaves a record without its file (passed over at the
        // next start), never a file nothing names.
        const bool kept = journal_.append({{"picid", id}, {"uploader", uploader}, {"width", width}, {"height", height}}) &&
                          platform::writeFileAtomically(fileOf(id), jpeg, false);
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
        if (!platform::readFile(fileOf(id), bytes, kMaxPictureBytes) || bytes.empty()) return std::nullopt;
        return bytes;
    }
    return std::nullopt;
}

std::size_t PictureUploads::bytesInMemory() const {
    std::lock_guard lock(mutex_);
    return memoryBytes_;
}

}  // namespace apiserver
