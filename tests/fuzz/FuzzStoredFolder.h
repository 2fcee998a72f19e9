#pragma once
// A folder for a fuzz target of a store's start-up reading: made once per process, emptied for each
// input, so that what one start left (files kept aside, lines kept beside) does not reach the next.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace fuzzsupport {

inline const std::filesystem::path& storedFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-store-XXXXXX").string();
        return std::filesystem::path(::mkdtemp(pattern.data()));
    }();
    return folder;
}

// The folder emptied, with `bytes` as its file `name`; the file's path.
inline std::filesystem::path storedFile(const std::string& name, std::string_view bytes) {
    const auto& folder = storedFolder();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) std::filesystem::remove_all(entry.path(), ec);
    const auto file = folder / name;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
}

}  // namespace fuzzsupport
