#include "core/store/KeyValueStore.h"

#include <cctype>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include "core/store/BlobHeadReader.h"
#include "core/store/DamagedDatabase.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/StoredFile.h"
#include "platform/runtime/Clock.h"

namespace {

void logFailure(const std::string& what, const std::exception& e) {
    platform::Log::line("key-value store: " + what + " failed: " + e.what());
}

}  // namespace

KeyValueStore::KeyValueStore(const std::filesystem::path& dbPath) : path_(dbPath) {
    std::lock_guard lock(mutex_);
    openLocked();
    // SQLite reads the file only at the first statement: read its schema now, so that a file that
    // is damaged or no database is replaced before anything is stored.
    runLocked("reading the schema", [this] { db_->exec("SELECT count(*) FROM sqlite_master"); });
}

void KeyValueStore::openLocked() {
    // A folder or a broken link in the file's place is kept aside: SQLite could open neither.
    // Neither is acted on here: what stays in the way makes the open below fail, and the store then
    // fails every operation with a log line.
    (void)platform::StoredFile::makeRoom(path_);
    // Its journal's and write-ahead log's places too, the only files SQLite makes beside it: a
    // folder, a pipe or a broken link there would fail every write of the database. A plain file
    // there is SQLite's own and holds what it kept.
    for (const char* companion : {"-journal", "-wal", "-shm"})
        (void)platform::StoredFile::makeRoom(path_.string() + companion);
    // The file holds login tokens: owner-only before SQLite first writes to it.
    (void)platform::StoredFile::makeOwnerOnly(path_);
    try {
        // The wrapper closes the handle when the open fails.
        db_ = std::make_unique<SQLite::Database>(
            path_.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_FULLMUTEX);
    } catch (const std::exception& e) {
        logFailure("opening " + path_.filename().string(), e);
        db_.reset();
    }
}

bool KeyValueStore::runLocked(const std::string& what, const std::function<void()>& work) {
    if (!db_) return false;
    try {
        work();
        return true;
    } catch (const std::exception& e) {
        logFailure(what, e);
        if (!DamagedDatabase::isDamage(e)) return false;
        // The file fails every statement on every start: keep it aside and go on with a fresh one
        // that has the tables made so far.
        db_.reset();
        if (!DamagedDatabase::keepAside(path_, e.what())) return false;
        openLocked();
        if (!db_) return false;
        for (const auto& table : tables_) {
            try {
                db_->exec(createStatement(table));
            } catch (const std::exception& again) {
                logFailure("creating table " + table, again);
                return false;
            }
        }
    }
    // Once more on the fresh file.
    try {
        work();
        return true;
    } catch (const std::exception& e) {
        logFailure(what, e);
        return false;
    }
}

std::string KeyValueStore::createStatement(const std::string& tableName) {
    return "CREATE TABLE IF NOT EXISTS " + tableName +
           " ( id TEXT NOT NULL, json TEXT NOT NULL, createdTime TEXT NOT NULL, PRIMARY KEY(id)) ";
}

KeyValueStore::~KeyValueStore() = default;

bool KeyValueStore::isOpen() const {
    std::lock_guard lock(mutex_);
    return db_ != nullptr;
}

bool KeyValueStore::isValidTableName(const std::string& tableName) {
    if (tableName.empty()) return false;
    for (unsigned char c : tableName)
        if (!(std::isalnum(c) || c == '_')) return false;
    return true;
}

bool KeyValueStore::createTableWithName(const std::string& tableName) {
    if (!isValidTableName(tableName)) return false;
    std::lock_guard lock(mutex_);
    if (!db_) return false;
    tables_.insert(tableName);
    return runLocked("creating table " + tableName, [&] { db_->exec(createStatement(tableName)); });
}

bool KeyValueStore::putDataObject(const std::string& bytes, const std::string& objectId, const std::string& tableName) {
    if (!isValidTableName(tableName)) return false;
    std::lock_guard lock(mutex_);
    if (!db_) {
        platform::Log::line("key-value store: not open, nothing written");
        return false;
    }
    const std::string sql = "REPLACE INTO " + tableName + " (id, json, createdTime) values (?, ?, ?)";
    auto write = [&] {
        SQLite::Statement statement(*db_, sql);
        statement.bind(1, objectId);
        statement.bind(2, bytes.data(), static_cast<int>(bytes.size()));
        statement.bind(3, platform::Clock::nowSeconds());
        statement.exec();
    };
    return runLocked("writing a row", write) || runLocked("writing a row again", write);
}

std::optional<KeyValueStore::DataItem> KeyValueStore::getDataItemById(const std::string& objectId,
                                                                      const std::string& tableName) {
    if (!isValidTableName(tableName)) return std::nullopt;
    std::lock_guard lock(mutex_);
    if (!db_) {
        platform::Log::line("key-value store: not open, nothing read");
        return std::nullopt;
    }
    std::optional<DataItem> item;
    runLocked("reading a row", [&] {
        item.reset();
        SQLite::Statement statement(*db_, "SELECT json, createdTime from " + tableName + " where id = ? Limit 1");
        statement.bind(1, objectId);
        if (!statement.executeStep()) return;
        SQLite::Column json = statement.getColumn(0);
        if (json.isNull()) return;
        item.emplace();
        item->itemId = objectId;
        item->bytes.assign(static_cast<const char*>(json.getBlob()), static_cast<std::size_t>(json.getBytes()));
        item->createdTime = statement.getColumn(1).getDouble();
    });
    return item;
}

std::optional<std::string> KeyValueStore::getDataObjectById(const std::string& objectId, const std::string& tableName) {
    auto item = getDataItemById(objectId, tableName);
    if (!item) return std::nullopt;
    return std::move(item->bytes);
}

std::vector<std::optional<std::string>> KeyValueStore::getObjectHeadsByIds(const std::vector<std::string>& objectIds,
                                                                           std::size_t headBytes,
                                                                           const std::string& tableName) {
    std::vector<std::optional<std::string>> heads(objectIds.size());
    if (!isValidTableName(tableName) || objectIds.empty()) return heads;
    std::lock_guard lock(mutex_);
    if (!db_) {
        platform::Log::line("key-value store: not open, nothing read");
        return heads;
    }
    runLocked("reading the heads of rows", [&] {
        heads.assign(objectIds.size(), std::nullopt);
        // One statement for every id, in one read transaction: preparing a statement and taking the
        // file's lock are most of the cost of a single small read.
        SQLite::Transaction transaction(*db_);
        SQLite::Statement statement(*db_, "SELECT substr(CAST(json AS BLOB), 1, ?) from " + tableName +
                                              " where id = ? Limit 1");
        statement.bind(1, static_cast<int64_t>(headBytes));
        for (std::size_t i = 0; i < objectIds.size(); ++i) {
            statement.bind(2, objectIds[i]);
            if (statement.executeStep()) {
                SQLite::Column head = statement.getColumn(0);
                if (!head.isNull())
                    heads[i].emplace(static_cast<const char*>(head.getBlob()), static_cast<std::size_t>(head.getBytes()));
            }
            statement.reset();
        }
        transaction.commit();
    });
    return heads;
}

std::vector<std::pair<std::string, std::string>> KeyValueStore::getObjectHeadsWithPrefix(const std::string& prefix,
                                                                                        std::size_t headBytes,
                                                                                        const std::string& tableName) {
    std::vector<std::pair<std::string, std::string>> heads;
    if (!isValidTableName(tableName)) return heads;
    std::lock_guard lock(mutex_);
    if (!db_) {
        platform::Log::line("key-value store: not open, nothing read");
        return heads;
    }
    // The ids from the prefix up to the first text past every id that begins with it (the prefix
    // with its last byte raised; none when every byte is the highest): a range of the id index.
    std::string end = prefix;
    while (!end.empty() && static_cast<unsigned char>(end.back()) == 0xFF) end.pop_back();
    if (!end.empty()) end.back() = static_cast<char>(static_cast<unsigned char>(end.back()) + 1);
    runLocked("reading the heads of rows", [&] {
        heads.clear();
        // The ids and row ids come from the id index alone; the heads are read through a blob
        // handle, which reads only the start of each value, while the statement keeps the rows read
        // in one read transaction.
        SQLite::Statement statement(*db_, "SELECT id, rowid from " + tableName + " where id >= ?" +
                                              (end.empty() ? "" : " and id < ?") + " order by id");
        statement.bind(1, prefix);
        if (!end.empty()) statement.bind(2, end);
        BlobHeadReader reader(db_->getHandle(), tableName, "json");
        while (statement.executeStep()) {
            if (auto head = reader.head(statement.getColumn(1).getInt64(), headBytes))
                heads.emplace_back(statement.getColumn(0).getString(), std::move(*head));
        }
    });
    return heads;
}

bool KeyValueStore::deleteObjectById(const std::string& objectId, const std::string& tableName) {
    if (!isValidTableName(tableName)) return false;
    std::lock_guard lock(mutex_);
    if (!db_) return false;
    return runLocked("deleting a row", [&] {
        SQLite::Statement statement(*db_, "DELETE from " + tableName + " where id = ?");
        statement.bind(1, objectId);
        statement.exec();
    });
}

namespace {

// " where" and a condition that holds for the ids beginning with none of `kept` (empty without any),
// with the values it binds, in order.
std::string notKept(const std::vector<std::string>& kept, std::vector<std::string>& values) {
    if (kept.empty()) return "";
    std::string condition = " where not (";
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0) condition += " or ";
        condition += "substr(id, 1, length(?)) = ?";
        values.push_back(kept[i]);
        values.push_back(kept[i]);
    }
    return condition + ")";
}

}  // namespace

bool KeyValueStore::hasAnyRow(const std::string& tableName, const std::vector<std::string>& kept) {
    if (!isValidTableName(tableName)) return false;
    std::lock_guard lock(mutex_);
    if (!db_) return false;
    bool any = false;
    runLocked("looking for a row", [&] {
        std::vector<std::string> values;
        SQLite::Statement statement(*db_, "SELECT 1 from " + tableName + notKept(kept, values) + " Limit 1");
        for (std::size_t i = 0; i < values.size(); ++i) statement.bind(static_cast<int>(i + 1), values[i]);
        any = statement.executeStep();
    });
    return any;
}

bool KeyValueStore::clearTable(const std::string& tableName, const std::vector<std::string>& kept) {
    if (!isValidTableName(tableName)) return false;
    std::lock_guard lock(mutex_);
    if (!db_) return false;
    return runLocked("clearing table " + tableName, [&] {
        std::vector<std::string> values;
        SQLite::Statement statement(*db_, "DELETE from " + tableName + notKept(kept, values));
        for (std::size_t i = 0; i < values.size(); ++i) statement.bind(static_cast<int>(i + 1), values[i]);
        statement.exec();
    });
}
