/*
 * Lists a folder's regular files with their sizes and times, then removes the oldest until the
 * total fits the bound; a folder already within it is left untouched.
 */
#include "platform/foundation/FolderTrim.h"

#include <algorithm>
#include <vector>

namespace platform {
namespace fs = std::filesystem;

std::uintmax_t trimFolderToBytes(const fs::path& folder, std::uintmax_t maxBytes) {
    struct File {
        fs::path path;
        std::uintmax_t size;
        fs::file_time_type used;
    };
    std::vector<File> files;
    std::uintmax_t total = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e;
        if (!it->is_regular_file(e)) continue;
        File f{it->path(), it->file_size(e), it->last_write_time(e)};
        if (e) continue;
        total += f.size;
        files.push_back(std::move(f));
    }
    if (total <= maxBytes) return total;
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.used < b.used; });
    for (const File& f : files) {
        if (total <= maxBytes) break;
        std::error_code e;
        // Only a removal that succeeded lowers the total, so a file that can't be removed still
        // counts and the next one is tried.
        if (fs::remove(f.path, e)) total -= f.size;
    }
    return total;
}

}  // namespace platform
