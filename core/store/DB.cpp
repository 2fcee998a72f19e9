#include "core/store/DB.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unordered_map>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include "core/store/DBSchema.h"
#include "core/store/DamagedDatabase.h"
#include "core/store/StoredRepairs.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/StoredFile.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/runtime/SerialQueue.h"

namespace fs = std::filesystem;

namespace {

// Statements are prepared once per text; texts are fixed (values are bound), so the cache stays
// small. The bound guards against a caller that builds texts of its own.
constexpr std::size_t kStatementCacheLimit = 256;

void logError(const std::string& what, const std::string& sql) {
    platform::Log::line("DB error: " + what + " — statement: " + sql);
}

}  // namespace

struct DB::Connection {
    explicit Connection(const std::string& path)
        : db(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_FULLMUTEX | SQLite::OPEN_SHAREDCACHE) {}
    ~Connection() { statements.clear(); }  // statements go before the connection

    SQLite::Statement& statement(const std::string& sql) {
        auto it = statements.find(sql);
        if (it != statements.end()) return *it->second;
        if (statements.size() >= kStatementCacheLimit) statements.clear();
        auto stmt = std::make_unique<SQLite::Statement>(db, sql);
        return *statements.emplace(sql, std::move(stmt)).first->second;
    }

    // Runs a schema or control statement; false (logged) when it fails.
    bool exec(const std::string& sql) {
        try {
            db.exec(sql);
            return true;
        } catch (const std::exception& e) {
            failed(e, sql);
            return false;
        }
    }

    // Logs a failed statement and notes when SQLite found the file damaged.
    void failed(const std::exception& e, const std::string& sql) {
        logError(e.what(), sql);
        if (damage.empty() && DamagedDatabase::isDamage(e)) damage = e.what();
    }

    bool hasColumn(const std::string& table, const std::string& column) {
        try {
            SQLite::Statement info(db, "PRAGMA table_info(" + table + ")");
            while (info.executeStep()) {
                if (info.getColumn("name").getString() == column) return true;
            }
        } catch (const std::exception& e) {
            failed(e, "PRAGMA table_info(" + table + ")");
        }
        return false;
    }

    SQLite::Database db;
    std::unordered_map<std::string, std::unique_ptr<SQLite::Statement>> statements;
    // SQLite's message when a statement found the file damaged or not a database.
    std::string damage;
};

DB::DB() : queue_(std::make_unique<platform::SerialQueue>(queueName())) {}

DB::~DB() {
    queue_->drain();
    connection_.reset();
}

DB& DB::instance() {
    static DB db;
    if (db.openedGeneration_.load() != platform::HomeFolder::generation()) {
        db.queue_->sync([&] { db.ensureOpen(); });
    }
    return db;
}

std::string DB::databasePath() { return (platform::HomeFolder::documents() / "Main.sqlite").string(); }

void DB::ensureOpen() {
    // Reading the path first settles the home folder (and its generation) when none was chosen.
    (void)platform::HomeFolder::documents();
    if (openedGeneration_.load() == platform::HomeFolder::generation()) return;
    open();
}

void DB::open() {
    connection_.reset();
    transactionDepth_ = 0;
    fs::path path = platform::HomeFolder::documents() / "Main.sqlite";
    openedGeneration_ = platform::HomeFolder::generation();

    // A folder or a broken link in the file's place is kept aside: SQLite could open neither. What
    // stays in the way makes the open below fail, and the database stays closed (isOpen).
    (void)platform::StoredFile::makeRoom(path);
    // Its journal's and write-ahead log's places too, the only files SQLite makes beside it: a
    // folder, a pipe or a broken link there would fail every write of the database. A plain file
    // there is SQLite's own and holds what it kept.
    for (const char* companion : {"-journal", "-wal", "-shm"})
        (void)platform::StoredFile::makeRoom(path.string() + companion);
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        moveEarlierDatabase(path);
    } else {
        removeEarlierCopy();
    }
    // A new database file is created owner-only before SQLite opens it (an empty file is an empty
    // database); an existing one is made owner-only. A file that can't be made is one SQLite can't
    // make either: the open fails and says so.
    (void)platform::StoredFile::makeOwnerOnly(path);
    connect(path);
    recoverFromDamage();
}

void DB::moveEarlierDatabase(const fs::path& path) {
    const fs::path earlier = platform::HomeFolder::caches() / "StoreDB.sqlite";
    std::error_code ec;
    if (!fs::is_regular_file(earlier, ec)) return;
    // What the earlier file's journal or write-ahead log holds is put into the file first: the move
    // takes the file alone. A file SQLite can't read is moved all the same; the open finds it
    // damaged and keeps it aside.
    try {
        SQLite::Database db(earlier.string(), SQLite::OPEN_READWRITE);
        (void)db.execAndGet("select count(*) from sqlite_master");
        db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    } catch (const std::exception& e) {
        logError(e.what(), "reading the earlier database " + earlier.string());
    }
    // Moved, not copied: the home keeps one file of the store, and what changes in it later never
    // meets an older copy that a later start would carry over again. Earlier versions read the
    // database where this one does. The rename is the one step that moves it: a start ended before
    // it finds the earlier file, one ended after it finds the database in place.
    if (::rename(earlier.c_str(), path.c_str()) != 0) {
        platform::Log::line("the earlier database " + earlier.string() + " is not moved: " + std::strerror(errno));
        return;
    }
}

void DB::removeEarlierCopy() {
    // Earlier versions copied the earlier file and left it; they read it only while no database is
    // in place, as this one does. The copy would only come back, older, when the database goes.
    const fs::path earlier = platform::HomeFolder::caches() / "StoreDB.sqlite";
    std::error_code ec;
    if (!fs::is_regular_file(earlier, ec)) return;
    for (const char* suffix : {"-wal", "-shm", "-journal", ""}) fs::remove(earlier.string() + suffix, ec);
    if (!ec) platform::Log::line("removed the earlier copy of the database " + earlier.string());
}

void DB::connect(const fs::path& path) {
    try {
        connection_ = std::make_unique<Connection>(path.string());
    } catch (const std::exception& e) {
        logError(std::string("cannot open the database: ") + e.what(), path.string());
        connection_.reset();
        return;
    }

    // Write-ahead log with normal syncing: a killed process loses no committed change, and a commit
    // costs no flush of the whole file. What a machine crash may lose is found by the page checks.
    if (!walOpensWithSharedIndex()) {
        // The log's shared index file finds no room (a full disk): the database opens with its
        // index in memory instead, which holds the file for this one connection, so that what it
        // holds is read and what fits is written.
        platform::Log::line("the database " + path.filename().string() +
                            " opens for this process alone: no room on the disk for its shared index");
        connection_.reset();
        try {
            connection_ = std::make_unique<Connection>(path.string());
        } catch (const std::exception& e) {
            logError(std::string("cannot open the database: ") + e.what(), path.string());
            return;
        }
        connection_->exec("PRAGMA locking_mode=EXCLUSIVE");
    }
    connection_->exec("PRAGMA journal_mode=WAL");
    connection_->exec("PRAGMA synchronous=NORMAL");
    initTables();
    if (!connection_->damage.empty()) return;
    updateCurrentTableField();
    repairStoredValues();
}

bool DB::walOpensWithSharedIndex() {
    try {
        connection_->db.exec("PRAGMA journal_mode=WAL");
        return true;
    } catch (const SQLite::Exception& e) {
        const int code = e.getErrorCode() & 0xff;
        if (code == SQLITE_IOERR || code == SQLITE_FULL) return false;
        connection_->failed(e, "PRAGMA journal_mode=WAL");
        return true;
    }
}

void DB::initTables() {
    Connection& c = *connection_;
    // Each statement names its table; the name argument is not needed.
    for (const auto& create : DBSchema::createStatements()) {
        createTableWithSql(create, {});
        // A file that is not a database, or whose schema is damaged, fails here already.
        if (!c.damage.empty()) return;
    }

    // Whether part_download_table has its name column is read from the table at every start, never
    // from the settings: the file may have been replaced, or a start killed between the two writes.
    // The flag stays for earlier versions, which add the column only while it is not set; it is
    // made to say what the table holds, and written only when it says otherwise.
    auto name = DBSchema::nameColumn();
    const bool present = c.hasColumn(name.table, name.column) ||
                         c.exec(std::string("ALTER TABLE ") + name.table + " ADD COLUMN " + name.column + " " + name.type);
    auto& settings = platform::UserDefaults::standard();
    // A flag not kept is one an earlier version reads as "look for the column": it does no harm.
    if (settings.boolForKey(nameColumnFlagKey()) != present) {
        (void)(present ? settings.setBool(nameColumnFlagKey(), true) : settings.removeObject(nameColumnFlagKey()));
    }
}

bool DB::createTableWithSql(const std::string& sql, const std::string&) { return connection_->exec(sql); }

void DB::updateCurrentTableField() {
    // Columns that later versions introduced, added where missing.
    Connection& c = *connection_;
    for (const auto& added : DBSchema::addedColumns()) {
        if (c.hasColumn(added.table, added.column)) continue;
        c.exec(std::string("ALTER TABLE ") + added.table + " ADD COLUMN " + added.column + " " + added.type + ";");
    }
}

void DB::repairStoredValues() {
    Connection& c = *connection_;
    // Only a database that holds such values is written: most starts find none and change nothing.
    std::vector<const StoredRepairs::Repair*> due;
    for (const auto& repair : StoredRepairs::repairs()) {
        try {
            if (c.db.execAndGet(repair.needed).getInt() != 0) due.push_back(&repair);
        } catch (const std::exception& e) {
            c.failed(e, repair.needed);
        }
    }
    if (due.empty()) return;
    std::vector<std::string> repaired;
    bool ok = c.exec("BEGIN IMMEDIATE");
    for (const auto* repair : due) {
        if (!ok) break;
        ok = c.exec(repair->sql);
        if (const int rows = ok ? c.db.getChanges() : 0; rows > 0)
            repaired.push_back(std::string(repair->what) + " (" + std::to_string(rows) + (rows == 1 ? " row)" : " rows)"));
    }
    if (ok && c.exec("COMMIT")) {
        for (const auto& what : repaired) platform::Log::line("repaired what an earlier version stored: " + what);
        return;
    }
    // SQLite may have rolled back itself (a full disk): only a transaction still open is rolled back.
    if (sqlite3_get_autocommit(c.db.getHandle()) == 0) c.exec("ROLLBACK");
    platform::Log::line("what an earlier version stored is not repaired; tried again at the next start");
}

bool DB::recoverFromDamage() {
    if (!connection_ || connection_->damage.empty()) return false;
    const std::string damage = connection_->damage;
    connection_.reset();
    const fs::path path = databasePath();
    // When the file can't be moved aside the database stays closed: it is never written over.
    if (!DamagedDatabase::keepAside(path, damage)) return false;
    // The fresh file is a new install's: the schema steps find its name column missing and add it.
    // A new database file is created owner-only before SQLite opens it (an empty file is an empty
    // database); an existing one is made owner-only. One that can't be made fails the open below.
    (void)platform::StoredFile::makeOwnerOnly(path);
    connect(path);
    if (connection_ && !connection_->damage.empty()) connection_.reset();
    return connection_ != nullptr;
}

std::optional<ResultSet> DB::run(const std::string& sql, const std::vector<SqlValue>& params, bool wantRows) {
    std::optional<ResultSet> result;
    queue_->sync([&] {
        ensureOpen();
        result = runOnQueue(sql, params, wantRows);
        // A file found damaged is replaced at once, and the statement runs on the fresh one; inside
        // a transaction that happens once the transaction has been rolled back.
        if (transactionDepth_ == 0 && recoverFromDamage()) result = runOnQueue(sql, params, wantRows);
    });
    return result;
}

std::optional<ResultSet> DB::runOnQueue(const std::string& sql, const std::vector<SqlValue>& params, bool wantRows) {
    std::optional<ResultSet> result;
    if (!connection_) {
        logError("the database is not open", sql);
        return result;
    }
    try {
        SQLite::Statement& stmt = connection_->statement(sql);
        stmt.tryReset();
        stmt.clearBindings();
        for (std::size_t i = 0; i < params.size(); ++i) {
            const int index = static_cast<int>(i + 1);
            const SqlValue& v = params[i];
            if (auto n = std::get_if<long long>(&v)) {
                stmt.bind(index, static_cast<int64_t>(*n));
            } else if (auto d = std::get_if<double>(&v)) {
                stmt.bind(index, *d);
            } else if (auto s = std::get_if<std::string>(&v)) {
                stmt.bind(index, *s);
            } else {
                stmt.bind(index);
            }
        }
        std::vector<std::string> columns;
        std::vector<std::vector<SqlValue>> rows;
        if (wantRows) {
            const int count = stmt.getColumnCount();
            for (int i = 0; i < count; ++i) columns.emplace_back(stmt.getColumnName(i));
        }
        while (stmt.executeStep()) {
            if (!wantRows) continue;
            std::vector<SqlValue> row;
            row.reserve(columns.size());
            for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
                SQLite::Column col = stmt.getColumn(i);
                switch (col.getType()) {
                    case SQLITE_INTEGER: row.emplace_back(static_cast<long long>(col.getInt64())); break;
                    case SQLITE_FLOAT: row.emplace_back(col.getDouble()); break;
                    case SQLITE_NULL: row.emplace_back(SqlNull{}); break;
                    default: row.emplace_back(col.getString()); break;
                }
            }
            rows.push_back(std::move(row));
        }
        stmt.tryReset();
        result = ResultSet(std::move(columns), std::move(rows));
    } catch (const std::exception& e) {
        connection_->failed(e, sql);
        connection_->statements.erase(sql);
        result.reset();
    }
    return result;
}

std::optional<ResultSet> DB::executeQuery(const std::string& sql, const std::vector<SqlValue>& params) {
    return run(sql, params, true);
}

bool DB::executeUpdate(const std::string& sql, const std::vector<SqlValue>& params) {
    return run(sql, params, false).has_value();
}

int DB::lastChanges() {
    int changes = 0;
    queue_->sync([&] {
        if (connection_) changes = connection_->db.getChanges();
    });
    return changes;
}

bool DB::inTransaction(const std::function<bool()>& work) {
    bool ok = false;
    queue_->sync([&] {
        ensureOpen();
        if (transactionDepth_ > 0) {
            ok = work();
            return;
        }
        if (!connection_) {
            logError("the database is not open", "BEGIN");
            return;
        }
        if (!connection_->exec("BEGIN IMMEDIATE")) return;
        ++transactionDepth_;
        try {
            ok = work();
        } catch (const std::exception& e) {
            logError(e.what(), "transaction");
            ok = false;
        }
        --transactionDepth_;
        if (ok) ok = connection_->exec("COMMIT");
        // SQLite may have rolled the transaction back itself (a full disk, an I/O error): only a
        // transaction still open is rolled back here.
        if (!ok && sqlite3_get_autocommit(connection_->db.getHandle()) == 0) connection_->exec("ROLLBACK");
        recoverFromDamage();
    });
    return ok;
}

bool DB::isOpen() {
    bool open = false;
    queue_->sync([&] {
        ensureOpen();
        open = connection_ != nullptr;
    });
    return open;
}

void DB::closeDatabase() {
    queue_->sync([&] { connection_.reset(); });
}
