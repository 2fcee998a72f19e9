/*
 * Chooses the home folder and makes it ready for one run. Program::run calls choose, then
 * topEntryFor to learn which entry to keep, then prepare, whose lock it holds until it ends.
 * prepare checks the entries, creates the folder, takes the lock and only then deletes, so a
 * refusal before that point removes nothing.
 */
#include "app/HomeSetup.h"

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

#ifndef COMIC_DEFAULT_HOME
#error "the build names the default home folder (COMIC_DEFAULT_HOME)"
#endif

fs::path HomeSetup::defaultHome() { return fs::path(COMIC_DEFAULT_HOME); }

fs::path HomeSetup::choose(const std::string& requested, const fs::path& fallback) {
    if (requested.empty()) return fallback;
    std::error_code ec;
    fs::path absolute = fs::absolute(requested, ec);
    // Normalised as text alone, so the folder need not exist yet: "a/../b" asked for in /work
    // gives /work/b.
    return ec ? fs::path(requested) : absolute.lexically_normal();
}

const std::vector<std::string>& HomeSetup::ownEntries() {
    // The standard folders, the resource overlay, the app group's shared settings, the photo album,
    // the embedded server's data, the walk's screenshots and the lock.
    static const std::vector<std::string> entries = {"Documents",   "Library",        "Resources",
                                                     "Shared",      "PhotoAlbum",     "EmbeddedServer",
                                                     "screenshots", "tmp",            HomeLock::kFileName};
    return entries;
}

std::string HomeSetup::topEntryFor(const fs::path& home, const fs::path& folder) {
    std::error_code ec;
    const fs::path inside = fs::absolute(folder, ec).lexically_normal().lexically_relative(home.lexically_normal());
    // For the home /h, the folder /h/pics/today becomes "pics/today" and gives "pics", while
    // /other becomes "../other" and gives nothing.
    if (ec || inside.empty() || inside == "." || *inside.begin() == "..") return {};
    return inside.begin()->string();
}

std::unique_ptr<HomeLock> HomeSetup::prepare(const fs::path& home, bool fresh, std::string& error,
                                             const std::vector<std::string>& kept) {
    std::error_code ec;
    if (fs::exists(home, ec) && !fs::is_directory(home, ec)) {
        error = home.string() + " is not a folder";
        return nullptr;
    }
    // What --fresh would remove, checked before anything in the folder changes.
    std::vector<fs::path> own;
    if (fresh && fs::exists(home, ec)) {
        for (fs::directory_iterator it(home, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (std::find(kept.begin(), kept.end(), name) != kept.end()) continue;
            const auto& known = ownEntries();
            if (std::find(known.begin(), known.end(), name) == known.end()) {
                error = "--fresh empties only a home folder of this program, and " + home.string() + " also holds " +
                        name + ": not emptied";
                return nullptr;
            }
            // The lock file is no reason to refuse, but it is never listed for removal, because
            // the lock taken below uses it.
            if (name != HomeLock::kFileName) own.push_back(it->path());
        }
        // A failed open or step ends the loop early with entries unchecked, so nothing may be
        // deleted on the strength of it.
        if (ec) {
            error = "cannot read " + home.string() + ": " + ec.message();
            return nullptr;
        }
    }
    fs::create_directories(home, ec);
    if (ec || !fs::is_directory(home, ec)) {
        error = "cannot make the home folder " + home.string() + (ec ? ": " + ec.message() : "");
        return nullptr;
    }
    // Emptied only once it is this program's alone.
    auto lock = HomeLock::acquire(home, error);
    if (!lock) return nullptr;
    // Only the paths collected by the check are removed, so a top-level entry that appeared since
    // then stays. When a removal fails, the entries before it are already gone, and returning null
    // lets go of the lock.
    for (const auto& entry : own) {
        fs::remove_all(entry, ec);
        if (ec) {
            error = "cannot empty " + home.string() + ": " + entry.filename().string() + ": " + ec.message();
            return nullptr;
        }
    }
    return lock;
}
