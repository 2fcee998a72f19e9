#include "core/store/BlobHeadReader.h"

#include <algorithm>
#include <utility>

#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

BlobHeadReader::BlobHeadReader(sqlite3* db, std::string table, std::string column)
    : db_(db), table_(std::move(table)), column_(std::move(column)) {}

BlobHeadReader::~BlobHeadReader() { close(); }

void BlobHeadReader::close() {
    if (blob_) sqlite3_blob_close(blob_);
    blob_ = nullptr;
}

std::optional<std::string> BlobHeadReader::head(std::int64_t rowid, std::size_t bytes) {
    // Moving an open handle to another row costs a seek; a handle is opened again only after a
    // failure, which leaves it unusable.
    int rc = blob_ ? sqlite3_blob_reopen(blob_, rowid)
                   : sqlite3_blob_open(db_, "main", table_.c_str(), column_.c_str(), rowid, 0, &blob_);
    if (rc != SQLITE_OK) {
        close();
        // SQLITE_ERROR names a row that is gone or a value that is a number or null: nothing to
        // read there. Anything else is a failure of the file.
        if (rc == SQLITE_ERROR) return std::nullopt;
        throw SQLite::Exception(db_, rc);
    }
    const auto size = std::min<std::size_t>(bytes, static_cast<std::size_t>(sqlite3_blob_bytes(blob_)));
    std::string head(size, '\0');
    if (size > 0) {
        rc = sqlite3_blob_read(blob_, head.data(), static_cast<int>(size), 0);
        if (rc != SQLITE_OK) {
            close();
            throw SQLite::Exception(db_, rc);
        }
    }
    return head;
}
