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
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::string("can't be opened: ") + std::strerror(errno);
    ::close(fd);
    return std::nullopt;
}

void StoredFile::passOver(const fs::path& path, const std::string& why) { DamagedFile::keepAside(path, why); }

void StoredFile::skipPart(const fs::path& path, const std::string& where, const std::string& why) {
    Log::line(path.string() + " " + where + ": skipped (" + why + ")");
}

bool StoredFile::makeRoom(const fs::path& path) {
    const auto why = whyUnreadable(path);
    if (!why) return true;
    passOver(path, *why);
    struct stat link {};
    return ::lstat(path.c_str(), &link) != 0;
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
    if (!bytes) return Value::object();
    auto value = PropertyList::parse(*bytes);
    if (value && value->is_object()) return std::move(*value);
    passOver(path, value ? "it holds no dictionary" : "it is no readable property list");
    return Value::object();
}

}  // namespace platform
