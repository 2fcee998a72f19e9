#pragma once
// What an atomic write of a file leaves when its process dies before the rename: the temporary
// file "<name>.tmp<pid>-<n>" of a process that is not this one.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace testsupport {

// Leaves such a temporary file beside `file` (its folder is made when missing); returns its path.
inline std::filesystem::path leaveUnfinishedWrite(const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    std::filesystem::path left = file;
    left += ".tmp" + std::to_string(::getpid() + 1) + "-7";
    std::ofstream(left, std::ios::binary) << "half a wri";
    return left;
}

}  // namespace testsupport
