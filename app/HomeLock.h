#pragma once
// The claim of one running program on its home folder (a FolderLock): the folder itself locked, and
// "comicreader.lock" at the top of the folder, locked too and holding "comicreader pid <id>", for
// as long as the program runs. A second program on the same folder is refused with that id; a lock
// left by a killed program is taken over.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/foundation/FolderLock.h"

class HomeLock {
public:
    // The lock file's name at the top of a home folder.
    static constexpr const char* kFileName = "comicreader.lock";

    // Takes the lock of the existing folder `home`. Nothing, with `error` saying why, when another
    // program holds it (naming its process id), when the lock file is not one this program writes
    // (then nothing in the folder is changed), or when it can't be made.
    static std::unique_ptr<HomeLock> acquire(const std::filesystem::path& home, std::string& error);

    const std::filesystem::path& path() const { return lock_->path(); }
    // Why the process id could not be written into the lock file (or the file made), or empty.
    const std::string& idNotWritten() const { return lock_->idNotWritten(); }

private:
    explicit HomeLock(std::unique_ptr<platform::FolderLock> lock) : lock_(std::move(lock)) {}
    std::unique_ptr<platform::FolderLock> lock_;  // let go of with this object
};
