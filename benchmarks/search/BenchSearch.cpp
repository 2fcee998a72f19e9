// The search screen's costs, side by side with the least the same work can cost:
// - one screen's history (the 30 newest of 1,000 words, some with quotes, emoji or 200 characters)
//   through DBOperator_search_history against the same statement prepared once on a raw SQLite
//   connection to the same file in the same journal mode, filling the same dictionaries;
// - recording a search of a stored word against a raw count and update in one transaction;
// - one suggestion look-up ("searchindex" through NetHTTPServer against the stand-in server on
//   loopback, until the reply is parsed on the main loop) against a plain libcurl GET of the same
//   address, and against matching the same text over the catalogue's titles in memory.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <sqlite3.h>

#include "benchmarks/support/BenchmarkHome.h"
#include "benchmarks/support/MedianReporter.h"
#include "benchmarks/support/StandInChannel.h"
#include "core/net/EncryptionManager.h"
#include "core/net/NetHTTPServer.h"
#include "core/net/NetServiceHosts.h"
#include "core/store/DB.h"
#include "core/store/DBOperator_search_history.h"
#include "core/store/DBTime.h"
#include "platform/crypto/RsaKeyPair.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpError.h"
#include "platform/net/HttpResponse.h"
#include "platform/runtime/MainLoop.h"
#include "tools/apiserver/ApiServer.h"
#include "tools/apiserver/KeyExchangeService.h"
#include "tools/apiserver/SampleCatalogue.h"

namespace fs = std::filesystem;
using platform::Value;

namespace {

// The recording benchmarks take their word numbers modulo this count, so each search they make is
// for a word that fillHistory has already stored.
constexpr int kWords = 1000;
constexpr int kScreenRows = 30;
// Rows are stored and looked up under this same value. A different one in the raw statements would
// make the count come back as zero and RawConnection::record return false.
constexpr long long kKeyType = 2;
const std::string kSuggestionText = apiserver::SampleCatalogue::kPagingWord;

apiserver::ApiServer* server = nullptr;

// The n-th stored word: every seventh holds quotes, every eleventh emoji, every thirteenth is 200
// characters long.
std::string word(int n) {
    // The number comes straight after the first character and no suffix starts with a digit, so
    // different values of n give different words. Word 77 gets both the quotes and the emoji, and
    // word 0 gets all three additions.
    std::string w = "词" + std::to_string(n);
    if (n % 7 == 0) w += " it's \"quoted\"";
    if (n % 11 == 0) w += "😀漫画🎉";
    // size() counts bytes, not characters: word 13 is five bytes in UTF-8 before the padding and
    // so takes 195 x's.
    if (n % 13 == 0) {
        while (w.size() < 200) w += 'x';
    }
    return w;
}

// The rows go in through the operator, so both sides of the comparison read what the application's
// own code wrote. The first row that is not kept ends the program.
void fillHistory() {
    for (int n = 0; n < kWords; ++n)
        requireStored(DBOperator_search_history::insertSearchHistoryWithKeyword(word(n), kKeyType), "a search history row");
}

std::string columnText(sqlite3_stmt* s, int column) {
    const auto* text = sqlite3_column_text(s, column);
    // SQLite returns a null pointer for an SQL NULL, which becomes an empty string here. The byte
    // count is asked for after the text, because fetching the text may convert the value, as it
    // does for an integer column, and the length must be that of the converted form.
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(s, column)))
                : std::string();
}

// A second connection to the database file the operators use, its statements prepared once.
class RawConnection {
public:
    // Nothing is reported from here: a failed open or prepare leaves null statements behind, which
    // ready() then shows. The open flags leave out SQLITE_OPEN_CREATE, so a wrong path fails
    // instead of producing an empty database.
    explicit RawConnection(const std::string& path) {
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
        exec("PRAGMA journal_mode=WAL");
        // The synchronous level belongs to the connection and is not kept in the file, so it has
        // to be set here. In WAL mode NORMAL spares a disk sync at each commit, which weighs
        // heavily on the recording times.
        exec("PRAGMA synchronous=NORMAL");
        list_ = prepare("select keyword, key_type, create_time from search_history order by create_time desc limit 0, ?");
        count_ = prepare("select count(*) from search_history where keyword=? and key_type=?");
        update_ = prepare("update search_history set create_time=? where keyword=? and key_type=?");
    }
    ~RawConnection() {
        // Statements must be finalized before the close, since sqlite3_close refuses with
        // SQLITE_BUSY while one is left. Finalizing a null statement does nothing, so this also
        // works after a failed set-up.
        for (auto* s : {list_, count_, update_}) sqlite3_finalize(s);
        sqlite3_close(db_);
    }
    bool ready() const { return db_ && list_ && count_ && update_; }

    std::vector<Value> history(int limit) {
        std::vector<Value> entries;
        // Parameters are numbered from 1, while the result columns read below are numbered from 0.
        sqlite3_bind_int64(list_, 1, limit);
        // An error ends this loop just as the last row does, so a failed read shows up as a short
        // list. The benchmark's check on the number of rows catches it.
        while (sqlite3_step(list_) == SQLITE_ROW) {
            entries.push_back({{"keyword", columnText(list_, 0)},
                               {"key_type", columnText(list_, 1)},
                               {"create_time", columnText(list_, 2)}});
        }
        // A statement that has been stepped rejects new bindings until it is reset, so the next
        // call depends on this.
        sqlite3_reset(list_);
        return entries;
    }

    // Marks a stored keyword as searched at `now`. A keyword without a row is not inserted: the
    // call writes nothing and returns false.
    bool record(const std::string& keyword, const std::string& now) {
        // IMMEDIATE takes the write lock at the start, so no other connection can change the row
        // between the count and the update.
        exec("BEGIN IMMEDIATE");
        sqlite3_bind_text(count_, 1, keyword.c_str(), static_cast<int>(keyword.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(count_, 2, kKeyType);
        const bool found = sqlite3_step(count_) == SQLITE_ROW && sqlite3_column_int64(count_, 0) != 0;
        // The count was stepped only to its first row and is still active, so this reset is what
        // ends its read before the update and the commit.
        sqlite3_reset(count_);
        bool ok = found;
        if (found) {
            sqlite3_bind_text(update_, 1, now.c_str(), static_cast<int>(now.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(update_, 2, keyword.c_str(), static_cast<int>(keyword.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(update_, 3, kKeyType);
            ok = sqlite3_step(update_) == SQLITE_DONE;
            sqlite3_reset(update_);
        }
        // The commit runs on every path, including a missing word or a failed update, because a
        // transaction left open would make the next BEGIN fail.
        exec("COMMIT");
        return ok;
    }

private:
    void exec(const char* sql) { sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* s = nullptr;
        // On failure SQLite sets the statement to null, and ready() relies on that. The length of
        // -1 makes it read the text up to its terminating zero.
        sqlite3_prepare_v2(db_, sql, -1, &s, nullptr);
        return s;
    }
    sqlite3* db_ = nullptr;
    sqlite3_stmt* list_ = nullptr;
    sqlite3_stmt* count_ = nullptr;
    sqlite3_stmt* update_ = nullptr;
};

// Benchmark functions receive only their State, so the connection reaches them through this
// pointer. `main` owns the object and sets the pointer before the first run.
RawConnection* raw = nullptr;

void BM_HistoryOperator(benchmark::State& state) {
    for (auto _ : state) {
        auto rows = DBOperator_search_history::getSearchHistoryList(kScreenRows);
        // Both history benchmarks insist on the full 30 rows, so neither can look fast by
        // returning less. After SkipWithError the loop has to be left by hand.
        if (rows.size() != kScreenRows) {
            state.SkipWithError("wrong number of history rows");
            break;
        }
        benchmark::DoNotOptimize(rows);
    }
}

void BM_HistoryRaw(benchmark::State& state) {
    for (auto _ : state) {
        auto rows = raw->history(kScreenRows);
        if (rows.size() != kScreenRows) {
            state.SkipWithError("wrong number of history rows");
            break;
        }
        benchmark::DoNotOptimize(rows);
    }
}

void BM_RecordSearchOperator(benchmark::State& state) {
    int n = 0;
    for (auto _ : state) {
        // The counter wraps, so iteration 1,000 records word 0 again. Building the word falls
        // inside the timed loop here and in the raw version, and so adds the same work to both.
        if (!DBOperator_search_history::insertSearchHistoryWithKeyword(word(n++ % kWords), kKeyType)) {
            state.SkipWithError("recording failed");
            break;
        }
    }
}

void BM_RecordSearchRaw(benchmark::State& state) {
    int n = 0;
    for (auto _ : state) {
        // The operator reads the clock for each search too.
        if (!raw->record(word(n++ % kWords), dbTimeString())) {
            state.SkipWithError("recording failed");
            break;
        }
    }
}

// Counts the entries of data.items. Each level is checked before it is searched, and a reply of
// another shape gives 0: three entries in the list give 3, while a null `data` gives 0, which the
// caller treats as a failed look-up.
std::size_t suggestionCount(const Value& info) {
    if (!info.is_object()) return 0;
    auto data = info.find("data");
    if (data == info.end() || !data->is_object()) return 0;
    auto items = data->find("items");
    return items != data->end() && items->is_array() ? items->size() : 0;
}

void BM_SuggestionNetHTTPServer(benchmark::State& state) {
    auto& loop = platform::MainLoop::instance();
    for (auto _ : state) {
        // Both variables are captured by reference and are fresh for each iteration, so one reply
        // cannot count for the next request.
        bool done = false;
        std::size_t found = 0;
        NetHTTPServer::requestWithURLString("searchindex", Value{{"name", kSuggestionText}, {"type", "2"}}, "GET",
                                            NetHTTPServer::kEncryptOptionPlain,
                                            [&](const Value& info, const std::optional<std::string>& error) {
                                                done = true;
                                                if (!error) found = suggestionCount(info);
                                            });
        loop.runUntil([&] { return done; }, 10);
        // An error, an empty list and a wait that ended without a reply all leave `found` at 0, so
        // this one test covers them.
        if (found == 0) {
            state.SkipWithError("suggestion look-up failed");
            break;
        }
    }
}

// libcurl may deliver a reply in several pieces, so each is appended. Returning any number other
// than the bytes received would make libcurl abort the transfer.
size_t collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

void BM_SuggestionPlainCurl(benchmark::State& state) {
    // The address NetHTTPServer asks: the action, the text and the common parameters.
    const std::string url = NetHTTPServer::unEncryptionUrlWithUrlString("searchindex") + "?" +
                            NetHTTPServer::getParamsStrByDict(NetHTTPServer::addCommomParamsWithDic(
                                Value{{"name", kSuggestionText}, {"type", "2"}}));
    // One handle serves every iteration, which lets libcurl reuse its connection. All the set-up
    // stands before the loop and is not timed.
    CURL* curl = curl_easy_init();
    curl_slist* headers = curl_slist_append(nullptr, ("User-Agent: " + NetHTTPServer::userAgent()).c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // The asterisk turns proxies off for every host, so a proxy set in the environment cannot draw
    // the loopback request away.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    // libcurl keeps a pointer to this list and does not copy it, so the list must stay alive until
    // the last transfer has finished.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &collect);
    std::string reply;
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    for (auto _ : state) {
        // Without this the replies would pile up, and the search for the success code could match
        // an earlier one.
        reply.clear();
        // The code inside the body is checked as well, because curl_easy_perform also returns
        // CURLE_OK when the server answers with an error.
        if (curl_easy_perform(curl) != CURLE_OK || reply.find("\"code\":200") == std::string::npos) {
            state.SkipWithError("plain GET failed");
            break;
        }
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
}

// The same GET through the platform's HTTP client alone (main-loop delivery included), to show how
// much of the difference is the API client's own work (parameters, the reply's envelope and JSON).
void BM_SuggestionHttpClientOnly(benchmark::State& state) {
    const std::string url = NetHTTPServer::unEncryptionUrlWithUrlString("searchindex") + "?" +
                            NetHTTPServer::getParamsStrByDict(NetHTTPServer::addCommomParamsWithDic(
                                Value{{"name", kSuggestionText}, {"type", "2"}}));
    auto& loop = platform::MainLoop::instance();
    for (auto _ : state) {
        // Both handlers set `done`, so a failed request ends the wait too, but only a status of
        // 200 sets `ok`.
        bool done = false;
        bool ok = false;
        platform::net::HttpClient::shared().start(
            platform::net::HttpRequest(url, "GET"),
            [&](const platform::net::HttpResponse& r) { done = true; ok = r.status == 200; },
            [&](const platform::net::HttpError&) { done = true; });
        loop.runUntil([&] { return done; }, 10);
        if (!ok) {
            state.SkipWithError("client GET failed");
            break;
        }
    }
}

void BM_SuggestionInMemory(benchmark::State& state) {
    // The library may call this function several times while it settles on an iteration count.
    // Being static, the catalogue is built once, and outside the timed loop.
    static const apiserver::SampleCatalogue catalogue;
    for (auto _ : state) {
        std::vector<std::string> names;
        for (const auto& comic : catalogue.comics()) {
            // The scan stops at ten matches, so its cost depends on how early the matching titles
            // come in the catalogue.
            if (names.size() >= 10) break;
            if (comic.name.find(kSuggestionText) != std::string::npos) names.push_back(comic.name);
        }
        benchmark::DoNotOptimize(names);
    }
}

BENCHMARK(BM_HistoryRaw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HistoryOperator)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordSearchRaw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordSearchOperator)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SuggestionPlainCurl)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SuggestionHttpClientOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SuggestionNetHTTPServer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SuggestionInMemory)->Unit(benchmark::kMicrosecond);

void printRatio(std::map<std::string, double>& t, const char* what, const char* measured, const char* baseline,
                const char* target) {
    // A benchmark left out by a command-line filter has no time, and its ratio is then skipped.
    // Testing first also keeps operator[] from adding a zero entry and dividing by it. Times of 45
    // and 30 print as 1.50.
    if (!t.count(measured) || !t.count(baseline)) return;
    std::printf("ratio %s: %.2f%s\n", what, t[measured] / t[baseline], target);
}

}  // namespace

int main(int argc, char** argv) {
    platform::net::HttpClient::initializeLibrary();
    const BenchmarkHome home;
    if (!home) return 1;
    platform::MainLoop::instance().adoptCurrentThread();

    // This has to come before the raw connection, which neither creates the database file nor its
    // tables and could not prepare its statements without them.
    fillHistory();
    RawConnection rawConnection(DB::databasePath());
    if (!rawConnection.ready()) {
        std::fprintf(stderr, "bench_search: the raw connection to the database did not open\n");
        return 1;
    }
    raw = &rawConnection;

    apiserver::ApiServer::Options options;
    // Connections stay open between requests, so the look-ups are not dominated by a new TCP
    // connection each time.
    options.keepAlive = true;
    apiserver::ApiServer apiServer(options);
    server = &apiServer;
    if (!openStandInChannel(*server)) {
        std::fprintf(stderr, "bench_search: the stand-in server or the key exchange did not come up\n");
        return 1;
    }

    // Timings swing with whatever else the machine runs: by default each benchmark runs in several
    // repetitions, interleaved in random order, and the ratios compare medians.
    MedianReporter reporter;
    runInterleavedBenchmarks(argc, argv, 7, reporter);

    auto t = reporter.times();
    printRatio(t, "history screen through the operator / raw prepared statement", "BM_HistoryOperator", "BM_HistoryRaw",
               " (target <= 1.50)");
    printRatio(t, "recording a stored word through the operator / raw count and update", "BM_RecordSearchOperator",
               "BM_RecordSearchRaw", " (target <= 1.50)");
    printRatio(t, "suggestion look-up through NetHTTPServer / plain libcurl GET", "BM_SuggestionNetHTTPServer",
               "BM_SuggestionPlainCurl", " (target <= 1.30)");
    printRatio(t, "platform HTTP client alone / plain libcurl GET", "BM_SuggestionHttpClientOnly",
               "BM_SuggestionPlainCurl", "");
    printRatio(t, "suggestion look-up through NetHTTPServer / matching the titles in memory",
               "BM_SuggestionNetHTTPServer", "BM_SuggestionInMemory", " (no target)");

    raw = nullptr;
    apiServer.stop();
    server = nullptr;
    // The database is closed while its folder still exists. The locals are then destroyed in
    // reverse order, so the raw connection closes before `home` removes the files.
    DB::instance().closeDatabase();
    return 0;
}
