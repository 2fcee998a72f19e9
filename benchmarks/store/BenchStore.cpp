// Writing one reading position through the table operators against the same rows written by one
// raw SQLite transaction, side by side, and listing the reading history of 1,000 comics.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "benchmarks/support/BenchmarkHome.h"
#include "core/store/DB.h"
#include "core/store/DBOperator_bigbook_info.h"
#include "core/store/DBOperator_bigbook_readpart.h"
#include "core/store/DBOperator_read_history.h"
#include "core/store/DBSchema.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/Log.h"

namespace fs = std::filesystem;

namespace {

// Comics are numbered from 1 to this count, and the write benchmarks cycle through the same range,
// so every position they write belongs to a row that was set up beforehand.
constexpr long long kComics = 1000;

// Builds the chapter used by the set-up and by all the write benchmarks. For n = 3 the id is
// "100003" and the name is "第3话 It's 100%". The id must stay purely numeric, because the raw
// connection converts it with std::stoll, which throws on text without a number.
BookPart chapterNumber(long long n) {
    BookPart part;
    part.part_id = std::to_string(100000 + n);
    part.partnumber = n;
    part.partsize = 1.5f;
    part.totalpage = 24;
    part.partName = "第" + std::to_string(n) + "话 It's 100%";
    return part;
}

// 1,000 comics in the reading history, each with a reading position and a last read chapter.
void fillDatabase() {
    // All 3,000 writes share one transaction, which spares a commit for each of them.
    const bool filled = DB::instance().inTransaction([] {
        for (long long id = 1; id <= kComics; ++id) {
            BigBook b;
            b.bigbook_id = id;
            b.bigbook_name = "漫画" + std::to_string(id);
            b.bigbook_author = "作者";
            b.bigbook_brief = "简介";
            b.updatedate = "2026-03-14 15:09:26";
            b.ishistory = true;
            // A comic's book id is its own id plus 10000, so comic 1 has book 10001 and comic
            // 1,000 has book 11000. The write benchmarks repeat this sum and would miss the stored
            // rows if it changed here alone.
            b.read_bookid = 10000 + id;
            // The three calls are joined by ||, so the first one that fails skips the rest and
            // ends the fill.
            if (!DBOperator_bigbook_info::tryUpdateBigBookInfo(b) ||
                !DBOperator_read_history::insertReadHistoryWithBookID(10000 + id, chapterNumber(1), 1) ||
                !DBOperator_bigbook_readpart::tryUpdateBigBookReadPartInfo(chapterNumber(1), id, 10000 + id))
                return false;
        }
        return true;
    });
    requireStored(filled, "the reading history");
}

// Works on a database file of its own, built from the application's schema, so its writes do not
// compete with the operators for a lock. The constructor creates the tables and one row per comic
// in each, and writePosition then only updates those rows.
class RawConnection {
public:
    explicit RawConnection(const std::string& path) {
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
        exec("PRAGMA journal_mode=WAL");  // the same journal mode as the database the operators use
        exec("PRAGMA synchronous=NORMAL");
        // The tables must exist before the loop below can add columns to them, and both must be
        // done before the statements at the end are prepared, since SQLite resolves table and
        // column names at that point.
        for (const auto& create : DBSchema::createStatements()) exec(create);
        for (const auto& added : DBSchema::addedColumns()) {
            exec(std::string("ALTER TABLE ") + added.table + " ADD COLUMN " + added.column + " " + added.type);
        }
        exec("BEGIN");
        // An update without a matching row changes nothing and would cost less than a real write,
        // so each comic gets its three rows first. The part and book ids of 1 are placeholders
        // that the first written position replaces.
        for (long long id = 1; id <= kComics; ++id) {
            exec("insert into bigbook_info(bigbook_id, ishistory) values (" + std::to_string(id) + ", 1)");
            exec("insert into read_history(book_id, part_id) values (" + std::to_string(10000 + id) + ", 1)");
            exec("insert into bigbook_readpart(bigbook_id, book_id) values (" + std::to_string(id) + ", 1)");
        }
        exec("COMMIT");
        countHistory_ = prepare("select count(*) from read_history where book_id=?");
        updateHistory_ = prepare("update read_history set part_id=?,part_number=?,page_number=?,create_time=?,"
                                 "part_size=?,total_page=? where book_id=?");
        countReadPart_ = prepare("select count(*) from bigbook_readpart where bigbook_id=?");
        updateReadPart_ = prepare("update bigbook_readpart set book_id=?,part_id=?, part_number=?, total_size=?, "
                                  "total_page=?, part_name=? where bigbook_id=?");
        updateName_ = prepare("update bigbook_info set readpart_name = ? where bigbook_id==?");
    }
    ~RawConnection() {
        // Statements go before the connection, because sqlite3_close refuses to close while one is
        // still open.
        for (auto* s : {countHistory_, updateHistory_, countReadPart_, updateReadPart_, updateName_}) sqlite3_finalize(s);
        sqlite3_close(db_);
    }

    // The same rows the operators write for one position, in one transaction.
    void writePosition(long long bigBookId, long long bookId, const BookPart& part, long long page, const std::string& now) {
        // Everything down to the COMMIT is one transaction, so the three updates share a single
        // commit. IMMEDIATE takes the write lock now instead of at the first update.
        exec("BEGIN IMMEDIATE");
        sqlite3_bind_int64(countHistory_, 1, bookId);
        sqlite3_step(countHistory_);
        // The count decides nothing here, as the constructor has already stored the row. It is
        // read for its cost, and DoNotOptimize keeps the compiler from dropping the value.
        benchmark::DoNotOptimize(sqlite3_column_int64(countHistory_, 0));
        sqlite3_reset(countHistory_);
        // Both optional fields, part_id here and partName further down, are dereferenced without a
        // test, so the caller must pass a part that has them. chapterNumber fills in both.
        sqlite3_bind_int64(updateHistory_, 1, std::stoll(*part.part_id));
        sqlite3_bind_int64(updateHistory_, 2, part.partnumber);
        sqlite3_bind_int64(updateHistory_, 3, page);
        // SQLITE_TRANSIENT makes SQLite take its own copy of the text, and -1 lets it find the
        // length from the terminating zero.
        sqlite3_bind_text(updateHistory_, 4, now.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(updateHistory_, 5, part.partsize);
        sqlite3_bind_int64(updateHistory_, 6, part.totalpage);
        sqlite3_bind_int64(updateHistory_, 7, bookId);
        sqlite3_step(updateHistory_);
        // Each statement is reset straight after use, since it would otherwise reject the bindings
        // of the next position.
        sqlite3_reset(updateHistory_);
        sqlite3_bind_int64(countReadPart_, 1, bigBookId);
        sqlite3_step(countReadPart_);
        benchmark::DoNotOptimize(sqlite3_column_int64(countReadPart_, 0));
        sqlite3_reset(countReadPart_);
        sqlite3_bind_int64(updateReadPart_, 1, bookId);
        sqlite3_bind_int64(updateReadPart_, 2, std::stoll(*part.part_id));
        sqlite3_bind_int64(updateReadPart_, 3, part.partnumber);
        sqlite3_bind_double(updateReadPart_, 4, part.partsize);
        sqlite3_bind_int64(updateReadPart_, 5, part.totalpage);
        sqlite3_bind_text(updateReadPart_, 6, part.partName->c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(updateReadPart_, 7, bigBookId);
        sqlite3_step(updateReadPart_);
        sqlite3_reset(updateReadPart_);
        // The chapter name is stored a second time, in the comic's own row, matching the third
        // write made through the operators.
        sqlite3_bind_text(updateName_, 1, part.partName->c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(updateName_, 2, bigBookId);
        sqlite3_step(updateName_);
        sqlite3_reset(updateName_);
        exec("COMMIT");
    }

private:
    void exec(const std::string& sql) { sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db_, sql, -1, &s, nullptr);
        return s;
    }
    sqlite3* db_ = nullptr;
    sqlite3_stmt* countHistory_ = nullptr;
    sqlite3_stmt* updateHistory_ = nullptr;
    sqlite3_stmt* countReadPart_ = nullptr;
    sqlite3_stmt* updateReadPart_ = nullptr;
    sqlite3_stmt* updateName_ = nullptr;
};

// Set in `main` before the benchmarks run and cleared after them. The object itself is a local of
// `main`.
RawConnection* raw = nullptr;

// Makes the three writes in order and stops at the first that fails. It opens no transaction
// itself, so the caller decides whether the writes share one commit.
bool writePositionThroughOperators(long long bigBookId, long long bookId, const BookPart& part, long long page) {
    return DBOperator_read_history::insertReadHistoryWithBookID(bookId, part, page) &&
           DBOperator_bigbook_readpart::tryUpdateBigBookReadPartInfo(part, bigBookId, bookId) &&
           DBOperator_bigbook_info::updateHistoryLastReadPartNameWithBigBookId(bigBookId, part.partName);
}

void BM_WritePositionOperators(benchmark::State& state) {
    long long n = 0;
    for (auto _ : state) {
        // n has already been increased when the chapter and the page are worked out. The first
        // iteration therefore writes comic 1, chapter 1, page 2, and iteration 1,001 returns to
        // comic 1. Chapters run from 0 to 49 and pages from 1 to 24, and all three write
        // benchmarks follow this same sequence.
        const long long id = 1 + (n++ % kComics);
        const BookPart part = chapterNumber(n % 50);
        bool ok = DB::instance().inTransaction([&] { return writePositionThroughOperators(id, 10000 + id, part, n % 24 + 1); });
        benchmark::DoNotOptimize(ok);
    }
}

void BM_WritePositionOperatorsSeparateCommits(benchmark::State& state) {
    long long n = 0;
    for (auto _ : state) {
        const long long id = 1 + (n++ % kComics);
        const BookPart part = chapterNumber(n % 50);
        // These are the same three writes with no transaction around them. Set against
        // BM_WritePositionOperators, the extra time shows what sharing one commit saves.
        benchmark::DoNotOptimize(writePositionThroughOperators(id, 10000 + id, part, n % 24 + 1));
    }
}

void BM_WritePositionRawTransaction(benchmark::State& state) {
    long long n = 0;
    for (auto _ : state) {
        const long long id = 1 + (n++ % kComics);
        const BookPart part = chapterNumber(n % 50);
        // The time is a fixed text, so no clock is read in this loop.
        raw->writePosition(id, 10000 + id, part, n % 24 + 1, "2026-03-14 15:09:26");
    }
}

void BM_ListHistoryOf1000Comics(benchmark::State& state) {
    for (auto _ : state) {
        auto rows = DBOperator_bigbook_info::getCollectedBigBooks(true);
        // A list of any other length would make the time meaningless, so the run is marked as
        // failed.
        if (rows.size() != kComics) state.SkipWithError("wrong number of history rows");
        benchmark::DoNotOptimize(rows);
    }
}

BENCHMARK(BM_WritePositionRawTransaction)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WritePositionOperators)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WritePositionOperatorsSeparateCommits)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListHistoryOf1000Comics)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's mean real time per iteration, to print the ratio at the end.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // The base class prints the usual console table, which would be missing without this call.
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            // With repetitions the library also reports aggregates such as the mean and the
            // median. Only real measurements are kept, and a later run of the same benchmark
            // replaces the earlier value.
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                // The time is expressed in the unit the benchmark was registered with, so two
                // entries can be divided only when their units match. The three write benchmarks
                // all use microseconds.
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    const BenchmarkHome home;
    if (!home) return 1;
    fillDatabase();
    // The second database lies in the same temporary folder, so both sides write to the same file
    // system and the file is removed along with `home`.
    RawConnection rawConnection((home.path() / "Raw.sqlite").string());
    raw = &rawConnection;

    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto& t = reporter.times;
    // A command-line filter may leave benchmarks out. Looking with count first avoids the zero
    // entry that operator[] would add and a ratio worked out from it.
    if (t.count("BM_WritePositionOperators") && t.count("BM_WritePositionRawTransaction")) {
        const double rawTime = t["BM_WritePositionRawTransaction"];
        std::printf("ratio operators (one transaction) / raw transaction: %.2f (target <= 1.50)\n",
                    t["BM_WritePositionOperators"] / rawTime);
        if (t.count("BM_WritePositionOperatorsSeparateCommits")) {
            std::printf("ratio operators (each its own commit) / raw transaction: %.2f\n",
                        t["BM_WritePositionOperatorsSeparateCommits"] / rawTime);
        }
    }
    raw = nullptr;
    // Closing comes before `home` is destroyed, so the folder is not removed under an open
    // database. The raw connection, declared after `home`, is destroyed before it too.
    DB::instance().closeDatabase();
    return 0;
}
