#pragma once
// A file of changes, one JSON record a line, appended and flushed to disk before the change counts:
// what the server has answered for is on disk, and a restart replays it. A kill can leave only the
// last line unfinished (it has no line end); reading the file drops that line and cuts the file back
// to what was whole. A damaged line anywhere else (not JSON, or a record its owner can't apply) is
// skipped with a message naming the file and the line: the records after it still count, and
// start-up goes on. Safe from any thread.
//
// Its owner keeps it short: once the file is over `compactionFloor` bytes and more than twice as
// long as after its last rewrite, compactIfGrown replaces it by the records of what is kept now
// (a whole new file renamed over the old one, so that a kill leaves one or the other whole).
#include <cstddef>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace apiserver {

class ChangeJournal {
public:
    static constexpr std::size_t kCompactionFloor = 4 * 1024 * 1024;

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
    // is not a JSON object, or whose record `apply` throws on, is skipped with a message naming the
    // file and the line (what `apply` changed before it threw stays). The number of lines skipped.
    std::size_t replay(const std::function<void(const nlohmann::json&)>& apply);
    // Appends a record and flushes it to disk; false (and the record not kept) when it can't.
    bool append(const nlohmann::json& record);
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

    std::filesystem::path file_;
    bool ownerOnly_ = false;
    std::size_t compactionFloor_ = kCompactionFloor;
    mutable std::mutex mutex_;
    int fd_ = -1;
    std::size_t bytes_ = 0;
    std::size_t bytesAfterRewrite_ = 0;
};

}  // namespace apiserver
