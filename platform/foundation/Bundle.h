#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace platform {

// The application's resources, looked up by name and type: first in the home folder's overlay
// (files that belong to one installation), then in the shipped resources folder.
class Bundle {
public:
    // The shipped resources folder: the COMIC_RESOURCES_DIR environment variable when set, else the
    // folder the build names.
    static std::filesystem::path resourcesDir();
    static void setResourcesDir(const std::filesystem::path& dir);

    // Path of "name.type" (type may be empty), or nothing.
    static std::optional<std::filesystem::path> pathForResource(const std::string& name, const std::string& type);
    // Path of the resource folder "name.type" (a ".bundle" of pictures), found as files are; or nothing.
    static std::optional<std::filesystem::path> pathForFolderResource(const std::string& name, const std::string& type);
    // The information list ("Info.plist"), read at each call; an empty dictionary when missing.
    static Value infoDictionary();
    // One entry of the information list, or null.
    static Value objectForInfoDictionaryKey(const std::string& key);
};

}  // namespace platform
