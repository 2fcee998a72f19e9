#pragma once
// Reads the first bytes of one column's values, row by row, through SQLite's incremental blob
// handle: only the part of each row that holds those bytes is read, never the rest of a long value
// (a plain SELECT loads a value whole, with every overflow page, before any function sees it).
// One handle serves every row, moved from row to row. Use it inside a read transaction (or while a
// statement over the same rows is stepped) so that the rows read belong to one state of the file.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

struct sqlite3;
struct sqlite3_blob;

class BlobHeadReader {
public:
    // `table` and `column` must be names checked by the caller; the table must have row ids.
    BlobHeadReader(sqlite3* db, std::string table, std::string column);
    ~BlobHeadReader();
    BlobHeadReader(const BlobHeadReader&) = delete;
    BlobHeadReader& operator=(const BlobHeadReader&) = delete;

    // Up to `bytes` bytes from the start of the value in row `rowid`; nothing when the row is gone
    // or its value is no text or blob. Throws SQLite::Exception on any other failure of the file.
    std::optional<std::string> head(std::int64_t rowid, std::size_t bytes);

private:
    void close();

    sqlite3* db_;
    std::string table_;
    std::string column_;
    sqlite3_blob* blob_ = nullptr;
};
