#include "core/store/DEradazFileHelper.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include <zlib.h>

#include "core/util/M2DeviceHelper.h"
#include "platform/foundation/BackupExclusion.h"
#include "platform/foundation/DamagedFile.h"
#include "platform/foundation/DecimalText.h"
#include "platform/foundation/HomeFolder.h"

namespace fs = std::filesystem;

namespace {
std::mutex startMutex;

std::string pagePath(long long bookID, long long partID) {
    return std::to_string(bookID) + "/" + std::to_string(partID);
}

bool isFolder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(path, ec));
}

// A page file's bytes; nothing when it is missing, empty or unreadable.
std::optional<std::string> readNonEmpty(const fs::path& path) {
    std::string bytes;
    if (!platform::readFile(path, bytes) || bytes.empty()) return std::nullopt;
    return bytes;
}

// The size attribute of one item, without following a link; nothing when it can't be read.
std::optional<std::uint64_t> sizeAttribute(const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

// fsync of one file or folder; false when it can't be opened or flushed.
bool flushToDisk(const fs::path& path, bool folder) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | (folder ? O_DIRECTORY : 0));
    if (fd < 0) return false;
    const bool flushed = ::fsync(fd) == 0;
    ::close(fd);
    return flushed;
}

fs::path stampsPath() { return platform::HomeFolder::library() / "stamps"; }
fs::path stampsStatusPath() { return platform::HomeFolder::library() / "stampsdownloadstatus"; }

// True when `path` is `root` or lies inside it, after resolving "." and "..".
bool isWithin(const fs::path& path, const fs::path& root) {
    const fs::path rel = fs::absolute(path).lexically_normal().lexically_relative(root.lexically_normal());
    return !rel.empty() && *rel.begin() != "..";
}
}  // namespace

DEradazFileHelper& DEradazFileHelper::getInstance() {
    static DEradazFileHelper helper;
    helper.startIfNeeded();
    return helper;
}

void DEradazFileHelper::startIfNeeded() {
    const unsigned generation = platform::HomeFolder::generation();
    if (startedGeneration_.load() == generation) return;
    std::lock_guard lock(startMutex);
    (void)platform::HomeFolder::root();  // settles the home folder when none was chosen
    if (startedGeneration_.load() == platform::HomeFolder::generation()) return;
    // The page root is marked when it exists; the first write creates it and the next start marks it.
    // The backup mark only keeps downloads out of a device backup; nothing shown depends on it,
    // and an unmarked folder is marked again at the next start.
    (void)platform::BackupExclusion::setExcluded(vComicsRootDirPath(), true);
    for (const fs::path& folder : {stampsPath(), stampsStatusPath()}) {
        (void)platform::BackupExclusion::setExcluded(folder, true);
        if (!isFolder(folder)) {
            std::error_code ec;
            // A thing in the folder's place is kept aside, not removed.
            if (fs::exists(fs::symlink_status(folder, ec))) platform::DamagedFile::keepAside(folder, "not a folder");
            fs::create_directories(folder, ec);
        }
    }
    startedGeneration_ = platform::HomeFolder::generation();
}

fs::path DEradazFileHelper::vComicsRootDirPath() const { return platform::HomeFolder::library() / "vcomics"; }
fs::path DEradazFileHelper::comicsRootDirPath() const { return platform::HomeFolder::caches() / "comics"; }

bool DEradazFileHelper::isPageFileName(const std::string& pageID) {
    if (pageID.empty() || pageID.size() > 18) return false;
    for (char c : pageID) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

bool DEradazFileHelper::writePage(const std::string& data, long long bookID, long long partID,
                                  const std::string& pageID) {
    if (!isPageFileName(pageID)) return false;
    const fs::path folder = vComicsRootDirPath() / pagePath(bookID, partID);
    if (!isFolder(folder)) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (!isFolder(folder)) return false;
    }
    return platform::writeFileAtomically(folder / pageID, data, true, platform::WriteDurability::RenamedOnly);
}

std::optional<std::string> DEradazFileHelper::readPageByBookID(long long bookID, long long partID,
                                                              const std::string& pageID) {
    if (!isPageFileName(pageID)) return std::nullopt;
    const std::string rel = pagePath(bookID, partID) + "/" + pageID;
    if (auto bytes = readNonEmpty(vComicsRootDirPath() / rel)) return bytes;
    return readNonEmpty(comicsRootDirPath() / rel);
}

bool DEradazFileHelper::flushPartByBookID(long long bookID, long long partID) {
    const fs::path book = vComicsRootDirPath() / std::to_string(bookID);
    const fs::path folder = book / std::to_string(partID);
    if (!isFolder(folder)) return true;
    bool flushed = true;
    std::error_code ec;
    for (const auto& item : fs::directory_iterator(folder, ec)) {
        if (item.is_regular_file(ec)) flushed = flushToDisk(item.path(), false) && flushed;
    }
    if (ec) return false;
    // Then the folders, which hold the renamed entries.
    return flushToDisk(folder, true) && flushToDisk(book, true) && flushed;
}

bool DEradazFileHelper::removePageByBookID(long long bookID, long long partID, const std::string& pageID) {
    if (!isPageFileName(pageID)) return false;
    const std::string rel = pagePath(bookID, partID) + "/" + pageID;
    const bool old = removeDir(comicsRootDirPath() / rel);
    const bool current = removeDir(vComicsRootDirPath() / rel);
    return old || current;
}

bool DEradazFileHelper::removePartByBookID(long long bookID, long long partID) {
    const bool old = removeDir(comicsRootDirPath() / pagePath(bookID, partID));
    const bool current = removeDir(vComicsRootDirPath() / pagePath(bookID, partID));
    return old || current;
}

bool DEradazFileHelper::removeDir(const fs::path& path) {
    if (path.empty()) return false;
    bool allowed = false;
    for (const fs::path& root : {vComicsRootDirPath(), comicsRootDirPath(), stampsPath(), stampsStatusPath()}) {
        if (isWithin(path, root)) allowed = true;
    }
    if (!allowed) return false;
    std::error_code ec;
    const auto removed = fs::remove_all(path, ec);
    return !ec && removed != static_cast<std::uintmax_t>(-1) && removed > 0;
}

namespace {

// The id a folder's name gives: plain decimal digits, as the folders are named ("7", never "07").
std::optional<long long> folderId(const fs::path& name) {
    const std::string text = name.string();
    const auto id = platform::decimalValue(text);
    if (!id || std::to_string(*id) != text) return std::nullopt;
    return id;
}

// The real folders (no links) directly in `folder` whose names are ids, with their ids.
std::vector<std::pair<long long, fs::path>> idFolders(const fs::path& folder) {
    std::vector<std::pair<long long, fs::path>> found;
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(folder, ec))) return found;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code statusError;
        if (!fs::is_directory(it->symlink_status(statusError))) continue;
        if (auto id = folderId(it->path().filename())) found.emplace_back(*id, it->path());
    }
    return found;
}

}  // namespace

int DEradazFileHelper::removeFoldersOfNoChapter(const std::set<std::pair<long long, long long>>& chapters) {
    int removed = 0;
    for (const fs::path& root : {vComicsRootDirPath(), comicsRootDirPath()}) {
        for (const auto& [book, bookFolder] : idFolders(root)) {
            for (const auto& [chapter, chapterFolder] : idFolders(bookFolder)) {
                if (chapters.count({book, chapter}) > 0) continue;
                // remove_all takes links inside as links: nothing outside the folder goes.
                if (removeDir(chapterFolder)) ++removed;
            }
            std::error_code ec;
            if (fs::is_empty(bookFolder, ec) && !ec) fs::remove(bookFolder, ec);
        }
    }
    return removed;
}

std::uint64_t DEradazFileHelper::getDiskSpaceByDirName(const fs::path& path) {
    if (path.empty() || !isFolder(path)) return 0;
    std::uint64_t total = sizeAttribute(path).value_or(0);
    std::error_code ec;
    fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (auto size = sizeAttribute(it->path())) total += *size;
    }
    return total;
}

std::string DEradazFileHelper::getDownloadDirSpace() {
    return M2DeviceHelper::sizeString(getDiskSpaceByDirName(comicsRootDirPath()) +
                                      getDiskSpaceByDirName(vComicsRootDirPath()));
}

std::uint32_t DEradazFileHelper::crc32Of(const std::string& data) {
    uLong crc = ::crc32(0L, Z_NULL, 0);
    const auto* bytes = reinterpret_cast<const Bytef*>(data.data());
    std::size_t left = data.size();
    while (left > 0) {
        const uInt step = static_cast<uInt>(std::min<std::size_t>(left, 1u << 30));
        crc = ::crc32(crc, bytes, step);
        bytes += step;
        left -= step;
    }
    return static_cast<std::uint32_t>(crc);
}
