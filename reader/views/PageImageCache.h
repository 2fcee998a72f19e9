#pragma once
// The page image cache: one file per picture address in "<home>/Library/Caches/ImageCache", named
// by the address's key and holding the reply bytes exactly as they arrived.
#include <filesystem>
#include <optional>
#include <string>

namespace PageImageCache {

// The key of an address: one trailing "/" dropped, then the MD5 of its UTF-8 bytes as 32
// upper-case hexadecimal digits. An empty address has no key.
std::optional<std::string> keyForURL(const std::string& url);
// The cache file of an address (the folder is created when missing); nothing without a key.
std::optional<std::filesystem::path> pathForURL(const std::string& url);
// Writes the bytes atomically (a temporary file renamed into place); false when that fails.
bool writeFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace PageImageCache
