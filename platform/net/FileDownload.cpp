#include "platform/net/FileDownload.h"

#include <atomic>
#include <charconv>
#include <cstdio>
#include <system_error>

namespace fs = std::filesystem;

namespace platform::net {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The first byte position of a "Content-Range: bytes S-E/T" value, or -1.
std::int64_t rangeStart(std::string_view value) {
    constexpr std::string_view unit = "bytes ";
    if (!value.starts_with(unit)) return -1;
    value.remove_prefix(unit.size());
    std::int64_t start = -1;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), start);
    if (ec != std::errc() || end == value.data() + value.size() || *end != '-') return -1;
    return start;
}

bool isSuccess(long status) { return status >= 200 && status < 300; }

// Shared by the transfer thread, which writes the pieces in order, and the main loop, which reads
// it once the transfer ended (after the last piece).
struct PartFile {
    fs::path path;
    std::uint64_t requestedOffset = 0;         // what the Range header asked for
    std::atomic<std::int64_t> base{-1};        // where this reply's bytes start in the file; -1 until known
    std::unique_ptr<std::FILE, FileCloser> file;
    std::string error;

    bool write(const HttpResponse& head, std::string_view data) {
        if (!isSuccess(head.status)) return true;  // an error page: not kept
        if (!file && !open(head)) return false;
        if (std::fwrite(data.data(), 1, data.size(), file.get()) != data.size()) {
            error = "the file can't be written";
            return false;
        }
        return true;
    }

    bool open(const HttpResponse& head) {
        std::uint64_t offset = 0;
        if (head.status == 206) {
            if (rangeStart(head.header("Content-Range")) != static_cast<std::int64_t>(requestedOffset)) {
                error = "the server sent a part that does not continue the file";
                return false;
            }
            offset = requestedOffset;
        }
        std::error_code ec;
        if (offset > 0) fs::resize_file(path, offset, ec);
        if (ec) {
            error = "the partial file can't be resumed";
            return false;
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
    part->requestedOffset = ec ? 0 : existing;

    HttpRequest http(request.url);
    http.timeoutSeconds = request.timeoutSeconds;
    http.maxResponseBytes = request.maxBytes;
    // Byte ranges count the bytes as stored: no transfer encoding that would change them.
    http.setHeader("Accept-Encoding", "identity");
    if (part->requestedOffset > 0) http.setHeader("Range", "bytes=" + std::to_string(part->requestedOffset) + "-");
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
            // An empty body: an empty file, unless it was the rest of a resumed one.
            if (response.status != 206) std::unique_ptr<std::FILE, FileCloser>(std::fopen(part->path.c_str(), "wb"));
            if (!fs::exists(part->path, ec)) error = "the file can't be created";
        }
        if (error.empty()) {
            fs::rename(part->path, destination, ec);
            if (ec) error = "the file can't be put in place: " + ec.message();
        }
        if (!error.empty()) fs::remove(part->path, ec);
        if (completion) completion(error);
    };
    auto onFailure = [part, completion](const HttpError& failure) {
        part->close();
        std::error_code ec;
        // What arrived stays for a resume, unless it can't be the start of the body.
        if (failure.kind == HttpErrorKind::TooLarge || !part->error.empty()) fs::remove(part->path, ec);
        if (failure.kind == HttpErrorKind::Cancelled) return;
        if (completion) completion(part->error.empty() ? failure.description : part->error);
    };
    return client.start(std::move(http), std::move(onResponse), std::move(onFailure));
}

}  // namespace platform::net
