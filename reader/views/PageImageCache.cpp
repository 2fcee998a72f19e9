#include "reader/views/PageImageCache.h"

#include <mutex>
#include <optional>
#include <system_error>

#include "platform/crypto/Digest.h"
#include "platform/foundation/FolderTrim.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/net/LoopbackRoute.h"
#include "reader/state/CurrentBookReadManager.h"

namespace PageImageCache {
namespace {

// What the folder takes, kept up to date by the writes so that a write needs no look at every
// file: counted afresh on the first write to a folder and whenever the count passes the cap (files
// removed meanwhile by other means only bring that look forward).
struct FolderBudget {
    std::mutex mutex;
    std::filesystem::path folder;
    std::optional<std::uintmax_t> bytes;
    std::uintmax_t cap = kCapBytes;
};

FolderBudget& budget() {
    static FolderBudget instance;
    return instance;
}

void noteWritten(const std::filesystem::path& folder, std::uintmax_t size) {
    auto& b = budget();
    std::lock_guard<std::mutex> lock(b.mutex);
    if (!b.bytes || b.folder != folder) {
        // Counted afresh (the new file with the rest), and brought within the cap.
        b.folder = folder;
        b.bytes = platform::trimFolderToBytes(folder, b.cap);
        return;
    }
    *b.bytes += size;
    // Past the cap: down to nine tenths of it, so that the next writes fit without a count.
    if (*b.bytes > b.cap) b.bytes = platform::trimFolderToBytes(folder, b.cap - b.cap / 10);
}

// The key of an address as written (no canonical form taken).
std::optional<std::string> keyOfText(std::string text) {
    if (text.empty()) return std::nullopt;
    if (text.back() == '/') text.pop_back();
    const std::string digest = platform::crypto::md5(text);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string key;
    key.reserve(32);
    for (unsigned char byte : digest) {
        key.push_back(kHex[byte >> 4]);
        key.push_back(kHex[byte & 0x0F]);
    }
    return key;
}

}  // namespace

std::optional<std::string> keyForURL(const std::string& url) {
    if (url.empty()) return std::nullopt;
    return keyOfText(platform::net::LoopbackRoute::canonical(url));
}

std::optional<std::filesystem::path> storedPathForURL(const std::string& url) {
    if (url.empty()) return std::nullopt;
    for (const auto& key : platform::net::LoopbackRoute::keys(url)) {
        auto name = keyOfText(key);
        if (!name) continue;
        std::error_code ec;
        auto path = CurrentBookReadManager::pathForImageCache() / *name;
        if (std::filesystem::is_regular_file(path, ec)) return path;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> pathForURL(const std::string& url) {
    auto key = keyForURL(url);
    if (!key) return std::nullopt;
    return CurrentBookReadManager::pathForImageCache() / *key;
}

bool writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    // A failed write is named in the log; the picture it holds is shown all the same.
    if (!platform::writeFileAtomically(path, bytes, true, platform::WriteDurability::RenamedOnly)) return false;
    noteWritten(path.parent_path(), bytes.size());
    return true;
}

void markUsed(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now(), ec);
}

std::uintmax_t capBytes() {
    auto& b = budget();
    std::lock_guard<std::mutex> lock(b.mutex);
    return b.cap;
}

void setCapBytesForTesting(std::uintmax_t bytes) {
    auto& b = budget();
    std::lock_guard<std::mutex> lock(b.mutex);
    b.cap = bytes ? bytes : kCapBytes;
    b.bytes.reset();
}

}  // namespace PageImageCache
