#pragma once
// A file of changes, one JSON record a line, appended and flushed to disk before the change counts:
// what the server has answered for is on disk, and a restart replays it. A kill can leave only the
// last line unfinished (it has no line end); reading the file drops that line and cuts the file back
// to what was whole. A damaged line anywhere else (not JSON, or a record its owner can't apply) is
// skipped with a message naming the file and the line: the records after it still count, and
// start-up goes on. A line longer than kMaxRecordBytes is skipped the same way, without being held
// in memory. A file that can't be read at all (a folder in its place, a link to nothing or to
// itself, a file this user may not read) is kept aside under another name (DamagedFile) and the
// journal starts afresh: nothing it held is lost, and the changes that follow are kept. Safe from
// any thread.
//
// Its owner keeps it short: once the file is over `compactionFloor` bytes and more than twice as
// long as after its last rewrite, compactIfGrown replaces it by the records of what is kept now
// (a whole new file renamed over the old one, so that a kill leaves one or the other whole). The
// lines a replay passed over are copied first to "<name>.skipped" beside it: a rewrite loses none.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace apiserver {

class ChangeJournal {
public:
    static constexpr std::size_t kCompactionFloor = 4 * 1024 * 1024;
    static constexpr const char* kSkippedSuffix = ".skipped";
    // No record any owner writes comes near this; a longer line is damage.
    static constexpr std::size_t kMaxRecordBytes = 32 * 1024 * 1024;

    // What a replay found.
    struct Replayed {
        bool read = true;          // false: the file could not be read (and was kept aside)
        std::size_t applied = 0;   // records handed to the owner that it took
        std::size_t skipped = 0;   // lines passed over, with a message each
        // Every line the file held is one of the records applied.
        bool whole() const { return read && skipped == 0; }
    };

    // Opens (creating) the file; `ownerOnly` makes it readable by the owner alone (a file made
    // earlier with wider rights is narrowed). A journal with no path keeps nothing and every append
    // succeeds.
    explicit ChangeJournal(std::filesystem::path file = {}, bool ownerOnly = false,
                           std::size_t compactionFloor = kCompactionFloor);
    ~ChangeJournal();
    ChangeJournal(const ChangeJournal&) = delete;
    ChangeJournal& operator=(const ChangeJournal&) = delete;

    bool keepsNothing() const { return file_.empty(); }

    // Hands `apply` every whole record, in order, and cuts off an unfinished last line. A line that
    // is not a JSON object, is longer than kMaxRecordBytes, or whose record `apply` throws on, is
    // skipped with a message naming the file, the line and why (`apply` throws before it changes
    // anything).
    Replayed replay(const std::function<void(const nlohmann::json&)>& apply);
    // Appends a record and flushes it to disk; false (and the record not kept) when it can't.
    bool append(const nlohmann::json& record);
    // Takes back what was appended since the file was `length` bytes long (what bytes() said before
    // an append whose change its owner then refused), so that a change answered with an error
    // leaves the file as it was; false, reported, when it can't be cut.
    bool takeBack(std::size_t length);
    // Replaces the whole file by these records, atomically.
    bool rewrite(const std::vector<nlohmann::json>& records);
    // When the file has grown past its bounds (above), rewrites it from `keptNow()`, the records
    // that make what the owner keeps now. A failed rewrite leaves the longer file, which reads
    // back the same, and is reported.
    void compactIfGrown(const std::function<std::vector<nlohmann::json>()>& keptNow);
    // The file's length as this journal wrote or read it.
    std::size_t bytes() const;

private:
    bool reopen();
    // Keeps aside a file in the journal's place that can't be read; under the lock.
    void setAsideIfUnreadable();
    // Copies the lines the replay passed over to the "<name>.skipped" file beside it; false when
    // they can't be kept there. Under the lock.
    bool keepSkippedLines();

    std::filesystem::path file_;
    bool ownerOnly_ = false;
    std::size_t compactionFloor_ = kCompactionFloor;
    mutable std::mutex mutex_;
    int fd_ = -1;
    std::size_t bytes_ = 0;
    std::size_t bytesAfterRewrite_ = 0;
    std::vector<std::pair<std::size_t, std::size_t>> skippedLines_;  // (offset, length) of each
    bool unread_ = false;    // the file found at start could not be read
    bool blocked_ = false;   // ... nor be kept aside: nothing is written over it
};

}  // namespace apiserver
