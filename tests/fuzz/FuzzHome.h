#pragma once
// A home folder of the fuzz target's own, made once and emptied for each input, so that a store
// reads the input as its file at its first use after `reopen`.
#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/foundation/HomeFolder.h"

namespace fuzzsupport {

class FuzzHome {
public:
    FuzzHome() {
        std::error_code ec;
        std::filesystem::remove_all(root(), ec);
        platform::HomeFolder::setRoot(root());
    }
    // A new generation of the same folder: the stores read their files again.
    void reopen() { platform::HomeFolder::setRoot(root()); }

private:
    static std::filesystem::path root() {
        static const std::filesystem::path made =
            std::filesystem::temp_directory_path() / ("comic-fuzz-home-" + std::to_string(::getpid()));
        return made;
    }
};

}  // namespace fuzzsupport
