#pragma once
// The claim of one running program on a folder: an exclusive flock on the folder itself, held for
// as long as the program runs (the kernel lets go of it when the process ends, however it ends),
// and a lock file at the top of the folder, flocked too, with the holder's process id written in
// it. A second program on the same folder is refused with that id; a lock left by a killed program
// is taken over. The folder's flock is the claim and needs no room and no new file: on a full disk
// the lock file is left empty, and where no inode is left for it, it is not made at all; a second
// program is refused all the same. The lock file's own flock refuses a program that takes only
// that (an earlier version of this one), and such a program is refused by it.
#include <filesystem>
#include <memory>
#include <string>

namespace platform {

class FolderLock {
public:
    // What a kind of lock is called.
    struct Kind {
        std::string fileName;  // the lock file at the top of the folder
        std::string holder;    // the program named in it: "<holder> pid <id>"
        std::string folder;    // the folder as messages name it ("the home folder")
        std::string elsewhere; // how to choose another ("choose another folder with --home")
    };

    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();  // lets go of the locks (the file stays, holding no one)

    // Takes the lock of the existing folder. Nothing, with `error` saying why, when another program
    // holds it (naming its process id), when the lock file is not one such a program writes (then
    // nothing in the folder is changed), or when the folder or the file can't be opened or locked.
    static std::unique_ptr<FolderLock> acquire(const std::filesystem::path& folder, const Kind& kind, std::string& error);

    const std::filesystem::path& path() const { return path_; }
    // Why the holder's process id could not be written into the lock file, or the file could not
    // be made (such as "No space left on device"), or empty when it was written.
    const std::string& idNotWritten() const { return idNotWritten_; }

private:
    FolderLock(std::filesystem::path path, int folderFd) : path_(std::move(path)), folderFd_(folderFd) {}
    std::filesystem::path path_;
    int folderFd_ = -1;  // the folder, flocked
    int fd_ = -1;        // the lock file, flocked; -1 when it could not be made
    std::string idNotWritten_;
};

}  // namespace platform
