#pragma once
// The home folder a benchmark program runs in: a fresh folder under the system's temporary folder,
// made the application's home (with the log quiet) while the object lives and removed with it.
// Declared first in `main`, it outlives everything that writes there.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/Log.h"

class BenchmarkHome {
public:
    BenchmarkHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "comicbench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return;
        path_ = pattern;
        platform::HomeFolder::setRoot(path_);
        platform::Log::setQuiet(true);
    }
    ~BenchmarkHome() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    BenchmarkHome(const BenchmarkHome&) = delete;
    BenchmarkHome& operator=(const BenchmarkHome&) = delete;

    // False when the folder could not be made: the program then stops.
    explicit operator bool() const { return !path_.empty(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};
