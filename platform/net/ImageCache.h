#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/graphics/Image.h"

namespace platform::net {

// The image downloader's two caches, both keyed by the MD5 digest of the picture's address in its
// canonical form (LoopbackRoute: one picture of the embedded server under any of its ports is one
// entry; on disk, one kept under the address as it was stored is found too): decoded
// pictures in memory, dropped least recently used first past a budget of bytes, and the downloaded
// bytes as files in a folder under Library/Caches, dropped least recently used first past a size
// limit. Safe from any thread.
struct ImageCacheLimits {
    std::size_t memoryBytes = 64u * 1024u * 1024u;    // decoded pixels, 4 bytes each
    std::uintmax_t diskBytes = 200u * 1024u * 1024u;  // files in the folder
};

class ImageCache {
public:
    using Limits = ImageCacheLimits;

    // The cover pictures' folder. "ImageCache" next to it belongs to the reader's page pictures alone.
    static constexpr const char* kDefaultFolderName = "CoverImageCache";

    explicit ImageCache(std::string folderName = kDefaultFolderName, Limits limits = Limits{});

    // The file name of an address (in its canonical form): 32 lower-case hexadecimal digits.
    static std::string keyFor(const std::string& url);
    // The folder (inside the current home folder's caches) and an address's file in it.
    std::filesystem::path folder() const;
    std::filesystem::path pathFor(const std::string& url) const;
    const Limits& limits() const { return limits_; }

    // --- memory ---
    std::optional<Image> imageFromMemory(const std::string& url);
    void storeInMemory(const std::string& url, const Image& image);
    std::size_t memoryCost() const;
    std::size_t memoryCount() const;
    void clearMemory();

    // --- disk ---
    // The stored bytes (and the file counts as used now), or none.
    std::optional<std::string> dataFromDisk(const std::string& url);
    // Writes the bytes atomically, then trims the folder to its limit; false when nothing was written.
    [[nodiscard]] bool storeOnDisk(const std::string& url, const std::string& bytes);
    bool isOnDisk(const std::string& url) const;
    void removeFromDisk(const std::string& url);
    void clearDisk();
    std::uintmax_t diskSize() const;
    // Removes the least recently used files until the folder fits its limit.
    void trimDisk();

    // Both caches.
    void removeImage(const std::string& url);

private:
    struct Entry {
        std::string key;
        Image image;
        std::size_t cost;
    };
    void evictLocked();
    // The file the picture of `url` is kept in: the one of its canonical form, or the one of the
    // address as stored, whichever is there.
    std::filesystem::path storedPathFor(const std::string& url) const;

    std::string folderName_;
    Limits limits_;
    mutable std::mutex memoryMutex_;
    std::list<Entry> lru_;  // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
    std::size_t cost_ = 0;
    mutable std::mutex diskMutex_;
};

}  // namespace platform::net
