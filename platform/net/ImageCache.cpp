/*
 * Keeps pictures in two stores: images in memory, ordered by last use under a byte limit, and
 * their bytes as files in one folder. Both name an entry by the MD5 of the address's canonical
 * form, while disk lookups go through the keys LoopbackRoute gives. Neither store fills the other,
 * so a miss in memory doesn't read the disk. Each has its own mutex, and no method holds both at
 * once.
 */
#include "platform/net/ImageCache.h"

#include "platform/crypto/Digest.h"
#include "platform/foundation/FolderTrim.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/net/LoopbackRoute.h"

namespace platform::net {
namespace fs = std::filesystem;

ImageCache::ImageCache(std::string folderName, Limits limits) : folderName_(std::move(folderName)), limits_(limits) {}

std::string ImageCache::keyFor(const std::string& url) { return platform::crypto::md5Hex(LoopbackRoute::canonical(url)); }

fs::path ImageCache::folder() const { return HomeFolder::caches() / folderName_; }

fs::path ImageCache::pathFor(const std::string& url) const { return folder() / keyFor(url); }

// With no file under any key the canonical path comes back, so a returned path doesn't prove that
// a file exists.
fs::path ImageCache::storedPathFor(const std::string& url) const {
    // A picture kept before keys were canonical is under the address as it was stored.
    for (const auto& key : LoopbackRoute::keys(url)) {
        std::error_code ec;
        fs::path path = folder() / platform::crypto::md5Hex(key);
        if (fs::is_regular_file(path, ec)) return path;
    }
    return pathFor(url);
}

// --- memory ---

std::optional<Image> ImageCache::imageFromMemory(const std::string& url) {
    std::lock_guard<std::mutex> lock(memoryMutex_);
    auto it = index_.find(keyFor(url));
    if (it == index_.end()) return std::nullopt;
    // Splicing moves the entry to the front without copying the image and keeps the iterators in
    // index_ valid.
    lru_.splice(lru_.begin(), lru_, it->second);
    return it->second->image;
}

void ImageCache::storeInMemory(const std::string& url, const Image& image) {
    if (image.isNull()) return;
    // Four bytes a pixel: 1000 by 500 pixels cost 2,000,000. Each side is widened before the
    // multiplication, not after.
    std::size_t cost = std::size_t(image.pixelWidth()) * std::size_t(image.pixelHeight()) * 4;
    std::lock_guard<std::mutex> lock(memoryMutex_);
    std::string key = keyFor(url);
    // The address's earlier picture goes first, with its cost, so that a replacement isn't counted
    // twice. It is gone even when the new one is then too large to keep.
    if (auto it = index_.find(key); it != index_.end()) {
        cost_ -= it->second->cost;
        lru_.erase(it->second);
        index_.erase(it);
    }
    if (cost > limits_.memoryBytes) return;  // it would push out everything else
    lru_.push_front(Entry{key, image, cost});
    index_[key] = lru_.begin();
    cost_ += cost;
    evictLocked();
}

void ImageCache::evictLocked() {
    // The newest entry is at the front and fits the limit alone, so it survives: with a limit of
    // 100, adding 60 to an older 50 drops the 50 and leaves 60.
    while (cost_ > limits_.memoryBytes && !lru_.empty()) {
        cost_ -= lru_.back().cost;
        index_.erase(lru_.back().key);
        lru_.pop_back();
    }
}

std::size_t ImageCache::memoryCost() const {
    std::lock_guard<std::mutex> lock(memoryMutex_);
    return cost_;
}

std::size_t ImageCache::memoryCount() const {
    std::lock_guard<std::mutex> lock(memoryMutex_);
    return lru_.size();
}

void ImageCache::clearMemory() {
    std::lock_guard<std::mutex> lock(memoryMutex_);
    lru_.clear();
    index_.clear();
    cost_ = 0;
}

// --- disk ---

std::optional<std::string> ImageCache::dataFromDisk(const std::string& url) {
    std::lock_guard<std::mutex> lock(diskMutex_);
    fs::path path = storedPathFor(url);
    std::string bytes;
    if (!readFile(path, bytes)) return std::nullopt;
    std::error_code ec;
    // Reading renews the file's modification time; if that fails, the bytes are still returned.
    fs::last_write_time(path, fs::file_time_type::clock::now(), ec);
    return bytes;
}

bool ImageCache::storeOnDisk(const std::string& url, const std::string& bytes) {
    if (bytes.empty() || bytes.size() > limits_.diskBytes) return false;
    {
        std::lock_guard<std::mutex> lock(diskMutex_);
        std::error_code ec;
        fs::create_directories(folder(), ec);
        if (!writeFileAtomically(pathFor(url), bytes)) return false;
    }
    // Called after the block above has released diskMutex_, because trimDisk locks it again and a
    // std::mutex can't be taken twice by one thread.
    trimDisk();
    return true;
}

bool ImageCache::isOnDisk(const std::string& url) const {
    std::error_code ec;
    return fs::is_regular_file(storedPathFor(url), ec);
}

void ImageCache::removeFromDisk(const std::string& url) {
    std::lock_guard<std::mutex> lock(diskMutex_);
    std::error_code ec;
    // Removing only the canonical key would let storedPathFor find a file left under another one.
    for (const auto& key : LoopbackRoute::keys(url)) fs::remove(folder() / platform::crypto::md5Hex(key), ec);
}

void ImageCache::clearDisk() {
    std::lock_guard<std::mutex> lock(diskMutex_);
    std::error_code ec;
    fs::remove_all(folder(), ec);
}

std::uintmax_t ImageCache::diskSize() const {
    std::lock_guard<std::mutex> lock(diskMutex_);
    std::uintmax_t total = 0;
    std::error_code ec;
    // A missing folder sets ec, so the loop never starts and the size is 0.
    for (fs::directory_iterator it(folder(), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code sizeError;
        if (it->is_regular_file(sizeError)) total += it->file_size(sizeError);
    }
    return total;
}

void ImageCache::trimDisk() {
    std::lock_guard<std::mutex> lock(diskMutex_);
    trimFolderToBytes(folder(), limits_.diskBytes);
}

void ImageCache::removeImage(const std::string& url) {
    {
        // This lock ends before the disk's is taken, so for a moment the picture can be gone from
        // memory and still be on disk.
        std::lock_guard<std::mutex> lock(memoryMutex_);
        if (auto it = index_.find(keyFor(url)); it != index_.end()) {
            cost_ -= it->second->cost;
            lru_.erase(it->second);
            index_.erase(it);
        }
    }
    removeFromDisk(url);
}

}  // namespace platform::net
