#pragma once
// The page image cache: one file per picture address in "<home>/Library/Caches/ImageCache", named
// by the address's key and holding the reply bytes exactly as they arrived. The folder stays within
// a cap in bytes: a write that takes it past the cap removes the least recently used files (a
// picture read from the cache counts as used) until it holds nine tenths of the cap.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace PageImageCache {

// The key of an address: its canonical form (platform::net::LoopbackRoute: one page of the embedded
// server under any of its ports has one key), one trailing "/" dropped, then the MD5 of its UTF-8
// bytes as 32 upper-case hexadecimal digits. An empty address has no key.
std::optional<std::string> keyForURL(const std::string& url);
// The cache file of an address, where a picture is written (the folder is created when missing);
// nothing without a key.
std::optional<std::filesystem::path> pathForURL(const std::string& url);
// The cache file that holds the picture of an address: the one of its key, or the one a picture
// kept before keys were canonical has under the address as stored; nothing when neither is there.
std::optional<std::filesystem::path> storedPathForURL(const std::string& url);
// Writes the bytes atomically (a temporary file renamed into place), then keeps the folder within
// the cap; false when the write fails (the failure named in the log).
[[nodiscard]] bool writeFile(const std::filesystem::path& path, const std::string& bytes);
// Marks a cache file as used now, so that it goes after the files used before it.
void markUsed(const std::filesystem::path& path);

constexpr std::uintmax_t kCapBytes = std::uintmax_t{200} << 20;
// The cap in force: kCapBytes unless a test set another.
std::uintmax_t capBytes();
// Tests: another cap (0 restores kCapBytes).
void setCapBytesForTesting(std::uintmax_t bytes);

}  // namespace PageImageCache
