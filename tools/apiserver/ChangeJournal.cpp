/*
 * Stores JSON records one to a line and plays them back to an owner at start-up. The constructor
 * checks what stands at the path, moves an unreadable file aside and opens the descriptor that
 * appends go through. The replay rebuilds the owner's state and notes the offsets of lines it had
 * to skip, which a later rewrite copies to a side file before replacing the journal. The byte
 * count ties the rest together: replay, append, cut and rewrite update it, and compaction is
 * decided from it. One mutex guards the public operations after construction, and it is not
 * recursive, so a callback run under it must not call back into the journal.
 */
#include "tools/apiserver/ChangeJournal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <iostream>
#include <optional>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/DamagedFile.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/JsonParse.h"

namespace apiserver {
namespace {

// A write may take fewer bytes than asked, so the loop goes on from where the last one stopped. A
// signal that interrupts it before any byte is written only causes another try. On false, part of
// the bytes may already be in the file, and the caller has to deal with them.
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

// Flushing a file does not by itself make its directory entry durable. After a rename, the folder
// has to be flushed too, or a power cut could bring the old entry back.
bool syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// Why the file in the journal's place can't be read as a journal; nothing when it can, or when
// there is none.
std::optional<std::string> whyUnreadable(const std::filesystem::path& file) {
    struct stat link {};
    // Nothing at the path is no fault, since opening the journal creates it. lstat looks at the
    // link itself, where stat would report on what the link leads to.
    if (::lstat(file.c_str(), &link) != 0) return errno == ENOENT ? std::nullopt : std::optional(std::string(std::strerror(errno)));
    // The journal is appended to, cut back and made owner-only: none of that may reach through a
    // link to a file elsewhere, so a link is no journal, whatever it leads to.
    if (S_ISLNK(link.st_mode)) {
        struct stat target {};
        if (::stat(file.c_str(), &target) != 0) return std::string(errno == ELOOP ? "a link in a loop" : "a link to a file that is not there");
        return std::string("a link in its place, not followed");
    }
    // O_NONBLOCK keeps the open from hanging on a named pipe that has no writer. The descriptor is
    // there just to prove that this user may read the file and to ask its type.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT && S_ISLNK(link.st_mode)) return "a link to a file that is not there";
        return std::string(std::strerror(errno));
    }
    struct stat info {};
    const bool plain = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    if (plain) return std::nullopt;
    return std::string(S_ISDIR(info.st_mode) ? "a folder in its place" : "not a plain file");
}

}  // namespace

// Preparation goes in a fixed order: the folder, leftover temporaries, the check for an unreadable
// file, then the open. A failure to create the folder is not reported here, as the open then fails
// and prints its own message.
ChangeJournal::ChangeJournal(std::filesystem::path file, bool ownerOnly, std::size_t compactionFloor)
    : file_(std::move(file)), ownerOnly_(ownerOnly), compactionFloor_(compactionFloor) {
    if (file_.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
    platform::removeStaleWriteTemporaries(file_);
    setAsideIfUnreadable();
    if (blocked_) return;
    // Setting a file aside already opens a fresh one, so this opens the journal only if that has
    // not happened. A failure here is not final, because append tries again while there is no
    // descriptor.
    if (fd_ < 0 && !reopen()) std::cerr << "apiserver: cannot open " << file_.string() << ": " << std::strerror(errno) << "\n";
}

ChangeJournal::~ChangeJournal() {
    if (fd_ >= 0) ::close(fd_);
}

// Drops the old descriptor first, so a failed open leaves fd_ at -1 and not at a closed number
// that the system may hand out again. Callers other than the constructor's path must hold the
// lock.
bool ChangeJournal::reopen() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (blocked_) return false;
    // O_APPEND puts each write at the current end, whatever the descriptor's position, so a cut
    // needs no seek after it. O_NOFOLLOW makes the open fail if a link has taken the file's place
    // since the check.
    fd_ = ::open(file_.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, ownerOnly_ ? 0600 : 0644);
    // The mode given to open counts only when the file is created. An existing file keeps its
    // rights until this narrows them.
    if (fd_ >= 0 && ownerOnly_) ::fchmod(fd_, 0600);
    return fd_ >= 0;
}

// Sets unread_ even when the file is moved away successfully. The fresh journal is then readable,
// but replay still answers read = false, which tells the owner that earlier records were not
// loaded.
void ChangeJournal::setAsideIfUnreadable() {
    const auto why = whyUnreadable(file_);
    if (!why) return;
    unread_ = true;
    std::cerr << "apiserver: " << file_.string() << " can't be read (" << *why << "): its records are passed over\n";
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!platform::DamagedFile::keepAside(file_, *why)) {
        // Left in place: nothing is written over it, and the next start says the same.
        blocked_ = true;
        std::cerr << "apiserver: " << file_.string() << " stays as it is: no change is kept in it until it is mended\n";
        return;
    }
    reopen();
}

// Runs `apply` with the lock held, so `apply` must not call append, bytes or another locking
// method of this journal, or the thread would wait for itself. It reads through a descriptor of
// its own and uses fd_ just for cutting the tail.
ChangeJournal::Replayed ChangeJournal::replay(const std::function<void(const nlohmann::json&)>& apply) {
    Replayed out;
    if (file_.empty()) return out;
    std::lock_guard lock(mutex_);
    if (unread_ || blocked_) {
        out.read = false;
        return out;
    }
    const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        // A missing file counts as read with no records, while any other failure to open it means
        // that records may exist and were not seen.
        out.read = errno == ENOENT;
        return out;
    }
    std::size_t line = 0;
    // Bytes read, the end of the last whole line (where the current line starts).
    std::size_t offset = 0, whole = 0;
    skippedLines_.clear();
    auto skip = [&](const std::string& why) {
        ++out.skipped;
        // Called after offset has moved past the line end but before whole follows, so the pair
        // covers the full line with its newline. For two lines of 10 bytes each, a bad second line
        // is noted as offset 10, length 10.
        skippedLines_.push_back({whole, offset - whole});
        std::cerr << "apiserver: " << file_.string() << " line " << line << ": skipped a record that " << why << "\n";
    };
    auto take = [&](std::string_view text) {
        auto record = platform::parseJson(text);
        if (record.is_discarded() || !record.is_object()) return skip("does not read");
        try {
            apply(record);
            // Counted after `apply` returns, so a record it throws on adds to skipped and not to
            // applied.
            ++out.applied;
        } catch (const std::exception& error) {
            skip(std::string("can't be applied (") + error.what() + ")");
        }
    };
    // Read in blocks: a line is gathered up to its bound; past it, the rest of the line is only
    // looked through for its end.
    std::string pending;
    bool overlong = false;
    std::vector<char> block(1 << 20);
    while (true) {
        const ssize_t n = ::read(fd, block.data(), block.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            std::cerr << "apiserver: " << file_.string() << ": reading stopped at byte " << offset << " ("
                      << std::strerror(errno) << "); the rest is passed over\n";
            out.read = false;
            blocked_ = true;  // what was not read is not written over
            break;
        }
        if (n == 0) break;
        std::string_view chunk(block.data(), static_cast<std::size_t>(n));
        while (!chunk.empty()) {
            const auto end = chunk.find('\n');
            const std::string_view part = chunk.substr(0, end);
            // The bound leaves out the newline: a line of exactly 33,554,432 bytes is taken and
            // one byte more is not. The sum is tested before appending, so pending does not grow
            // past the bound.
            if (!overlong && pending.size() + part.size() > kMaxRecordBytes) {
                overlong = true;
                // Swapping with an empty string gives back the buffer, where clear() would
                // normally keep up to 32 MiB allocated.
                std::string().swap(pending);
            }
            if (!overlong) pending.append(part);
            // No line end in what is left of the block, so the text waits in pending for the next
            // read. Here offset moves on but whole stays at the start of the line.
            if (end == std::string_view::npos) {
                offset += chunk.size();
                break;
            }
            offset += end + 1;
            chunk.remove_prefix(end + 1);
            ++line;
            if (overlong) skip("is longer than " + std::to_string(kMaxRecordBytes) + " bytes");
            else take(pending);
            pending.clear();
            overlong = false;
            whole = offset;
        }
    }
    ::close(fd);
    // With whole at 20 and offset at 25, the last 5 bytes have no line end and are cut. After a
    // read error nothing is cut, since the bytes past whole may be the start of a sound line. The
    // reading descriptor can't truncate, so fd_ does it.
    if (whole < offset && out.read) {
        std::cerr << "apiserver: " << file_.filename().string() << ": dropped " << offset - whole
                  << " bytes of an unfinished change\n";
        if (fd_ < 0 || ::ftruncate(fd_, static_cast<off_t>(whole)) != 0 || ::fsync(fd_) != 0)
            std::cerr << "apiserver: cannot cut " << file_.string() << ": " << std::strerror(errno) << "\n";
    }
    bytes_ = whole;
    return out;
}

bool ChangeJournal::append(const nlohmann::json& record) {
    if (file_.empty()) return true;
    // The compact dump escapes line breaks inside strings, which keeps a record on one line.
    // Invalid UTF-8 is replaced with U+FFFD, where the default handler would throw.
    const std::string line = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::lock_guard lock(mutex_);
    if (fd_ < 0 && !reopen()) return false;
    // The length before the write is the point to cut back to if the write or the flush fails.
    // bytes_ grows only after both succeed.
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

bool ChangeJournal::takeBack(std::size_t length) {
    if (file_.empty()) return true;
    std::lock_guard lock(mutex_);
    // A length beyond the current one is refused because ftruncate would lengthen the file with
    // zero bytes.
    if (fd_ < 0 || length > bytes_) return false;
    if (::ftruncate(fd_, static_cast<off_t>(length)) != 0 || ::fdatasync(fd_) != 0) {
        std::cerr << "apiserver: cannot take back a change in " << file_.string() << ": " << std::strerror(errno) << "\n";
        return false;
    }
    bytes_ = length;
    return true;
}

bool ChangeJournal::keepSkippedLines() {
    if (skippedLines_.empty()) return true;
    const std::filesystem::path side = file_.string() + kSkippedSuffix;
    const int in = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    const int out = ::open(side.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    bool kept = in >= 0 && out >= 0;
    std::vector<char> block(1 << 20);
    for (const auto& [start, length] : skippedLines_) {
        // Copies by offset in blocks of up to 1 MiB, so a noted line of 2.5 MiB takes at least
        // three reads. Reading zero bytes counts as failure too, as the line should still be
        // there, and it also ends the loop.
        for (std::size_t done = 0; kept && done < length;) {
            const ssize_t n = ::pread(in, block.data(), std::min(block.size(), length - done), static_cast<off_t>(start + done));
            kept = n > 0 && writeAll(out, std::string(block.data(), static_cast<std::size_t>(n)));
            done += kept ? static_cast<std::size_t>(n) : 0;
        }
    }
    kept = kept && ::fdatasync(out) == 0;
    if (in >= 0) ::close(in);
    if (out >= 0) ::close(out);
    if (!kept) {
        std::cerr << "apiserver: cannot keep the lines " << file_.string() << " passed over in " << side.string() << "\n";
        return false;
    }
    std::cerr << "apiserver: " << file_.string() << ": the " << skippedLines_.size() << " lines passed over are kept in "
              << side.string() << "\n";
    // The offsets describe the file about to be replaced and would point at unrelated bytes in the
    // new one. On failure they are kept, so a later rewrite tries the copy again.
    skippedLines_.clear();
    return true;
}

bool ChangeJournal::rewrite(const std::vector<nlohmann::json>& records) {
    if (file_.empty()) return true;
    std::string bytes;
    for (const auto& record : records)
        bytes += record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::lock_guard lock(mutex_);
    // The order matters: the skipped lines are copied out while the old file is still in place,
    // and a failed copy stops the replacement.
    if (blocked_ || !keepSkippedLines() || !platform::writeFileAtomically(file_, bytes, ownerOnly_)) return false;
    bytes_ = bytesAfterRewrite_ = bytes.size();
    // The changes appended from now on go to the new file, whose name must be on disk first.
    const bool named = syncFolder(file_.parent_path());
    // After the rename, fd_ still refers to the replaced file, and appends through it would be
    // lost with it. The folder is flushed beforehand into a variable so that the reopening happens
    // even if that flush failed.
    return reopen() && named;
}

void ChangeJournal::compactIfGrown(const std::function<std::vector<nlohmann::json>()>& keptNow) {
    {
        std::lock_guard lock(mutex_);
        // With 3 MiB left by the last rewrite and a floor of 4 MiB, compaction waits until the
        // file passes 6 MiB. Before the first rewrite bytesAfterRewrite_ is 0, so the floor alone
        // decides.
        if (file_.empty() || bytes_ <= compactionFloor_ || bytes_ <= 2 * bytesAfterRewrite_) return;
    }
    // The lock is released by now because rewrite takes it again, and `keptNow` runs without it.
    if (!rewrite(keptNow()))
        std::cerr << "apiserver: cannot compact " << file_.string() << ": " << std::strerror(errno) << "\n";
}

std::size_t ChangeJournal::bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

}  // namespace apiserver
