/*
 * Measures and removes the folder of cached page pictures. File system calls report through error
 * codes rather than exceptions, so a failure ends as a size of 0, a partial sum or a false answer,
 * in part with a log line. Only `readCacheRootDir` creates the folder; measuring and clearing use
 * the bare path, so neither brings it into being.
 */
#include "reader/state/ReadFileHelper.h"

#include <mutex>
#include <system_error>

#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/Log.h"

namespace fs = std::filesystem;

namespace {

std::mutex removerMutex;
ReadFileHelper::Remover& remover() {
    static ReadFileHelper::Remover instance;
    return instance;
}

fs::path cacheFolder() { return platform::HomeFolder::caches() / "ImageCache"; }

bool removeFolder(const fs::path& folder) {
    std::error_code ec;
    fs::remove_all(folder, ec);
    if (ec) {
        platform::Log::line("page image cache: can't remove " + folder.string() + ": " + ec.message());
        return false;
    }
    return true;
}

}  // namespace

fs::path ReadFileHelper::readCacheRootDir() {
    const fs::path folder = cacheFolder();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) fs::create_directories(folder, ec);
    return folder;
}

std::int64_t ReadFileHelper::fileSizeAtPath(const fs::path& path) {
    std::error_code ec;
    // `symlink_status` looks at the entry itself; plain `status` would follow a link and count its
    // target's size.
    const auto status = fs::symlink_status(path, ec);
    if (ec || !fs::exists(status)) return 0;
    if (fs::is_regular_file(status)) {
        const auto size = fs::file_size(path, ec);
        return ec ? 0 : static_cast<std::int64_t>(size);
    }
    // A link is as large as the path it holds; folders and other entries hold no bytes of their own.
    if (fs::is_symlink(status)) {
        const auto target = fs::read_symlink(path, ec);
        return ec ? 0 : static_cast<std::int64_t>(target.native().size());
    }
    return 0;
}

double ReadFileHelper::folderSizeAtPath() {
    const fs::path folder = cacheFolder();
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(folder, ec))) return 0;
    std::int64_t total = 0;
    // Links to folders are not followed, so the walk stays inside the cache and can't loop.
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    // An error while stepping ends the loop, and the sum reached so far is still returned, so the
    // result can be smaller than the folder.
    for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        total += fileSizeAtPath(it->path());
    }
    if (ec) platform::Log::line("page image cache: measuring stopped early: " + ec.message());
    // 1572864 bytes give 1.5.
    return static_cast<double>(total) / 1048576.0;
}

bool ReadFileHelper::clearReadCache() {
    const fs::path folder = cacheFolder();
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(folder, ec))) return true;
    Remover custom;
    {
        std::lock_guard lock(removerMutex);
        // The function is copied under the lock and called after it is released, so a slow removal
        // doesn't block `setRemoverForTesting`, and a remover that calls it can't deadlock.
        custom = remover();
    }
    return custom ? custom(folder) : removeFolder(folder);
}

void ReadFileHelper::setRemoverForTesting(Remover r) {
    std::lock_guard lock(removerMutex);
    remover() = std::move(r);
}
