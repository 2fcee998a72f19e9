#pragma once
// Helpers of the database tests: a second connection that inspects the file, a chapter resumed as
// the download manager does it, and a restart.
#include <map>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include "core/store/DB.h"
#include "core/store/DBOperator_part_download_table.h"
#include "platform/foundation/HomeFolder.h"

namespace storetest {

// Column names of a table, in their order in the file.
inline std::vector<std::string> columnsOf(const std::string& path, const std::string& table) {
    SQLite::Database db(path, SQLite::OPEN_READONLY);
    SQLite::Statement info(db, "PRAGMA table_info(" + table + ")");
    std::vector<std::string> names;
    while (info.executeStep()) names.push_back(info.getColumn("name").getString());
    return names;
}

// The schema text of every table, by name.
inline std::map<std::string, std::string> schemaOf(const std::string& path) {
    SQLite::Database db(path, SQLite::OPEN_READONLY);
    SQLite::Statement q(db, "select name, sql from sqlite_master where type='table'");
    std::map<std::string, std::string> schema;
    while (q.executeStep()) schema[q.getColumn(0).getString()] = q.getColumn(1).getString();
    return schema;
}

inline long long countRows(const std::string& sql) {
    auto rs = DB::instance().executeQuery(sql);
    if (!rs || !rs->next()) return -1;
    return rs->longForColumnIndex(0);
}

// A chapter resumed and its failed pages retried, as the download manager's control does it: in
// one transaction. Its pending pages, or none when the change was not committed.
inline std::vector<DPageModel> resumeChapter(long long book, long long part) {
    std::vector<DPageModel> pending;
    const bool committed = DB::instance().inTransaction([&] {
        auto pages = DBOperator_part_download_table::resumePartInTransaction(book, part);
        if (!pages) return false;
        pending = std::move(*pages);
        return true;
    });
    if (!committed) pending.clear();
    return pending;
}

// Starts the database again on the same home folder, as a new process would.
inline void restart() {
    platform::HomeFolder::setRoot(platform::HomeFolder::root());
    DB::instance();
}

}  // namespace storetest
