#include "core/store/DamagedDatabase.h"

#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

#include "platform/foundation/DamagedFile.h"

bool DamagedDatabase::isDamage(const std::exception& error) {
    const auto* sqlite = dynamic_cast<const SQLite::Exception*>(&error);
    if (!sqlite) return false;
    // The primary code is the low byte of an extended one (SQLITE_CORRUPT_INDEX and the like).
    const int code = sqlite->getErrorCode() & 0xff;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

bool DamagedDatabase::keepAside(const std::filesystem::path& path, const std::string& sqliteMessage) {
    return platform::DamagedFile::keepAside(path, "SQLite: " + sqliteMessage, {"-wal", "-shm", "-journal"}).has_value();
}
