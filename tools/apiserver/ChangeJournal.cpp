#include "tools/apiserver/ChangeJournal.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <iostream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/JsonParse.h"

namespace apiserver {
namespace {

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

}  // namespace

ChangeJournal::ChangeJournal(std::filesystem::path file, bool ownerOnly, std::size_t compactionFloor)
    : file_(std::move(file)), ownerOnly_(ownerOnly), compactionFloor_(compactionFloor) {
    if (file_.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
    platform::removeStaleWriteTemporaries(file_);
    if (!reopen()) std::cerr << "apiserver: cannot open " << file_.string() << ": " << std::strerror(errno) << "\n";
}

ChangeJournal::~ChangeJournal() {
    if (fd_ >= 0) ::close(fd_);
}

bool ChangeJournal::reopen() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = ::open(file_.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, ownerOnly_ ? 0600 : 0644);
    if (fd_ >= 0 && ownerOnly_) ::fchmod(fd_, 0600);
    return fd_ >= 0;
}

std::size_t ChangeJournal::replay(const std::function<void(const nlohmann::json&)>& apply) {
    if (file_.empty()) return 0;
    std::lock_guard lock(mutex_);
    std::string bytes;
    if (!platform::readFile(file_, bytes)) return 0;
    std::size_t whole = 0;
    std::size_t line = 0;
    std::size_t skipped = 0;
    auto skip = [&](const std::string& why) {
        ++skipped;
        std::cerr << "apiserver: " << file_.string() << " line " << line << ": skipped a record that " << why << "\n";
    };
    while (whole < bytes.size()) {
        const auto end = bytes.find('\n', whole);
        if (end == std::string::npos) break;  // the unfinished last line
        ++line;
        auto record = platform::parseJson(std::string_view(bytes).substr(whole, end - whole));
        whole = end + 1;
        if (record.is_discarded() || !record.is_object()) {
            skip("does not read");
            continue;
        }
        try {
            apply(record);
        } catch (const std::exception& error) {
            skip(std::string("can't be applied (") + error.what() + ")");
        }
    }
    if (whole < bytes.size()) {
        std::cerr << "apiserver: " << file_.filename().string() << ": dropped " << bytes.size() - whole
                  << " bytes of an unfinished change\n";
        if (fd_ < 0 || ::ftruncate(fd_, static_cast<off_t>(whole)) != 0 || ::fsync(fd_) != 0)
            std::cerr << "apiserver: cannot cut " << file_.string() << ": " << std::strerror(errno) << "\n";
    }
    bytes_ = whole;
    return skipped;
}

bool ChangeJournal::append(const nlohmann::json& record) {
    if (file_.empty()) return true;
    const std::string line = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::lock_guard lock(mutex_);
    if (fd_ < 0 && !reopen()) return false;
    const off_t before = ::lseek(fd_, 0, SEEK_END);
    if (!writeAll(fd_, line) || ::fdatasync(fd_) != 0) {
        // Whatever part of the line went out is taken back, so that the next record starts a line.
        if (before >= 0 && ::ftruncate(fd_, before) != 0) {
            std::cerr << "apiserver: cannot take back a change in " << file_.string() << "\n";
        }
        return false;
    }
    bytes_ += line.size();
    return true;
}

bool ChangeJournal::rewrite(const std::vector<nlohmann::json>& records) {
    if (file_.empty()) return true;
    std::string bytes;
    for (const auto& record : records)
        bytes += record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::lock_guard lock(mutex_);
    if (!platform::writeFileAtomically(file_, bytes, ownerOnly_)) return false;
    bytes_ = bytesAfterRewrite_ = bytes.size();
    // The changes appended from now on go to the new file, whose name must be on disk first.
    const bool named = syncFolder(file_.parent_path());
    return reopen() && named;
}

void ChangeJournal::compactIfGrown(const std::function<std::vector<nlohmann::json>()>& keptNow) {
    {
        std::lock_guard lock(mutex_);
        if (file_.empty() || bytes_ <= compactionFloor_ || bytes_ <= 2 * bytesAfterRewrite_) return;
    }
    if (!rewrite(keptNow()))
        std::cerr << "apiserver: cannot compact " << file_.string() << ": " << std::strerror(errno) << "\n";
}

std::size_t ChangeJournal::bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

}  // namespace apiserver
