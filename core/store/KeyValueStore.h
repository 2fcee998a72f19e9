#pragma once
// A key-value store over one SQLite file: tables of (id, json, createdTime) rows, where json holds
// raw bytes. Statements never overlap (the store's own lock stands for its database queue). A file
// that SQLite finds damaged or not a database is moved aside (kept, with a log line) and a fresh
// one takes its place; a file that can't be opened leaves the store failing every operation with
// a log line. Nothing is thrown.
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace SQLite {
class Database;
}

class KeyValueStore {
public:
    struct DataItem {
        std::string itemId;
        std::string bytes;
        double createdTime = 0;  // seconds since 1970 of the last write
    };

    // Opens (creating when missing, owner-only) the file.
    explicit KeyValueStore(const std::filesystem::path& dbPath);
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    bool isOpen() const;
    // "CREATE TABLE IF NOT EXISTS <name> ( id TEXT NOT NULL, json TEXT NOT NULL, createdTime TEXT
    // NOT NULL, PRIMARY KEY(id))".
    [[nodiscard]] bool createTableWithName(const std::string& tableName);
    // Inserts or replaces the row of the id with the bytes and the current time; a failing
    // statement runs once more. False when both failed.
    [[nodiscard]] bool putDataObject(const std::string& bytes, const std::string& objectId, const std::string& tableName);
    // The row of the id, or nothing (missing row, invalid table name, failure).
    std::optional<DataItem> getDataItemById(const std::string& objectId, const std::string& tableName);
    std::optional<std::string> getDataObjectById(const std::string& objectId, const std::string& tableName);
    [[nodiscard]] bool deleteObjectById(const std::string& objectId, const std::string& tableName);
    // The first `headBytes` bytes of the row of each id, in the order of the ids (nothing for an id
    // without a row): what leads each value, without reading the values whole. All nothing on
    // failure.
    std::vector<std::optional<std::string>> getObjectHeadsByIds(const std::vector<std::string>& objectIds,
                                                                std::size_t headBytes, const std::string& tableName);
    // The ids that begin with `prefix` with the first `headBytes` bytes of their rows, in the order
    // of the ids: what leads each value, without reading the values whole, in one pass over the
    // rows that are there. Empty on failure.
    std::vector<std::pair<std::string, std::string>> getObjectHeadsWithPrefix(const std::string& prefix,
                                                                              std::size_t headBytes,
                                                                              const std::string& tableName);
    // Deletes every row but those whose ids begin with one of `kept`.
    [[nodiscard]] bool clearTable(const std::string& tableName, const std::vector<std::string>& kept = {});
    // Whether the table holds any row whose id begins with none of `kept` (false on failure or an
    // invalid table name).
    bool hasAnyRow(const std::string& tableName, const std::vector<std::string>& kept = {});

    // Table names are formatted into statements: only letters, digits and "_" are taken.
    static bool isValidTableName(const std::string& tableName);

private:
    void openLocked();
    // Runs `work` (statements on db_); when SQLite finds the file damaged, replaces it with a fresh
    // one and runs `work` once more. False (logged) when it failed.
    bool runLocked(const std::string& what, const std::function<void()>& work);
    static std::string createStatement(const std::string& tableName);

    std::filesystem::path path_;
    mutable std::mutex mutex_;
    std::unique_ptr<SQLite::Database> db_;
    std::set<std::string> tables_;  // made through createTableWithName, made again on a fresh file
};
