#pragma once
// The program's home folder: the one given with --home, or a stable folder in the build tree that
// later runs find again (the database, settings and downloads of earlier runs stay). --fresh starts
// from an empty one. A running program holds its home folder's lock (HomeLock).
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/HomeLock.h"

class HomeSetup {
public:
    HomeSetup() = delete;

    // build/home in the source tree.
    static std::filesystem::path defaultHome();
    // `requested` as an absolute path, or `fallback` when it is empty.
    static std::filesystem::path choose(const std::string& requested, const std::filesystem::path& fallback);
    // Creates the folder and takes its lock; with `fresh`, then empties it (all but the lock). Only
    // what this program makes in a home folder is removed: a folder holding anything else is left
    // alone and the answer is none, with `error` naming the folder and the entry. None with `error`
    // also when it can't be made or another program holds it (nothing is emptied then). An entry
    // named in `kept` (the screenshot folder a person named inside the home) is neither emptied
    // nor a reason to refuse.
    static std::unique_ptr<HomeLock> prepare(const std::filesystem::path& home, bool fresh, std::string& error,
                                             const std::vector<std::string>& kept = {});
    // The entry at the top of `home` that holds `folder` when it lies inside `home` (not the home
    // itself), else empty.
    static std::string topEntryFor(const std::filesystem::path& home, const std::filesystem::path& folder);
    // The entries this program makes at the top of a home folder.
    static const std::vector<std::string>& ownEntries();
};
