#pragma once
// A small file system for the tests that run the program itself on a disk that runs out of room,
// and what they read of the home folder it holds.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/HomeFolder.h"
#include "tests/app/LaunchScripts.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestEnvironment.h"

namespace apptest {

namespace fs = std::filesystem;

// A tmpfs of a few megabytes, mounted for one row and unmounted after it.
class SmallDisk {
public:
    // With `inodes`, the file system holds at most that many files and folders.
    explicit SmallDisk(const fs::path& at, const std::string& size, int inodes = 0) : path_(at) {
        fs::create_directories(at);
        const std::string options =
            "size=" + size + ",mode=0700" + (inodes > 0 ? ",nr_inodes=" + std::to_string(inodes) : std::string());
        if (::mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            why_ = std::string("mounting a small file system is not allowed here: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    const fs::path& path() const { return path_; }

    std::uint64_t freeBytes() const {
        struct statvfs info {};
        if (::statvfs(path_.c_str(), &info) != 0) return 0;
        return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
    }

    // A filler file takes all but `leave` bytes of the free room.
    void leaveFree(std::uint64_t leave) {
        const std::uint64_t now = freeBytes();
        const fs::path filler = path_ / "filler";
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        if (now > leave) {
            const std::string block(4096, '\0');
            std::uint64_t left = now - leave;
            while (left > 0) {
                const auto n = ::write(fd, block.data(), std::min<std::uint64_t>(left, block.size()));
                if (n <= 0) break;
                left -= static_cast<std::uint64_t>(n);
            }
        }
        ::close(fd);
    }
    std::uint64_t freeInodes() const {
        struct statvfs info {};
        if (::statvfs(path_.c_str(), &info) != 0) return 0;
        return static_cast<std::uint64_t>(info.f_favail);
    }

    // Empty files take every inode left: no file or folder can be made, though there is room.
    void leaveNoInode() {
        const fs::path fillers = path_ / "inodes";
        std::error_code ec;
        fs::create_directory(fillers, ec);
        for (int n = 0;; ++n) {
            const int fd = ::open((fillers / std::to_string(n)).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0) {
                ASSERT_EQ(errno, ENOSPC) << std::strerror(errno);
                break;
            }
            ::close(fd);
        }
    }

    // The fillers removed: the room and the inodes are back.
    void makeRoom() {
        fs::remove(path_ / "filler");
        fs::remove_all(path_ / "inodes");
    }

private:
    fs::path path_;
    bool mounted_ = false;
    std::string why_;
};

// A home that a first launch left (the guide done, the embedded server's keys made), made once in
// an ordinary folder and copied onto each row's small disk.
inline const fs::path& firstLaunchHome() {
    static testsupport::TempDir folder;
    static const fs::path home = [] {
        const fs::path h = folder.path() / "home";
        const fs::path script = folder.path() / "first.txt";
        std::ofstream(script) << apptest::kFirstLaunch << "quit\n";
        const testsupport::ProgramRun run = testsupport::ProgramRun::complete({COMIC_READER_PROGRAM, "--home", h.string(), "--script", script.string()});
        EXPECT_TRUE(run.exitedWith(0)) << run.seen;
        return h;
    }();
    return home;
}

// A home that a first launch and then `before` left (script lines run after a later launch reached
// the book city, with room and network; its leading set-up lines in place before the launch), made in an ordinary folder the first time a test of this
// process asks for it, for the tests to copy onto their small disks: the rows that start from the
// same lines share one run of them. Each shard of a sharded test program is a process of its own
// and makes the homes its own rows ask for. `made` tells whether the run ended well; `seen` is
// what it said.
struct PreparedHome {
    fs::path home;
    bool made = false;
    std::string seen;
};
inline const PreparedHome& homeAfter(const std::string& before) {
    static testsupport::TempDir folder;
    static std::map<std::string, PreparedHome> homes;
    if (const auto found = homes.find(before); found != homes.end()) return found->second;
    const fs::path place = folder.path() / std::to_string(homes.size());
    PreparedHome& prepared = homes[before];
    prepared.home = place / "home";
    fs::create_directories(place);
    fs::copy(firstLaunchHome(), prepared.home, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    if (before.empty()) {
        prepared.made = true;
        return prepared;
    }
    const fs::path script = place / "before.txt";
    std::ofstream(script) << apptest::launchThen(apptest::kLaterLaunch, before) << "quit\n";
    const testsupport::ProgramRun run = testsupport::ProgramRun::complete(
        {COMIC_READER_PROGRAM, "--home", prepared.home.string(), "--script", script.string()});
    prepared.made = run.exitedWith(0);
    prepared.seen = run.seen;
    return prepared;
}

// The files of a home that an interrupted atomic write left beside their targets.
inline std::vector<std::string> writeTemporaries(const fs::path& home) {
    std::vector<std::string> left;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(home, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file() && platform::writeTemporaryOf(it->path().filename().string()))
            left.push_back(it->path().string());
    }
    return left;
}

inline std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace apptest
