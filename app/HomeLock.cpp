/*
 * Wraps the platform's folder lock with this program's file name and refusal wording; a failed
 * claim gives null.
 */
#include "app/HomeLock.h"

std::unique_ptr<HomeLock> HomeLock::acquire(const std::filesystem::path& home, std::string& error) {
    auto lock = platform::FolderLock::acquire(
        home, {kFileName, "comicreader", "the home folder", "choose another folder with --home"}, error);
    if (!lock) return nullptr;
    return std::unique_ptr<HomeLock>(new HomeLock(std::move(lock)));
}
