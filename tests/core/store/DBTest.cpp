/*
 * Checks what DB does to its SQLite file at a start and how its statements behave afterwards. A
 * start creates missing tables and columns, takes over a file from the earlier location and
 * repairs rows that earlier versions wrote; tests for this prepare a file by hand, let DB open it
 * through instance() or storetest::restart(), then compare schema, rows and captured log lines.
 * Other tests run executeUpdate, executeQuery and inTransaction on the open database. The tests
 * share the one DB instance, so a test that edits the file directly closes the database first or
 * acts before it is opened.
 */
#include "core/store/DB.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <fstream>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/core/store/StoreTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace fs = std::filesystem;
using storetest::columnsOf;

namespace {

// The columns are in the order of a newly created table; a migrated table holds the same names,
// possibly in another order.
struct TableColumns {
    const char* table;
    std::vector<std::string> columns;
};

// Built once on the first call and shared by the tests that check a whole schema. A column added
// to the store has to be added here at the position a new file gives it, or the new-file test
// fails.
const std::vector<TableColumns>& expectedTables() {
    static const std::vector<TableColumns> tables = {
        {"book_info", {"book_id", "book_name", "grade_score", "author", "part_max", "book_states", "coverurl",
                       "update_time", "parturl", "partversion"}},
        {"read_history", {"id", "book_id", "part_id", "part_number", "create_time", "page_number", "part_size",
                          "total_page", "update_time"}},
        {"bigbook_source_info", {"book_id", "bigbook_id", "source_name", "updatemsg", "updatetime",
                                 "progresstype", "totalpart", "indexnum"}},
        {"bigbook_readpart", {"bigbook_id", "book_id", "part_id", "part_number", "total_size", "total_page",
                              "part_name"}},
        {"search_history", {"id", "keyword", "key_type", "create_time"}},
        {"book_download_table", {"book_id", "create_timestamp", "update_time", "download_state"}},
        {"part_download_table", {"book_id", "part_id", "part_number", "total_size", "create_timestamp",
                                 "total_page", "status", "finish_page", "fail_page", "name", "parturl",
                                 "partversion", "pages_unflushed"}},
        {"page_download_table", {"book_id", "part_id", "page_id", "url", "status", "page_number", "referer", "file_size",
                                 "file_crc"}},
        {"bigbook_info", {"bigbook_id", "bigbook_author", "bigbook_name", "coverurl", "bigbook_brief", "key_name",
                          "subject_name", "discusscount", "gradescore", "iscollected", "updatetime",
                          "read_bookid", "updatecount", "communitysectionid", "update_part_name",
                          "readpart_name", "ishistory", "extensionimage", "bestdiscuss", "updatedetail",
                          "ranking", "readernum", "progresstype", "adgroupid", "needpagediscuss"}},
    };
    return tables;
}

// The tables as the first versions created them, before any column was added.
void writeOriginalDatabase(const fs::path& path, bool withRow) {
    // SQLite creates the file but not its folders, so the folder of path must exist. The
    // connection closes when the function returns, before DB opens the same file.
    SQLite::Database db(path.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // Four of the nine tables are enough: a start has to create the other five and to add columns
    // to these. bigbook_info, for one, has 13 columns here and 25 after migration.
    db.exec("CREATE TABLE book_info (book_id smallint PRIMARY KEY DEFAULT NULL, book_name varchar(100), "
            "grade_score float, author varchar(100), part_max smallint DEFAULT NULL, book_states smallint DEFAULT NULL, "
            "coverurl varchar, update_time text)");
    db.exec("CREATE TABLE part_download_table (book_id integer NOT NULL, part_id integer NOT NULL, "
            "part_number integer DEFAULT (0), total_size float DEFAULT (0), create_timestamp text DEFAULT (0), "
            "total_page integer DEFAULT (0), status integer NOT NULL DEFAULT (0), finish_page integer NOT NULL DEFAULT (0), "
            "fail_page integer NOT NULL DEFAULT (0), PRIMARY KEY (book_id, part_id))");
    db.exec("CREATE TABLE page_download_table (book_id integer NOT NULL, part_id integer NOT NULL, "
            "page_id text NOT NULL DEFAULT (null), url text, status integer DEFAULT (0), page_number integer, "
            "PRIMARY KEY (book_id, part_id, page_id))");
    db.exec("CREATE TABLE bigbook_info (bigbook_id integer PRIMARY KEY, bigbook_author varchar(100), "
            "bigbook_name varchar(100), coverurl varchar, bigbook_brief text, key_name text, subject_name text, "
            "discusscount integer, gradescore float, iscollected boolean, updatetime text, read_bookid integer, "
            "updatecount integer)");
    // The rows mark where a database came from: if they are found after a start, the content of
    // this file was used.
    if (withRow) {
        db.exec("insert into bigbook_info(bigbook_id, bigbook_name, iscollected) values (77, '旧漫画', 1)");
        db.exec("insert into book_info(book_id, book_name) values (5, 'old station')");
    }
}

class DBTest : public testsupport::PlatformTest {
protected:
    std::string path() const { return (home() / "Documents" / "Main.sqlite").string(); }
};

TEST_F(DBTest, NewFileGetsEveryTableWithEveryColumnAndIsOwnerOnly) {
    ASSERT_TRUE(DB::instance().isOpen());
    for (const auto& t : expectedTables()) {
        EXPECT_EQ(columnsOf(path(), t.table), t.columns) << t.table;
    }
    // SQLite makes sqlite_sequence by itself once a table uses AUTOINCREMENT, so its presence
    // shows that at least one table does.
    EXPECT_EQ(storetest::schemaOf(path()).count("sqlite_sequence"), 1u);
    EXPECT_TRUE(platform::UserDefaults::standard().boolForKey(DB::nameColumnFlagKey()));
    struct stat st {};
    ASSERT_EQ(::stat(path().c_str(), &st), 0);
    // 0600 is read and write for the owner and nothing for others; the mask 0777 removes the file
    // type bits that st_mode also holds.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(platform::Log::captured().empty());
}

TEST_F(DBTest, EarlierFileIsMovedAndMigrated) {
    fs::path earlier = home() / "Library" / "Caches" / "StoreDB.sqlite";
    writeOriginalDatabase(earlier, true);

    ASSERT_TRUE(DB::instance().isOpen());
    // Moved, not copied: the home keeps one file of the store.
    EXPECT_FALSE(fs::exists(earlier));
    for (const auto& t : expectedTables()) {
        auto columns = columnsOf(path(), t.table);
        // SQLite appends an added column at the end of the table, so a migrated table can differ
        // in order from a new one; sets compare the names alone.
        EXPECT_EQ(std::set<std::string>(columns.begin(), columns.end()),
                  std::set<std::string>(t.columns.begin(), t.columns.end()))
            << t.table;
    }
    // The last two columns did not exist when row 77 was written: the first must come out as NULL
    // and the second must read as false.
    auto rs = DB::instance().executeQuery("select bigbook_name, iscollected, communitysectionid, ishistory "
                                          "from bigbook_info where bigbook_id=?", {77LL});
    ASSERT_TRUE(rs && rs->next());
    EXPECT_EQ(rs->stringForColumn("bigbook_name"), "旧漫画");
    EXPECT_TRUE(rs->boolForColumn("iscollected"));
    EXPECT_TRUE(rs->columnIsNull("communitysectionid"));
    EXPECT_FALSE(rs->boolForColumn("ishistory"));
    EXPECT_EQ(storetest::countRows("select count(*) from book_info"), 1);
}

// The earlier file is moved into place once: a later start that finds no database (its file kept
// aside as damaged, or removed) begins a new one, and rows of the earlier file that were changed or
// deleted since do not come back.
TEST_F(DBTest, TheEarlierFileDoesNotComeBackOnceMoved) {
    writeOriginalDatabase(home() / "Library" / "Caches" / "StoreDB.sqlite", true);
    ASSERT_TRUE(DB::instance().isOpen());
    ASSERT_TRUE(DB::instance().executeUpdate("delete from bigbook_info where bigbook_id=?", {77LL}));
    DB::instance().closeDatabase();
    // The -wal and -shm files belong to the database being removed and must not meet the new one.
    // fs::remove accepts a missing file.
    for (const auto* suffix : {"", "-wal", "-shm"}) fs::remove(path() + suffix);
    storetest::restart();
    EXPECT_EQ(storetest::countRows("select count(*) from bigbook_info"), 0);
    // This row was not deleted above, so its absence shows that the store began empty instead of
    // reusing the earlier content.
    EXPECT_EQ(storetest::countRows("select count(*) from book_info"), 0);
}

TEST_F(DBTest, ExistingMainFileWinsOverTheEarlierFile) {
    writeOriginalDatabase(home() / "Library" / "Caches" / "StoreDB.sqlite", true);
    writeOriginalDatabase(path(), false);
    ASSERT_TRUE(DB::instance().isOpen());
    // Only the earlier file had a row, so 0 means the main file was kept. Its old 13-column table
    // still has to be brought to 25.
    EXPECT_EQ(storetest::countRows("select count(*) from bigbook_info"), 0);
    EXPECT_EQ(columnsOf(path(), "bigbook_info").size(), 25u);
    // The earlier file beside it is the copy an earlier version carried over and left: it goes.
    EXPECT_FALSE(fs::exists(home() / "Library" / "Caches" / "StoreDB.sqlite"));
}

TEST_F(DBTest, SecondStartChangesNothing) {
    DB::instance();
    auto before = storetest::schemaOf(path());
    platform::Log::clearCaptured();
    storetest::restart();
    storetest::restart();
    EXPECT_EQ(storetest::schemaOf(path()), before);
    // The text after << is evaluated only when the check fails, and then the list has an entry;
    // front() on an empty list would be undefined behaviour.
    EXPECT_TRUE(platform::Log::captured().empty()) << platform::Log::captured().front();
}

TEST_F(DBTest, ResetSettingsWithNameColumnPresentKeepsTheDatabaseWorking) {
    DB::instance();
    ASSERT_TRUE(DB::instance().executeUpdate("insert into part_download_table(book_id, part_id, name) values (?,?,?)",
                                             {1LL, 2LL, std::string("第一话")}));
    // With the flag gone, a start that relied on it would try to add name a second time, which
    // SQLite refuses as a duplicate column. The row inserted above shows that the table was not
    // made anew.
    EXPECT_TRUE(platform::UserDefaults::standard().removeObject(DB::nameColumnFlagKey()));
    storetest::restart();
    auto columns = columnsOf(path(), "part_download_table");
    EXPECT_EQ(std::count(columns.begin(), columns.end(), "name"), 1);
    EXPECT_TRUE(platform::UserDefaults::standard().boolForKey(DB::nameColumnFlagKey()));
    auto rs = DB::instance().executeQuery("select name from part_download_table where book_id=?", {1LL});
    ASSERT_TRUE(rs && rs->next());
    EXPECT_EQ(rs->stringForColumn("name"), "第一话");
}

// Whether part_download_table has its name column is read from the table itself at every start:
// the settings' flag (kept for earlier versions, which skip the column when it is set) may say the
// opposite of the file, as when the file was replaced or a start was killed between the two writes.
TEST_F(DBTest, TheNameColumnFollowsTheTableWhateverTheFlagSays) {
    struct Case {
        const char* name;
        std::optional<bool> flag;  // absent: the key is not stored
        bool columnInFile;
    };
    // The first and last cases need the column added, the middle two must leave the one that is
    // there; in none does the outcome depend on the flag.
    const std::vector<Case> cases = {
        {"the flag says added, the file lacks the column", true, false},
        {"no flag, the file has the column", std::nullopt, true},
        {"the flag says not added, the file has the column", false, true},
        {"no flag, the file lacks the column", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // DB must let go of the file before it is removed, or its connection would go on using the
        // deleted one.
        DB::instance().closeDatabase();
        fs::remove(path());
        fs::remove(path() + "-wal");
        fs::remove(path() + "-shm");
        {
            SQLite::Database db(path(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            // The optional column stands before PRIMARY KEY because SQL wants table constraints
            // after all columns. The other tables are absent and are left to the start.
            db.exec(std::string("CREATE TABLE part_download_table (book_id integer NOT NULL, part_id integer NOT "
                                "NULL, part_number integer DEFAULT (0), total_size float DEFAULT (0), "
                                "create_timestamp text DEFAULT (0), total_page integer DEFAULT (0), status integer "
                                "NOT NULL DEFAULT (0), finish_page integer NOT NULL DEFAULT (0), fail_page integer "
                                "NOT NULL DEFAULT (0)") +
                    (c.columnInFile ? ", name text" : "") + ", PRIMARY KEY (book_id, part_id))");
        }
        auto& settings = platform::UserDefaults::standard();
        if (c.flag) ASSERT_TRUE(settings.setBool(DB::nameColumnFlagKey(), *c.flag));
        else ASSERT_TRUE(settings.removeObject(DB::nameColumnFlagKey()));
        storetest::restart();

        auto columns = columnsOf(path(), "part_download_table");
        EXPECT_EQ(std::count(columns.begin(), columns.end(), "name"), 1);
        EXPECT_TRUE(DB::instance().executeUpdate(
            "insert into part_download_table(book_id, part_id, name) values (?,?,?)", {1LL, 2LL, std::string("第一话")}));
        // The flag an earlier version reads says what the file holds.
        EXPECT_TRUE(settings.boolForKey(DB::nameColumnFlagKey()));
    }
}

TEST_F(DBTest, NameColumnAfterTheLaterColumnsOnAnOlderFile) {
    {
        // The block closes this connection before DB opens the file. The table has parturl and
        // partversion but no name, so name ends up behind two columns that follow it in a new
        // file.
        SQLite::Database db(path(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("CREATE TABLE part_download_table (book_id integer NOT NULL, part_id integer NOT NULL, "
                "part_number integer DEFAULT (0), total_size float DEFAULT (0), create_timestamp text DEFAULT (0), "
                "total_page integer DEFAULT (0), status integer NOT NULL DEFAULT (0), finish_page integer NOT NULL "
                "DEFAULT (0), fail_page integer NOT NULL DEFAULT (0), parturl text, partversion text, "
                "PRIMARY KEY (book_id, part_id))");
    }
    ASSERT_TRUE(DB::instance().isOpen());
    auto columns = columnsOf(path(), "part_download_table");
    // The file's 11, then name, then the one later column the file lacks.
    ASSERT_EQ(columns.size(), 13u);
    EXPECT_EQ(columns[11], "name");
    EXPECT_EQ(columns[12], "pages_unflushed");
}

TEST_F(DBTest, TextsRoundTripThroughBoundParameters) {
    // "(null)" must stay a text and "" must not turn into NULL: the query below would find no row
    // then, since a comparison with NULL is never true in SQL.
    const std::vector<std::string> texts = {
        "it's", "100% 完结", "'; drop table search_history; --", "(null)", "",
        std::string(2000, 'x') + "长篇的中文文本，包含标点：“引号”与『书名号』。",
    };
    for (const auto& text : texts) {
        ASSERT_TRUE(DB::instance().executeUpdate("insert into search_history(keyword, key_type, create_time) "
                                                 "values (?, ?, ?)", {text, 2LL, std::string("t")}));
        auto rs = DB::instance().executeQuery("select keyword from search_history where keyword=?", {text});
        ASSERT_TRUE(rs && rs->next()) << text;
        EXPECT_EQ(rs->stringForColumn("keyword"), text);
    }
    EXPECT_EQ(storetest::countRows("select count(*) from search_history"), static_cast<long long>(texts.size()));
}

TEST_F(DBTest, ColumnGettersFollowTheStoredKinds) {
    // 9007199254740993 is 2^53 + 1, the first whole number a double can't hold; read through a
    // double it would end in 992. part_number is left out so that its default is used.
    ASSERT_TRUE(DB::instance().executeUpdate(
        "insert into bigbook_readpart(bigbook_id, book_id, part_id, total_size, part_name) values (?,?,?,?,?)",
        {1LL, 9007199254740993LL, SqlValue(SqlNull{}), 2.5, SqlValue(SqlNull{})}));
    auto rs = DB::instance().executeQuery("select * from bigbook_readpart");
    ASSERT_TRUE(rs);
    // A result set starts before its first row, so a getter has nothing to give until next() has
    // returned true.
    EXPECT_FALSE(rs->stringForColumn("book_id"));  // before the first row
    ASSERT_TRUE(rs->next());
    EXPECT_EQ(rs->longForColumn("book_id"), 9007199254740993LL);
    // A NULL reads as 0 through the integer getter, so code that must tell NULL from 0 needs
    // columnIsNull or the optional that stringForColumn returns.
    EXPECT_EQ(rs->longForColumn("part_id"), 0);
    EXPECT_EQ(rs->stringForColumn("part_name"), std::nullopt);
    EXPECT_EQ(rs->stringForColumn("book_id"), "9007199254740993");
    EXPECT_DOUBLE_EQ(rs->doubleForColumn("total_size"), 2.5);
    EXPECT_EQ(rs->longForColumn("part_number"), 0);  // column default
    EXPECT_FALSE(rs->next());
}

TEST_F(DBTest, FailingStatementsAnswerSoftlyAndLog) {
    EXPECT_FALSE(DB::instance().executeQuery("select nothing from nowhere"));
    EXPECT_FALSE(DB::instance().executeUpdate("insert into bigbook_info(bigbook_id) values (?)", {std::string("x"), 2LL}));
    ASSERT_TRUE(DB::instance().executeUpdate("insert into bigbook_info(bigbook_id) values (?)", {1LL}));
    // bigbook_id is the primary key, so the same id a second time is a constraint failure.
    EXPECT_FALSE(DB::instance().executeUpdate("insert into bigbook_info(bigbook_id) values (?)", {1LL}));
    EXPECT_GE(platform::Log::captured().size(), 3u);
    // The cached statement is usable after its failure.
    EXPECT_TRUE(DB::instance().executeUpdate("insert into bigbook_info(bigbook_id) values (?)", {2LL}));
    // Matching no row is a success; false is kept for statements that fail.
    EXPECT_TRUE(DB::instance().executeUpdate("update bigbook_info set iscollected=1 where bigbook_id=?", {999LL}));
}

TEST_F(DBTest, TransactionCommitsOrRollsBackAsAUnit) {
    // Answers false when the row can't be added, and && then stops the sequence, so the function
    // given to inTransaction returns whether its steps worked.
    auto insert = [](long long id) {
        return DB::instance().executeUpdate("insert into bigbook_info(bigbook_id) values (?)", {id});
    };
    EXPECT_TRUE(DB::instance().inTransaction([&] { return insert(1) && insert(2); }));
    // Row 3 goes in, then row 1 hits the existing key; the false result takes row 3 out again.
    EXPECT_FALSE(DB::instance().inTransaction([&] { return insert(3) && insert(1); }));
    // An exception ends in a rollback and a false answer and does not reach the caller. The return
    // after the throw gives the lambda its bool type.
    EXPECT_FALSE(DB::instance().inTransaction([&] {
        insert(4);
        throw std::runtime_error("stop");
        return true;
    }));
    // SQLite does not allow BEGIN inside a transaction, so the inner call can't simply start its
    // own; both must still answer true. Rows 1, 2 and 5 remain.
    EXPECT_TRUE(DB::instance().inTransaction([&] { return DB::instance().inTransaction([&] { return insert(5); }); }));
    EXPECT_EQ(storetest::countRows("select count(*) from bigbook_info"), 3);
    EXPECT_EQ(storetest::countRows("select count(*) from bigbook_info where bigbook_id in (3, 4)"), 0);
}

TEST_F(DBTest, StatementsFromManyThreadsRunOneAtATime) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i) {
                // Ids run from t * 1000 to t * 1000 + 49, so the threads never meet on a key and a
                // failed insert points to them disturbing each other. 4 times 50 gives the 200
                // rows.
                long long id = t * 1000 + i;
                // The query and the insert belong together: the result set is still open while the
                // insert runs, and no other thread's statement may come between.
                EXPECT_TRUE(DB::instance().inTransaction([&] {
                    auto rs = DB::instance().executeQuery("select count(*) from bigbook_info where bigbook_id=?", {id});
                    return rs && rs->next() &&
                           DB::instance().executeUpdate("insert into bigbook_info(bigbook_id) values (?)", {id});
                }));
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(storetest::countRows("select count(*) from bigbook_info"), 200);
}

TEST_F(DBTest, ReadOnlyDatabaseReadsButRefusesWrites) {
    EXPECT_TRUE(DB::instance().executeUpdate("insert into search_history(keyword, key_type, create_time) values ('a', 2, 't')"));
    DB::instance().closeDatabase();
    {
        // A file whose write version is above 2 opens read-only, whoever runs the tests.
        std::fstream f(path(), std::ios::in | std::ios::out | std::ios::binary);
        // Byte 18 of an SQLite file holds the write version and byte 19 the read version. The
        // second is left alone, so the file can still be read; opening with in as well as out
        // keeps the rest of the content.
        f.seekp(18);
        f.put(static_cast<char>(3));
    }
    platform::Log::clearCaptured();
    storetest::restart();
    EXPECT_EQ(storetest::countRows("select count(*) from search_history"), 1);
    EXPECT_FALSE(DB::instance().executeUpdate("delete from search_history"));
    EXPECT_FALSE(platform::Log::captured().empty());
    EXPECT_EQ(storetest::countRows("select count(*) from search_history"), 1);
}

// An earlier version's history write set readpart_name to "未看" whatever had been read. The next
// start puts the name of the last read chapter in where bigbook_readpart names one; a name that
// disagrees with the chapter bigbook_readpart names (another chapter, none, an empty one) follows it
// too, bigbook_readpart being the record; a row without a named last read chapter stays; a start that can't write (here a file that opens read-only, as a full disk
// refuses the change) goes on and leaves it to the next start; a further start changes nothing.
TEST_F(DBTest, AHistoryRowAnEarlierVersionMarkedNotReadIsPutRightAtTheNextStart) {
    // lastRead and lastReadNamed together give three states: no bigbook_readpart row, a row with a
    // name (possibly empty), and a row whose name is NULL. For the last, lastRead must hold
    // something, or the row would be skipped.
    struct Case {
        const char* what;
        std::optional<std::string> stored;    // readpart_name as the earlier version left it (nothing: NULL)
        std::optional<std::string> lastRead;  // bigbook_readpart's part_name (nothing: no row)
        std::optional<std::string> expected;  // readpart_name after the start
        bool lastReadNamed = true;            // the row's part_name is NULL when false
    };
    // Four of the seven change: the first, where "未看" gives way to 第2话, and the last three. The
    // two log lines of the repair report them as 1 and 3 rows.
    const std::vector<Case> cases = {
        {"marked not read, 第2话 read last", "未看", "第2话", "第2话"},
        {"marked not read, nothing read", "未看", std::nullopt, "未看"},
        {"marked not read, a chapter read without a name", "未看", std::string(), "未看", false},
        {"marked not read, a chapter read with an empty name", "未看", std::string(), "未看"},
        {"read to 第3话, 第5话 read last", "第3话", "第5话", "第5话"},
        {"no name, 第4话 read last", std::nullopt, "第4话", "第4话"},
        {"an empty name, 第6话 read last", std::string(), "第6话", "第6话"},
    };
    DB::instance();
    DB::instance().closeDatabase();
    {
        SQLite::Database db(path(), SQLite::OPEN_READWRITE);
        long long id = 0;
        for (const auto& c : cases) {
            // Ids count from 1 in the order of the cases, so the names read back in id order line
            // up with them by index.
            ++id;
            SQLite::Statement row(db, "insert into bigbook_info(bigbook_id, bigbook_name, ishistory, readpart_name) "
                                      "values (?, ?, 1, ?)");
            row.bind(1, static_cast<int64_t>(id));
            row.bind(2, c.what);
            if (c.stored) row.bind(3, *c.stored);
            else row.bind(3);
            row.exec();
            if (!c.lastRead) continue;
            SQLite::Statement read(db, "insert into bigbook_readpart(bigbook_id, book_id, part_id, part_name) "
                                       "values (?, 900, 3, ?)");
            read.bind(1, static_cast<int64_t>(id));
            if (c.lastReadNamed) read.bind(2, *c.lastRead);
            else read.bind(2);
            read.exec();
        }
    }
    // Reads the file through its own read-only connection, so it sees what was stored and not what
    // DB would put right when it opens.
    const auto names = [&] {
        std::vector<std::optional<std::string>> stored;
        SQLite::Database db(path(), SQLite::OPEN_READONLY);
        SQLite::Statement q(db, "select readpart_name from bigbook_info order by bigbook_id");
        while (q.executeStep())
            stored.push_back(q.getColumn(0).isNull() ? std::nullopt : std::optional(q.getColumn(0).getString()));
        return stored;
    };
    const auto before = names();
    // Writes the version byte of the file header: 3 makes the next start read-only, 2 lets it
    // write again. DB has to be closed at that time.
    const auto setWriteVersion = [&](char version) {
        std::fstream f(path(), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(18);
        f.put(version);
    };

    // A start that can't write: nothing changes and the start goes on.
    setWriteVersion(3);
    platform::Log::clearCaptured();
    storetest::restart();
    EXPECT_EQ(storetest::countRows("select count(*) from bigbook_info"), static_cast<long long>(cases.size()));
    DB::instance().closeDatabase();
    EXPECT_EQ(names(), before);
    const auto logged = platform::Log::captured();
    EXPECT_NE(std::find(logged.begin(), logged.end(),
                        "what an earlier version stored is not repaired; tried again at the next start"),
              logged.end());

    // The next start that can.
    setWriteVersion(2);
    platform::Log::clearCaptured();
    storetest::restart();
    DB::instance().closeDatabase();
    const auto after = names();
    ASSERT_EQ(after.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(after[i], cases[i].expected) << cases[i].what;
    // The whole log is compared, so the order of the repairs counts: the "未看" row is done first
    // and is not counted again by the second repair, which takes the three rows with another name,
    // NULL or an empty one.
    EXPECT_EQ(platform::Log::captured(),
              (std::vector<std::string>{
                  "repaired what an earlier version stored: the history's last read chapter (1 row)",
                  "repaired what an earlier version stored: the chapter read, where the history names another chapter (3 rows)"}));

    // And a further start changes nothing.
    platform::Log::clearCaptured();
    storetest::restart();
    DB::instance().closeDatabase();
    EXPECT_EQ(names(), after);
    EXPECT_TRUE(platform::Log::captured().empty()) << platform::Log::captured().front();
}

// Reading positions stored past their chapter's end (the page of a chapter list's count kept over
// a page list that brought fewer pages, a chapter that became shorter) or before its first page. The
// next start brings each within the chapter: a finished download's page rows first (its count
// becomes theirs, also where the page lay within it), then the count stored with the position, then page 1; other rows stay as they are,
// and a further start changes nothing.
TEST_F(DBTest, ReadingPositionsStoredOutsideTheirChapterArePutWithinItAtTheNextStart) {
    // downloadedPages has three meanings: above 0, that many page rows; 0, no download at all; -1,
    // a finished download without page rows, since only 0 skips the part row and the page loop
    // then runs zero times.
    struct Case {
        const char* what;
        std::optional<long long> page;  // page_number as stored (nothing: NULL)
        long long totalPage;
        long long downloadedPages;      // page rows of a finished download (0: not downloaded)
        std::string expected;           // "page|total" after the start
    };
    // 12 of 18 with 16 files keeps page 12 and takes 16 as its count. 20 of 18 has no page rows to
    // go by, so the stored 18 is the limit. Where the count is 0 there is no end to measure
    // against, and page 7 stays.
    const std::vector<Case> cases = {
        {"18 of 16", 18, 16, 0, "16|16"},
        {"16 of 16", 16, 16, 0, "16|16"},
        {"18 of 18, 16 files downloaded", 18, 18, 16, "16|16"},
        {"12 of 18, 16 files downloaded", 12, 18, 16, "12|16"},
        {"20 of 18, a download of no page rows", 20, 18, -1, "18|18"},
        {"0 of 16", 0, 16, 0, "1|16"},
        {"NULL of 16", std::nullopt, 16, 0, "1|16"},
        {"7 of no count", 7, 0, 0, "7|0"},
    };
    DB::instance();
    DB::instance().closeDatabase();
    {
        SQLite::Database db(path(), SQLite::OPEN_READWRITE);
        long long book = 0;
        for (const auto& c : cases) {
            ++book;
            SQLite::Statement row(db, "insert into read_history(book_id, part_id, part_number, page_number, total_page) "
                                      "values (?, 5, 5, ?, ?)");
            row.bind(1, static_cast<int64_t>(book));
            if (c.page) row.bind(2, static_cast<int64_t>(*c.page));
            else row.bind(2);
            row.bind(3, static_cast<int64_t>(c.totalPage));
            row.exec();
            if (c.downloadedPages == 0) continue;
            SQLite::Statement part(db, "insert into part_download_table(book_id, part_id, status) values (?, 5, 6)");
            part.bind(1, static_cast<int64_t>(book));
            part.exec();
            for (long long p = 0; p < c.downloadedPages; ++p) {
                SQLite::Statement page(db, "insert into page_download_table(book_id, part_id, page_id, page_number) "
                                           "values (?, 5, ?, ?)");
                page.bind(1, static_cast<int64_t>(book));
                page.bind(2, std::to_string(p));
                page.bind(3, static_cast<int64_t>(p + 1));
                page.exec();
            }
        }
    }
    // SQLiteCpp reads a NULL as an empty text, so a page left NULL would show as "|16" and fail
    // against "1|16".
    const auto positions = [&] {
        std::vector<std::string> stored;
        SQLite::Database db(path(), SQLite::OPEN_READONLY);
        SQLite::Statement q(db, "select page_number, total_page from read_history order by book_id");
        while (q.executeStep()) stored.push_back(q.getColumn(0).getString() + "|" + q.getColumn(1).getString());
        return stored;
    };

    platform::Log::clearCaptured();
    storetest::restart();
    DB::instance().closeDatabase();
    const auto after = positions();
    ASSERT_EQ(after.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(after[i], cases[i].expected) << cases[i].what;
    // Six rows change and each is counted once: 18 of 18 by the first line, 12 of 18 by the
    // second, 18 of 16 and 20 of 18 by the third, 0 and NULL by the fourth. The first repair sets
    // the count as well, or the second would report 2 rows.
    EXPECT_EQ(platform::Log::captured(),
              (std::vector<std::string>{
                  "repaired what an earlier version stored: reading positions past a downloaded chapter's pages (1 row)",
                  "repaired what an earlier version stored: the page count of a downloaded chapter's reading position (1 row)",
                  "repaired what an earlier version stored: reading positions past their chapter's page count (2 rows)",
                  "repaired what an earlier version stored: reading positions before the first page (2 rows)"}));

    platform::Log::clearCaptured();
    storetest::restart();
    DB::instance().closeDatabase();
    EXPECT_EQ(positions(), after);
    EXPECT_TRUE(platform::Log::captured().empty()) << platform::Log::captured().front();
}

TEST_F(DBTest, ClosedDatabaseFailsSoftly) {
    DB::instance().closeDatabase();
    // The result of a failed query tests false, so callers check it before next(); no exception
    // leaves the call.
    EXPECT_FALSE(DB::instance().executeQuery("select 1"));
    EXPECT_FALSE(DB::instance().executeUpdate("delete from search_history"));
    storetest::restart();
    EXPECT_TRUE(DB::instance().executeQuery("select 1"));
}

}  // namespace
