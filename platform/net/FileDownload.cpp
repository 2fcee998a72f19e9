#include "platform/net/FileDownload.h"

#include <atomic>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/foundation/DamagedFile.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/Log.h"
#include "platform/net/PartRecord.h"

namespace fs = std::filesystem;

namespace platform::net {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// A "Content-Range: bytes S-E/T" value; nothing for any other form (an unknown total included).
struct ContentRange {
    std::int64_t start = -1, end = -1, total = -1;
};
std::optional<ContentRange> parseContentRange(std::string_view value) {
    constexpr std::string_view unit = "bytes ";
    if (!value.starts_with(unit)) return std::nullopt;
    value.remove_prefix(unit.size());
    ContentRange range;
    const char* at = value.data();
    const char* const last = value.data() + value.size();
    auto number = [&](std::int64_t& out, char after) {
        auto [next, ec] = std::from_chars(at, last, out);
        if (ec != std::errc() || out < 0) return false;
        at = next;
        if (after == 0) return at == last;
        if (at == last || *at != after) return false;
        ++at;
        return true;
    };
    if (!number(range.start, '-') || !number(range.end, '/') || !number(range.total, 0)) return std::nullopt;
    return range;
}

// A "Content-Length" value, or -1.
std::int64_t contentLength(const HttpResponse& head) {
    const std::string value = head.header("Content-Length");
    std::int64_t length = -1;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
    return ec == std::errc() && end == value.data() + value.size() && length >= 0 ? length : -1;
}

bool isSuccess(long status) { return status >= 200 && status < 300; }

// The record of the part file's version, when it reads as written and names a version a resume can
// ask for. A record that does not is said, naming the file and the line: the download then starts
// over, which removes the part and its record (they hold only this download's earlier bytes, which
// can't be resumed without a version to name); a folder in the record's place stays.
std::optional<PartRecord> readPartRecord(const fs::path& part) {
    const fs::path path = PartRecord::pathFor(part);
    std::string problem;
    int line = 0;
    std::optional<PartRecord> record;
    if (auto bytes = readStoredFile(path, PartRecord::kMaxBytes, problem)) record = PartRecord::parse(*bytes, problem, line);
    if (!record && !problem.empty()) {
        Log::line("FileDownload: " + path.string() + (line > 0 ? " line " + std::to_string(line) : std::string()) + " " +
                  problem + "; the download starts over");
    }
    return record;
}

bool recordIsFolder(const fs::path& part) {
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(PartRecord::pathFor(part), ec));
}

// Removes the part file's record. A folder in its place is never written here and stays (no resume
// reads it). False, said, when a record file stays: a resume would read it.
[[nodiscard]] bool removeRecord(const fs::path& part) {
    if (recordIsFolder(part)) return true;
    std::error_code ec;
    const fs::path record = PartRecord::pathFor(part);
    if (fs::remove(record, ec) || !ec) return true;
    Log::line("FileDownload: " + record.string() + " can't be removed: " + ec.message());
    return false;
}

// Removes the part file and its record; false, said, when either stays.
[[nodiscard]] bool removePart(const fs::path& part) {
    std::error_code ec;
    const bool partGone = fs::remove(part, ec) || !ec;
    if (!partGone) Log::line("FileDownload: " + part.string() + " can't be removed: " + ec.message());
    return removeRecord(part) && partGone;
}

// Shared by the transfer thread, which writes the pieces in order, and the main loop, which reads
// it once the transfer ended (after the last piece).
struct PartFile {
    fs::path path;
    std::uint64_t requestedOffset = 0;         // what the Range header asked for
    std::optional<PartRecord> resumed;         // the first answer's record, when resuming
    std::atomic<std::int64_t> base{-1};        // where this reply's bytes start in the file; -1 until known
    std::int64_t total = -1;                   // the whole file's length, -1 while unknown
    std::uint64_t written = 0;                 // this reply's bytes
    std::unique_ptr<std::FILE, FileCloser> file;
    std::string error;

    bool write(const HttpResponse& head, std::string_view data) {
        if (!isSuccess(head.status)) return true;  // an error page: not kept
        if (!file && !open(head)) return false;
        if (std::fwrite(data.data(), 1, data.size(), file.get()) != data.size()) {
            error = "the file can't be written";
            return false;
        }
        written += data.size();
        return true;
    }

    // Checks the answer's head against what was asked; sets `error` and answers false when its
    // bytes can't be the file's (or the rest of the version the part file holds).
    bool accept(const HttpResponse& head) {
        if (head.status == 206) {
            const auto range = parseContentRange(head.header("Content-Range"));
            // The rest of the file, from the asked offset to its end, of the length known before.
            if (!range || range->start != static_cast<std::int64_t>(requestedOffset) || range->end != range->total - 1 ||
                range->start > range->end || (resumed && resumed->total >= 0 && range->total != resumed->total)) {
                error = "the server sent a part that does not continue the file";
                return false;
            }
            // A part is kept only when it proves it is of the version the part file holds: one
            // without the recorded ETag may be of another version whose length and date happen to
            // match, and one whose ETag or date differs from the recorded one is another version.
            if (resumed && !resumed->provenBy(head.header("ETag"), head.header("Last-Modified"))) {
                error = "the file changed on the server";
                return false;
            }
            total = range->total;
            return true;
        }
        if (head.status != 200) {
            error = "the server answered with status " + std::to_string(head.status) + " and no file";
            return false;
        }
        total = contentLength(head);
        return true;
    }

    bool open(const HttpResponse& head) {
        if (!accept(head)) return false;
        const std::uint64_t offset = head.status == 206 ? requestedOffset : 0;
        std::error_code ec;
        if (offset > 0) fs::resize_file(path, offset, ec);
        if (ec) {
            error = "the partial file can't be resumed";
            return false;
        }
        if (offset == 0) {
            // A new start: what a later resume needs of this answer is kept before its bytes.
            // Only a record that reads back as written, naming a version a resume can ask for.
            auto record = PartRecord::of(head.header("ETag"), head.header("Last-Modified"), total);
            if (recordIsFolder(path)) {
                Log::line("FileDownload: " + PartRecord::pathFor(path).string() +
                          " is a folder; kept, and this download can't be resumed");
            } else if (!removeRecord(path)) {
                // The earlier version's record would name these bytes at a resume, which would then
                // splice that version's rest onto them: the download fails instead.
                error = "the partial file's earlier record can't be removed";
                return false;
            } else if (record) {
                // This download goes on either way; a record not written (said by the write) only
                // makes a later resume of it start again from the first byte.
                (void)writeFileAtomically(PartRecord::pathFor(path), record->text());
            }
        }
        file.reset(std::fopen(path.c_str(), offset > 0 ? "ab" : "wb"));
        if (!file) {
            error = "the file can't be created";
            return false;
        }
        base = static_cast<std::int64_t>(offset);
        return true;
    }

    // Closes the file; false when its last bytes can't be written.
    bool close() {
        if (!file) return true;
        const bool ok = std::fflush(file.get()) == 0;
        file.reset();
        return ok;
    }
};

}  // namespace

fs::path FileDownload::partialPath(const fs::path& destination) {
    fs::path part = destination;
    part += ".part";
    return part;
}

std::shared_ptr<HttpTask> FileDownload::start(HttpClient& client, FileDownloadRequest request, Completion completion) {
    auto part = std::make_shared<PartFile>();
    part->path = partialPath(request.destination);
    std::error_code ec;
    const auto existing = fs::is_regular_file(part->path, ec) ? fs::file_size(part->path, ec) : 0;
    // Resumed only with the record of the version it holds, and while it is short of that length.
    if (existing > 0) part->resumed = readPartRecord(part->path);
    const bool whole = part->resumed && part->resumed->total >= 0 &&
                       existing >= static_cast<std::uint64_t>(part->resumed->total);
    if (ec || existing == 0 || whole) {
        part->resumed.reset();
        // A new start: the first bytes truncate a part file that stays, and a record that stays
        // fails the download then (PartFile::open), before anything is written under it.
        (void)removePart(part->path);
    } else if (part->resumed) {
        part->requestedOffset = existing;
    }
    // Without a record that reads, the whole file is asked for: the part file and its record stay
    // until the new answer's first bytes replace them, so a try that gets no answer loses nothing.

    HttpRequest http(request.url);
    http.timeoutSeconds = request.timeoutSeconds;
    http.maxResponseBytes = request.maxBytes;
    // Byte ranges count the bytes as stored: no transfer encoding that would change them.
    http.setHeader("Accept-Encoding", "identity");
    if (part->requestedOffset > 0) {
        http.setHeader("Range", "bytes=" + std::to_string(part->requestedOffset) + "-");
        // The rest of the same version, or else the whole current file.
        http.setHeader("If-Range", part->resumed->ifRange());
    }
    http.onBody = [part](const HttpResponse& head, std::string_view data) { return part->write(head, data); };
    if (request.onProgress) {
        http.onProgress = [part, progress = request.onProgress](std::uint64_t received, std::int64_t expected) {
            const std::int64_t base = part->base.load();
            if (base < 0) return;  // an error page's bytes
            progress(static_cast<std::uint64_t>(base) + received, expected < 0 ? -1 : base + expected);
        };
    }
    const fs::path destination = request.destination;
    auto onResponse = [part, destination, completion](const HttpResponse& response) {
        std::string error = part->error;
        const bool closed = part->close();
        std::error_code ec;
        if (!isSuccess(response.status)) {
            error = "the server answered with status " + std::to_string(response.status);
        } else if (error.empty() && !closed) {
            error = "the file can't be written";
        } else if (error.empty() && part->base.load() < 0) {
            // No byte came: only a 200 saying so is an empty file.
            if (!part->accept(response)) {
                error = part->error;
            } else if (response.status != 200 || part->total > 0) {
                error = "the server sent no byte of the file";
            } else {
                std::unique_ptr<std::FILE, FileCloser>(std::fopen(part->path.c_str(), "wb"));
                if (!fs::exists(part->path, ec)) error = "the file can't be created";
            }
        } else if (error.empty() && part->total >= 0 &&
                   static_cast<std::int64_t>(part->base.load() + part->written) != part->total) {
            error = "the file arrived shorter than its length";
        }
        if (error.empty()) {
            // A folder in the file's place is the one thing the rename can't replace: kept aside.
            (void)DamagedFile::setAsideFolder(destination);
            fs::rename(part->path, destination, ec);
            // The record of a part that became the file only names bytes no resume will ask for: one
            // that stays is removed by the next start of this download (or is said now).
            if (ec) error = "the file can't be put in place: " + ec.message();
            else (void)removeRecord(part->path);
        }
        if (!error.empty() && !removePart(part->path)) error += "; what arrived can't be removed";
        if (completion) completion(error);
    };
    auto onFailure = [part, completion](const HttpError& failure) {
        part->close();
        // What arrived stays for a resume, unless it can't be the start of the body.
        bool removed = true;
        if (failure.kind == HttpErrorKind::TooLarge || !part->error.empty()) removed = removePart(part->path);
        if (failure.kind == HttpErrorKind::Cancelled) return;
        std::string error = part->error.empty() ? failure.description : part->error;
        if (!removed) error += "; what arrived can't be removed";
        if (completion) completion(error);
    };
    return client.start(std::move(http), std::move(onResponse), std::move(onFailure));
}

}  // namespace platform::net
