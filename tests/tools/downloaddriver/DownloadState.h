/*
 * Takes a snapshot of a driver's home folder so that what the database says about downloads can be
 * compared with the files on disk. DownloadState::read opens the database, copies its chapter and
 * page rows into plain vectors and closes it again, so the result holds no handle. A page row is
 * then passed to file(), which builds the path from the row's ids and loads the stored bytes. Rows
 * and files are read at separate moments, so a driver that is still running can change one after
 * the other.
 */
#pragma once
// What a driver's home folder holds of its downloads, read after the driver ended: the chapter and
// page rows of the database, and each stored page's file.
#include <sqlite3.h>
#include <sys/stat.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace drivertest {

struct PartRow {
    long long book = 0;
    long long part = 0;
    int status = 0;
    long long total = 0;
    long long finish = 0;
    long long fail = 0;
};

// The two optionals stay empty when the column is NULL, which keeps "nothing recorded" apart from
// a recorded 0.
struct PageRow {
    long long book = 0;
    long long part = 0;
    std::string page;
    int status = 0;
    std::string url;
    std::optional<long long> size;
    std::optional<long long> crc;

    // Page ids are joined with their book and chapter: book 5, part 6, page "a" gives "5_6_a".
    std::string key() const { return std::to_string(book) + "_" + std::to_string(part) + "_" + page; }
};

// A file's bytes, its inode and its CRC-32.
struct PageFile {
    std::string bytes;
    ino_t inode = 0;
    unsigned long crc = 0;
};

class DownloadState {
public:
    std::vector<PartRow> parts;
    std::vector<PageRow> pages;
    std::string error;  // set when the database could not be read

    static DownloadState read(const std::filesystem::path& home) {
        DownloadState state;
        sqlite3* db = nullptr;
        const auto path = home / "Documents" / "Main.sqlite";
        // An absent database is not an error: the state comes back with no rows and an empty error
        // text.
        if (!std::filesystem::exists(path)) return state;  // killed before the database was made
        // Opened without SQLITE_OPEN_CREATE, so looking at a home never makes a database in it.
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            state.error = "cannot open " + path.string();
            // SQLite usually hands out a handle even when opening fails, and that handle has to be
            // closed too.
            sqlite3_close(db);
            return state;
        }
        // The driver may still be writing (a suspended one finishing a page).
        sqlite3_busy_timeout(db, 5000);
        // The columns are read by position and fill PartRow in its declared order, so the select
        // list, the indexes and the struct's fields must change together.
        state.query(db, "select book_id, part_id, status, total_page, finish_page, fail_page from part_download_table",
                    [&state](sqlite3_stmt* s) {
                        state.parts.push_back({sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1),
                                               sqlite3_column_int(s, 2), sqlite3_column_int64(s, 3),
                                               sqlite3_column_int64(s, 4), sqlite3_column_int64(s, 5)});
                    });
        state.query(db, "select book_id, part_id, page_id, status, url, file_size, file_crc from page_download_table",
                    [&state](sqlite3_stmt* s) {
                        PageRow row;
                        row.book = sqlite3_column_int64(s, 0);
                        row.part = sqlite3_column_int64(s, 1);
                        row.page = text(s, 2);
                        row.status = sqlite3_column_int(s, 3);
                        row.url = text(s, 4);
                        if (sqlite3_column_type(s, 5) != SQLITE_NULL) row.size = sqlite3_column_int64(s, 5);
                        if (sqlite3_column_type(s, 6) != SQLITE_NULL) row.crc = sqlite3_column_int64(s, 6);
                        state.pages.push_back(std::move(row));
                    });
        sqlite3_close(db);
        return state;
    }

    static std::optional<PageFile> file(const std::filesystem::path& home, const PageRow& row) {
        const auto path = home / "Library" / "vcomics" / std::to_string(row.book) / std::to_string(row.part) / row.page;
        struct stat info {};
        // A page with no file gives nothing, unlike an empty file, which gives a PageFile with no
        // bytes.
        if (::stat(path.c_str(), &info) != 0) return std::nullopt;
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        PageFile file;
        file.bytes = bytes.str();
        file.inode = info.st_ino;
        file.crc = crc32(0L, reinterpret_cast<const Bytef*>(file.bytes.data()), static_cast<uInt>(file.bytes.size()));
        return file;
    }

    const PartRow* part(long long book, long long part) const {
        for (const auto& row : parts)
            if (row.book == book && row.part == part) return &row;
        return nullptr;
    }

private:
    // SQLite owns the returned text only until the statement moves on, so it is copied into a
    // string here. NULL becomes an empty string.
    static std::string text(sqlite3_stmt* s, int column) {
        const unsigned char* value = sqlite3_column_text(s, column);
        return value ? reinterpret_cast<const char*>(value) : "";
    }
    // Calls row once for each result row, with the statement standing on it; the callback must
    // copy what it needs before returning.
    template <typename Row>
    void query(sqlite3* db, const char* sql, Row row) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
            error = std::string("cannot read: ") + sqlite3_errmsg(db);
            sqlite3_finalize(statement);
            return;
        }
        while (sqlite3_step(statement) == SQLITE_ROW) row(statement);
        sqlite3_finalize(statement);
    }
};

}  // namespace drivertest
