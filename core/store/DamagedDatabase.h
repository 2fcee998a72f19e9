#pragma once
// What the stores do with a database file that SQLite reports damaged or not a database at all:
// such a file fails every statement on every start, so it is moved aside (kept, never deleted)
// with its journal files and a fresh database takes its place.
#include <exception>
#include <filesystem>
#include <string>

class DamagedDatabase {
public:
    DamagedDatabase() = delete;

    // True when the error is SQLite's "database disk image is malformed" (SQLITE_CORRUPT) or "file is
    // not a database" (SQLITE_NOTADB).
    static bool isDamage(const std::exception& error);
    // Moves the file and its "-wal", "-shm" and "-journal" files aside as "<name>.damaged-<time>…"
    // (its connections must be closed), with a log line giving SQLite's message. True when moved.
    [[nodiscard]] static bool keepAside(const std::filesystem::path& path, const std::string& sqliteMessage);
};
