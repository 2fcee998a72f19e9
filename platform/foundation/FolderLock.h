#pragma once
// The claim of one running program on a folder: a lock file at the top of the folder, held with an
// exclusive flock for as long as the program runs (the kernel lets go of it when the process ends,
// however it ends), with the holder's process id written in it. A second program on the same
// folder is refused with that id; a lock left by a killed program is taken over. The flock is the
// claim and the id only says who holds it: on a full disk (an empty file needs no room) the lock
// is held with the file left empty, and a second program is refused all the same.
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
    ~FolderLock();  // lets go of the lock (the file stays, holding no one)

    // Takes the lock of the existing folder. Nothing, with `error` saying why, when another program
    // holds it (naming its process id), when the lock file is not one such a program writes (then
    // nothing in the folder is changed), or when it can't be made.
    static std::unique_ptr<FolderLock> acquire(const std::filesystem::path& folder, const Kind& kind, std::string& error);

    const std::filesystem::path& path() const { return path_; }
    // Why the holder's process id could not be written into the held lock file (such as "No space
    // left on device"), or empty when it was.
    const std::string& idNotWritten() const { return idNotWritten_; }

private:
    FolderLock(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}
    std::filesystem::path path_;
    int fd_ = -1;
    std::string idNotWritten_;
};

}  // namespace platform
