#pragma once
// What a program run stored in its home's database, read back by the tests that check it.
#include <filesystem>
#include <string>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace apptest {

// One query's rows, a line each, columns joined by "|" (NULL as "∅"). With `busyMilliseconds`, a
// lock held by a program still writing is waited out for that long.
inline std::string rowsOf(const std::filesystem::path& database, const std::string& sql, int busyMilliseconds = 0) {
    SQLite::Database db(database.string(), SQLite::OPEN_READONLY, busyMilliseconds);
    SQLite::Statement q(db, sql);
    std::string rows;
    while (q.executeStep()) {
        for (int i = 0; i < q.getColumnCount(); ++i) {
            if (i > 0) rows += "|";
            rows += q.getColumn(i).isNull() ? std::string("∅") : q.getColumn(i).getString();
        }
        rows += "\n";
    }
    return rows;
}

}  // namespace apptest
