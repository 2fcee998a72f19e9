/*
 * Stands between a store and its file. Reading and makeRoom first ask whyUnreadable, which only
 * inspects the path; a reason it gives goes to passOver, which hands the file to DamagedFile.
 * Bytes are read and written within the caller's bound, and the dictionary calls add the
 * property-list form on top. An absent file gives no reason and is not passed over.
 */
#include "platform/foundation/StoredFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/foundation/DamagedFile.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"

namespace platform {
namespace fs = std::filesystem;

std::optional<std::string> StoredFile::whyUnreadable(const fs::path& path) {
    struct stat link {};
    // lstat looks at the link itself, so a dangling link gets past this line and is told apart by
    // the ENOENT from stat below.
    if (::lstat(path.c_str(), &link) != 0) return std::nullopt;  // not there
    struct stat target {};
    if (::stat(path.c_str(), &target) != 0) {
        const int code = errno;
        if (code == ELOOP) return std::string("a link in a loop");
        if (code == ENOENT) return std::string("a link to nowhere");
        return std::string("can't be reached: ") + std::strerror(code);
    }
    if (S_ISDIR(target.st_mode)) return std::string("a folder");
    if (!S_ISREG(target.st_mode)) return std::string("not a plain file");
    // Opening it tests the process's real access, which mode bits alone don't show. The checks
    // above keep this from opening a pipe, which could block.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::string("can't be opened: ") + std::strerror(errno);
    ::close(fd);
    return std::nullopt;
}

void StoredFile::passOver(const fs::path& path, const std::string& why) { DamagedFile::keepAside(path, why); }

void StoredFile::skipPart(const fs::path& path, const std::string& where, const std::string& why) {
    Log::line(path.string() + " " + where + ": skipped (" + why + ")");
}

namespace {

// True when `path` is a link whose target lies outside the home folder.
bool linksOutOfHome(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(path, ec))) return false;
    const fs::path target = fs::weakly_canonical(path, ec);
    // A target that can't be resolved counts as outside.
    if (ec) return true;
    const fs::path root = fs::weakly_canonical(HomeFolder::root(), ec);
    if (ec) return true;
    // With root /h/app, a target /h/app/x gives "x" and stays inside, while /h/other gives
    // "../other" and is outside.
    const fs::path rel = target.lexically_relative(root);
    return rel.empty() || *rel.begin() == "..";
}

}  // namespace

bool StoredFile::makeRoom(const fs::path& path) {
    auto why = whyUnreadable(path);
    if (!why && linksOutOfHome(path)) why = "a link out of the home folder, not followed";
    if (!why) return true;
    passOver(path, *why);
    struct stat link {};
    // passOver reports no result, so a second look tells whether the place is now free.
    return ::lstat(path.c_str(), &link) != 0;
}

bool StoredFile::makeOwnerOnly(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) return false;
    // The mode given to open applies only to a file it creates; an existing one needs fchmod,
    // which acts on the very file opened.
    const bool made = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    return made;
}

std::optional<std::string> StoredFile::read(const fs::path& path, std::size_t maxBytes) {
    if (auto why = whyUnreadable(path)) {
        passOver(path, *why);
        return std::nullopt;
    }
    std::string problem;
    if (auto bytes = readStoredFile(path, maxBytes, problem)) return bytes;
    if (problem.empty()) return std::nullopt;  // not there
    // ("is larger than N bytes": what is there was not written by the store.)
    passOver(path, problem.starts_with("is ") ? problem.substr(3) : problem);
    return std::nullopt;
}

bool StoredFile::write(const fs::path& path, const std::string& bytes, std::size_t maxBytes) {
    if (bytes.size() > maxBytes) {
        Log::line(path.string() + ": not written (" + std::to_string(bytes.size()) + " bytes, more than the " +
                  std::to_string(maxBytes) + " it is read within)");
        return false;
    }
    return writeFileAtomically(path, bytes);
}

bool StoredFile::writeDictionary(const fs::path& path, const Value& dictionary) {
    return write(path, PropertyList::toXML(dictionary), kMaxDictionaryBytes);
}

Value StoredFile::readDictionary(const fs::path& path) {
    const auto bytes = read(path, kMaxDictionaryBytes);
    // Callers get the same empty object for an absent file and for one passed over.
    if (!bytes) return Value::object();
    auto value = PropertyList::parse(*bytes);
    if (value && value->is_object()) return std::move(*value);
    passOver(path, value ? "it holds no dictionary" : "it is no readable property list");
    return Value::object();
}

}  // namespace platform
