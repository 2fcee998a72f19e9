#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/net/HttpClient.h"

namespace platform::net {

// What to fetch into a file.
struct FileDownloadRequest {
    std::string url;                      // http or https only
    std::filesystem::path destination;    // appears only once the whole body arrived
    double timeoutSeconds = 300.0;
    std::size_t maxBytes = 64u * 1024u * 1024u;  // this transfer's body; 0: no cap
    // Bytes in the file so far and the whole length (-1 when the reply announced none), on the
    // main loop.
    std::function<void(std::uint64_t received, std::int64_t expected)> onProgress;
};

// Downloads a body into a file through the HTTP client. The bytes go to "<destination>.part",
// renamed to the destination once the reply ended with all of the file. What the first answer said
// of the file's version is kept beside the part file in "<destination>.part.info" (PartRecord.h):
// its strong ETag, else its Last-Modified date alone, and its length. A part file left by an
// interrupted download is resumed with "Range: bytes=N-" and "If-Range" naming that version, and
// only then: without a record that reads as written (a damaged one is said, naming the file and
// line), or for a version known only by a weak ETag, it starts over. Kept are a 200 (the whole file,
// starting the part file over) and a 206 whose "Content-Range" runs from N to the end of a file of
// the length known before, and which proves it is of the recorded version: it carries the recorded
// ETag (a date-only record: the date), and every validator it carries equals the recorded one. A
// 204, any other status, a part that does not continue the file or is not proven of the same
// version, and a body shorter than the file's length write nothing and remove the part file.
class FileDownload {
public:
    // Empty error: the destination holds the body.
    using Completion = std::function<void(const std::string& error)>;

    // Starts the download; the completion runs once on the main loop (not after a cancel through
    // the returned task, whose part file stays for a later resume).
    static std::shared_ptr<HttpTask> start(HttpClient& client, FileDownloadRequest request, Completion completion);

    static std::filesystem::path partialPath(const std::filesystem::path& destination);
};

}  // namespace platform::net
