#include "reader/views/PageImageCache.h"

#include <atomic>
#include <fstream>
#include <system_error>

#include "platform/crypto/Digest.h"
#include "reader/state/CurrentBookReadManager.h"

namespace PageImageCache {

std::optional<std::string> keyForURL(const std::string& url) {
    if (url.empty()) return std::nullopt;
    std::string text = url;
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

std::optional<std::filesystem::path> pathForURL(const std::string& url) {
    auto key = keyForURL(url);
    if (!key) return std::nullopt;
    return CurrentBookReadManager::pathForImageCache() / *key;
}

bool writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::filesystem::path temporary = path;
    static std::atomic<unsigned long long> counter{0};
    temporary += ".part" + std::to_string(counter.fetch_add(1));
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            out.close();
            std::filesystem::remove(temporary, ec);
            return false;
        }
    }
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

}  // namespace PageImageCache
