/*
 * Turns a resource name and type into a path, and reads Info.plist through that same search. Both
 * path methods share findResource, which tries the overlay and then resourcesDir; that folder is
 * settled anew at each lookup from the override, the environment and the built-in path, in that
 * order. No path found is kept, so an added file is found at the next call.
 */
#include "platform/foundation/Bundle.h"

#include <cstdlib>
#include <mutex>
#include <sys/stat.h>

#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"

#ifndef COMIC_RESOURCES_DIR
#define COMIC_RESOURCES_DIR "resources"
#endif

namespace platform {
namespace fs = std::filesystem;
namespace {
std::mutex bundleMutex;
fs::path overrideDir;
}  // namespace

fs::path Bundle::resourcesDir() {
    {
        std::lock_guard lock(bundleMutex);
        // An empty override means none is set, so setResourcesDir with an empty path brings the
        // environment's or the built-in folder back.
        if (!overrideDir.empty()) return overrideDir;
    }
    if (const char* env = std::getenv("COMIC_RESOURCES_DIR"); env && *env) return env;
    return COMIC_RESOURCES_DIR;
}

void Bundle::setResourcesDir(const fs::path& dir) {
    std::lock_guard lock(bundleMutex);
    overrideDir = dir;
}

namespace {

// The first "name.type" of that kind in the overlay, then among the shipped resources. Names never
// leave the resource folders: no "/" and no "..".
std::optional<fs::path> findResource(const std::string& name, const std::string& type, bool folder) {
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) return std::nullopt;
    std::string file = type.empty() ? name : name + "." + type;
    // Looked up on every configuration read: the candidates are plain texts until one is found.
    for (const auto& dir : {HomeFolder::resourceOverlay(), Bundle::resourcesDir()}) {
        std::string candidate = dir.native();
        if (!candidate.empty() && candidate.back() != '/') candidate += '/';
        candidate += file;
        struct stat info {};
        // The kind is part of the match: a folder named Info.plist in the overlay does not hide
        // the shipped file.
        if (::stat(candidate.c_str(), &info) == 0 && (folder ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode)))
            return fs::path(std::move(candidate));
    }
    return std::nullopt;
}

}  // namespace

std::optional<fs::path> Bundle::pathForResource(const std::string& name, const std::string& type) {
    return findResource(name, type, false);
}

std::optional<fs::path> Bundle::pathForFolderResource(const std::string& name, const std::string& type) {
    return findResource(name, type, true);
}

Value Bundle::infoDictionary() {
    auto path = pathForResource("Info", "plist");
    if (!path) return Value::object();
    auto value = PropertyList::readFile(*path);
    // A list whose top level is not a dictionary counts as empty, so the lookup by key below has
    // an object to search.
    if (!value || !value->is_object()) return Value::object();
    return *value;
}

Value Bundle::objectForInfoDictionaryKey(const std::string& key) {
    Value info = infoDictionary();
    auto it = info.find(key);
    return it == info.end() ? Value() : *it;
}

}  // namespace platform
