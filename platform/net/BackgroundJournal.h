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
// An entry that does not read as written (empty, cut, a field of another type, larger than any
// entry written, a folder or a dangling link in its place) is damage: it is said, naming the file
// and the line, and passed over with every file of its transfer, which stay as they are; so does a
// file the journal never names. Its transfer's number is never given again.
// Internal to platform/net.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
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

    // What a reading found.
    struct Contents {
        std::vector<Entry> entries;       // every entry that reads, by identifier
        std::uint64_t nextIdentifier = 1;  // above every transfer the folder names, read or passed over
        std::vector<std::string> passedOver;  // what was said of each file passed over
    };
    // The largest entry written or read.
    static constexpr std::size_t kMaxEntryBytes = 1u << 20;

    explicit BackgroundJournal(std::filesystem::path directory);

    const std::filesystem::path& directory() const { return directory_; }
    // Every entry that reads; removes on the way only what is proven left over: a body whose
    // transfer has no entry file at all (it is written first), a running entry beside the finished
    // one that superseded it, and the temporary files of interrupted writes of other processes.
    // With `say`, each file passed over is logged.
    Contents read(bool say = true) const;
    // The entry a journal file's text holds: nothing, with `problem` saying why and `line` where
    // (0: the whole text), unless it reads as written for that transfer and state.
    static std::optional<Entry> parseEntry(std::string_view text, std::uint64_t identifier, bool finished,
                                           std::string& problem, int& line);
    // The text written for an entry.
    static std::string entryText(const Entry& entry);
    // Writes the entry (address and response address without their token). False on failure.
    [[nodiscard]] bool write(const Entry& entry) const;
    [[nodiscard]] bool writeBody(std::uint64_t identifier, const std::string& body) const;
    std::filesystem::path bodyPath(std::uint64_t identifier) const;
    std::filesystem::path entryPath(std::uint64_t identifier, bool finished) const;
    bool hasBody(std::uint64_t identifier) const;
    void remove(std::uint64_t identifier) const;

private:
    std::filesystem::path directory_;
};

}  // namespace platform::net
