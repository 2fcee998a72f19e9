#pragma once
// A file of changes, one JSON record a line, appended and flushed to disk before the change counts:
// what the server has answered for is on disk, and a restart replays it. A kill can leave only the
// last line unfinished; reading the file drops that line (and anything after a line that does not
// read) and cuts the file back to what was whole. Safe from any thread.
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace apiserver {

class ChangeJournal {
public:
    // Opens (creating) the file; `ownerOnly` makes it readable by the owner alone. A journal with
    // no path keeps nothing and every append succeeds.
    explicit ChangeJournal(std::filesystem::path file = {}, bool ownerOnly = false);
    ~ChangeJournal();
    ChangeJournal(const ChangeJournal&) = delete;
    ChangeJournal& operator=(const ChangeJournal&) = delete;

    bool keepsNothing() const { return file_.empty(); }

    // The whole records, in order; cuts off what follows the last whole one.
    std::vector<nlohmann::json> readAll();
    // Appends a record and flushes it to disk; false (and the record not kept) when it can't.
    bool append(const nlohmann::json& record);
    // Replaces the whole file by these records, atomically (for compaction).
    bool rewrite(const std::vector<nlohmann::json>& records);
    // Records appended since the file was opened or last rewritten, with those read at opening.
    std::size_t recordCount() const;

private:
    bool reopen();

    std::filesystem::path file_;
    bool ownerOnly_ = false;
    mutable std::mutex mutex_;
    int fd_ = -1;
    std::size_t records_ = 0;
};

}  // namespace apiserver
