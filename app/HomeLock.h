#pragma once
// The claim of one running program on its home folder: a lock file at the top of the folder, held
// with an exclusive flock for as long as the program runs (the kernel lets go of it when the
// process ends, however it ends), with the holder's process id written in it. A second program on
// the same folder is refused with that id; a lock left by a killed program is taken over.
#include <filesystem>
#include <memory>
#include <string>

class HomeLock {
public:
    // The lock file's name at the top of a home folder.
    static constexpr const char* kFileName = "comicreader.lock";

    HomeLock(const HomeLock&) = delete;
    HomeLock& operator=(const HomeLock&) = delete;
    ~HomeLock();  // lets go of the lock (the file stays, holding no one)

    // Takes the lock of the existing folder `home`. Nothing, with `error` saying why, when another
    // program holds it (naming its process id), when the lock file is not one this program writes
    // (then nothing in the folder is changed), or when it can't be made.
    static std::unique_ptr<HomeLock> acquire(const std::filesystem::path& home, std::string& error);

    const std::filesystem::path& path() const { return path_; }

private:
    HomeLock(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}
    std::filesystem::path path_;
    int fd_ = -1;
};
