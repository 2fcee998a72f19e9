#pragma once
// The one owner of the connection to "Main.sqlite". Every statement runs synchronously on the
// serial queue "DEradazDBHelper_SerialQueue"; values reach SQL only as bound parameters; query
// rows are read to the end inside the queue and handed back as a ResultSet.
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/store/ResultSet.h"
#include "core/store/SqlValue.h"

namespace platform {
class SerialQueue;
}

class DB {
public:
    // The single database. The first call (and the first call after the home folder changes)
    // locates the file, carries the earlier file over, opens it and brings the schema up to date.
    static DB& instance();

    // Runs one statement with its parameters bound in order. Nothing when the statement fails.
    std::optional<ResultSet> executeQuery(const std::string& sql, const std::vector<SqlValue>& params = {});
    // True when the statement ran without error (also when an update or delete matched no row).
    [[nodiscard]] bool executeUpdate(const std::string& sql, const std::vector<SqlValue>& params = {});
    // Rows changed by the last successful insert, update or delete (read inside a transaction).
    int lastChanges();

    // Runs `work` as one transaction on the queue: committed when it returns true, rolled back
    // when it returns false or a statement of the commit fails. Statements that `work` runs through
    // this object (or the table operators) join the transaction; a nested call joins the outer one.
    [[nodiscard]] bool inTransaction(const std::function<bool()>& work);

    // True while a connection is open on a database that answered the schema steps.
    bool isOpen();
    void closeDatabase();

    // The file's path and the name of the queue, for diagnostics and tests.
    static std::string databasePath();
    static const char* queueName() { return "DEradazDBHelper_SerialQueue"; }
    // Settings-store key that earlier versions read to skip adding part_download_table.name; this
    // one reads the table and keeps the key saying what it found.
    static const char* nameColumnFlagKey() { return "Update_DB_Add_Column_Name_In_part_download_table"; }

    ~DB();
    DB(const DB&) = delete;
    DB& operator=(const DB&) = delete;

private:
    DB();
    struct Connection;
    void ensureOpen();  // on the queue
    void open();        // on the queue
    // The start-up steps of an open database, on the queue: the nine tables and the one-time name
    // column of part_download_table; one creation statement (the name is not used); the columns
    // later versions added.
    void initTables();
    // Whether the write-ahead log opens with its shared index file; false when that file finds no
    // room (a full disk), on the queue.
    bool walOpensWithSharedIndex();
    bool createTableWithSql(const std::string& sql, const std::string& name);
    void updateCurrentTableField();
    // Puts right what earlier versions stored by fault (StoredRepairs), in one transaction, on the
    // queue. What can't be written (a full disk) is left as it was and tried at the next open.
    void repairStoredValues();
    // Moves the earlier version's database file (Library/Caches/StoreDB.sqlite) to `path`, where
    // none is yet (on the queue).
    void moveEarlierDatabase(const std::filesystem::path& path);
    // Removes the copy of the earlier database file that earlier versions left beside the database
    // (on the queue).
    void removeEarlierCopy();
    // Opens the file and brings its schema up to date (on the queue).
    void connect(const std::filesystem::path& path);
    // When a statement found the file damaged or not a database: keeps it aside and opens a fresh
    // one in its place (on the queue). True when a fresh database is open.
    bool recoverFromDamage();
    std::optional<ResultSet> run(const std::string& sql, const std::vector<SqlValue>& params, bool wantRows);
    std::optional<ResultSet> runOnQueue(const std::string& sql, const std::vector<SqlValue>& params, bool wantRows);

    std::unique_ptr<platform::SerialQueue> queue_;
    std::unique_ptr<Connection> connection_;
    std::atomic<unsigned> openedGeneration_{~0u};
    int transactionDepth_ = 0;
};
