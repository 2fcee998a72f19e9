#pragma once
// The journal of one background session: one folder holding, per transfer, its entry (what the
// transfer is and how it stands) and, once it has finished with a response, "<id>.body". A running
// transfer's entry is "<id>.json"; a finished one's is "<id>.done.json", written under its new name
// before the running one is unlinked, so that a file is never renamed over an older one (on this
// file system that forces the new file to disk, and unlinking it later waits for the device). Every
// file is written atomically, the body before the entry that names it finished, so a process killed
// at any point leaves each entry whole: a body or a leftover without a readable entry is dropped when
// the journal is read, the finished entry wins over a running one left beside it, and an entry still
// "running" tells of a transfer whose process died. Removing a transfer is unlinks in one folder.
// Internal to platform/net.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/HttpError.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"

namespace platform::net {

class BackgroundJournal {
public:
    struct Entry {
        std::uint64_t identifier = 0;
        long pid = 0;  // the process that wrote it
        bool finished = false;
        std::string description;
        HttpRequest request;  // method, address (without its token) and headers; never the body
        bool allowsCellularAccess = true;
        std::optional<HttpResponse> response;  // status, address and headers; never the body
        std::optional<HttpError> error;
    };

    explicit BackgroundJournal(std::filesystem::path directory);

    const std::filesystem::path& directory() const { return directory_; }
    // Every whole entry, by identifier; files of transfers without one are removed on the way.
    std::vector<Entry> readAll() const;
    // Writes the entry (address and response address without their token). False on failure.
    bool write(const Entry& entry) const;
    bool writeBody(std::uint64_t identifier, const std::string& body) const;
    std::filesystem::path bodyPath(std::uint64_t identifier) const;
    std::filesystem::path entryPath(std::uint64_t identifier, bool finished) const;
    bool hasBody(std::uint64_t identifier) const;
    void remove(std::uint64_t identifier) const;

private:
    std::filesystem::path directory_;
};

}  // namespace platform::net
