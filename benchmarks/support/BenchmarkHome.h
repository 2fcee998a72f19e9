#pragma once
// The home folder a benchmark program runs in: a fresh folder under the system's temporary folder,
// made the application's home (with the log quiet) while the object lives and removed with it.
// Declared first in `main`, it outlives everything that writes there.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/Log.h"

// A set-up step whose write the measurement relies on: the program stops, naming it, when the
// write was not kept, rather than measure something else.
inline void requireStored(bool stored, const char* what) {
    if (stored) return;
    std::fprintf(stderr, "benchmark set-up: %s was not stored\n", what);
    std::exit(1);
}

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
