// "Main.sqlite" and "cache.db" files that SQLite finds damaged or not a database at all: each is
// kept aside, a fresh store takes its place, and the store works again.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include "core/store/CacheManager.h"
#include "core/store/DB.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/core/store/StoreTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace {
namespace fs = std::filesystem;
using platform::Value;

// A store's file as it was written, and where its table rows begin.
struct WholeFile {
    std::string bytes;
    std::size_t pageSize = 0;
    std::size_t schemaPages = 0;  // the pages before the rows were added: header, schema, table roots
};

std::string contentsOf(const fs::path& path) {
    std::string bytes;
    EXPECT_TRUE(platform::readFile(path, bytes)) << path;
    return bytes;
}

std::size_t pragmaOf(const fs::path& path, const std::string& name) {
    SQLite::Database db(path.string(), SQLite::OPEN_READONLY);
    return static_cast<std::size_t>(db.execAndGet("PRAGMA " + name).getInt64());
}

// The ways a file goes bad. SQLite reports the first two when the file is opened, the last one
// only when a statement reads the damaged rows.
struct Damage {
    const char* name;
    std::function<std::string(const WholeFile&)> make;
};

const std::vector<Damage>& damages() {
    static const std::vector<Damage> list = {
        {"garbage bytes", [](const WholeFile&) { return std::string(4096, 'J') + "this is not a database"; }},
        {"cut inside the first page", [](const WholeFile& f) { return f.bytes.substr(0, 1000); }},
        {"cut after the schema", [](const WholeFile& f) { return f.bytes.substr(0, f.pageSize * f.schemaPages + 100); }},
        {"whole header, damaged row pages",
         [](const WholeFile& f) {
             std::string out = f.bytes;
             for (std::size_t i = f.pageSize * f.schemaPages; i < out.size(); ++i) out[i] = static_cast<char>(0xA5);
             return out;
         }},
    };
    return list;
}

bool capturedLogMentions(const std::string& text) {
    for (const auto& line : platform::Log::captured())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// The files beside `file` kept as damaged copies of it.
std::vector<fs::path> keptCopiesOf(const fs::path& file) {
    std::vector<fs::path> kept;
    const std::string prefix = file.filename().string() + ".damaged-";
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(prefix)) kept.push_back(entry.path());
    }
    return kept;
}

class DamagedStoreTest : public testsupport::PlatformTest {
protected:
    fs::path mainFile() const { return platform::HomeFolder::documents() / "Main.sqlite"; }
    fs::path cacheFile() const { return platform::HomeFolder::documents() / "cache.db"; }

    // "Main.sqlite" as the store writes it, with search history rows on pages of their own.
    WholeFile wholeMainFile() {
        WholeFile f;
        EXPECT_TRUE(DB::instance().isOpen());
        f.schemaPages = pragmaOf(mainFile(), "page_count");
        EXPECT_TRUE(DB::instance().inTransaction([] {
            for (int i = 0; i < 60; ++i) {
                EXPECT_TRUE(DB::instance().executeUpdate("insert into search_history(keyword, key_type, create_time) values (?, 1, 't')",
                                             {std::string(1000, static_cast<char>('a' + i % 26))}));
            }
            return true;
        }));
        DB::instance().closeDatabase();
        f.pageSize = pragmaOf(mainFile(), "page_size");
        f.bytes = contentsOf(mainFile());
        EXPECT_GT(f.bytes.size(), f.pageSize * (f.schemaPages + 10));
        return f;
    }

    // "cache.db" as the object cache writes it, with entries on pages of their own.
    WholeFile wholeCacheFile() {
        WholeFile f;
        CacheManager::sharedStore();
        f.schemaPages = pragmaOf(cacheFile(), "page_count");
        for (int i = 0; i < 60; ++i) EXPECT_TRUE(CacheManager::cacheObject(Value(std::string(1000, 'x')), "key" + std::to_string(i)));
        f.pageSize = pragmaOf(cacheFile(), "page_size");
        f.bytes = contentsOf(cacheFile());
        EXPECT_GT(f.bytes.size(), f.pageSize * (f.schemaPages + 10));
        return f;
    }

    // Replaces `file` with `bytes` and removes earlier kept copies.
    static void damage(const fs::path& file, const std::string& bytes) {
        for (const auto& old : keptCopiesOf(file)) fs::remove(old);
        ASSERT_TRUE(platform::writeFileAtomically(file, bytes));
    }

    // The damaged bytes sit aside, untouched, with their log; the original name holds a new file.
    static void expectKeptAside(const fs::path& file, const std::string& bytes) {
        auto kept = keptCopiesOf(file);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(contentsOf(kept.front()), bytes);
        EXPECT_TRUE(capturedLogMentions(kept.front().filename().string()));
        EXPECT_NE(contentsOf(file), bytes);
    }
};

TEST_F(DamagedStoreTest, DamagedDatabaseIsKeptAsideAndAFreshOneServes) {
    const WholeFile whole = wholeMainFile();
    for (const Damage& d : damages()) {
        SCOPED_TRACE(d.name);
        DB::instance().closeDatabase();
        const std::string bytes = d.make(whole);
        damage(mainFile(), bytes);
        platform::Log::clearCaptured();
        storetest::restart();

        // The first statement that reads rows answers from the fresh file.
        EXPECT_EQ(storetest::countRows("select count(*) from search_history"), 0);
        expectKeptAside(mainFile(), bytes);
        EXPECT_TRUE(DB::instance().executeUpdate(
            "insert into part_download_table(book_id, part_id, name) values (1, 2, '第一话')"));
        EXPECT_EQ(storetest::countRows("select count(*) from part_download_table where name = '第一话'"), 1);
        EXPECT_TRUE(platform::UserDefaults::standard().boolForKey(DB::nameColumnFlagKey()));

        // The next start opens the fresh file as it is.
        storetest::restart();
        EXPECT_EQ(storetest::countRows("select count(*) from part_download_table"), 1);
        EXPECT_EQ(keptCopiesOf(mainFile()).size(), 1u);
    }
}

TEST_F(DamagedStoreTest, DamageFoundInsideATransactionFailsItThenTheFileIsReplaced) {
    const WholeFile whole = wholeMainFile();
    const std::string bytes = damages().back().make(whole);
    damage(mainFile(), bytes);
    storetest::restart();
    EXPECT_TRUE(keptCopiesOf(mainFile()).empty());  // the rows have not been read yet

    bool sawRows = true;
    EXPECT_FALSE(DB::instance().inTransaction([&] {
        sawRows = DB::instance().executeQuery("select keyword from search_history").has_value();
        return sawRows;
    }));
    EXPECT_FALSE(sawRows);
    expectKeptAside(mainFile(), bytes);
    EXPECT_TRUE(DB::instance().inTransaction([] {
        return DB::instance().executeUpdate("insert into search_history(keyword, key_type, create_time) values ('a', 1, 't')");
    }));
    EXPECT_EQ(storetest::countRows("select count(*) from search_history"), 1);
}

TEST_F(DamagedStoreTest, DamagedObjectCacheIsKeptAsideAndAFreshOneServes) {
    const WholeFile whole = wholeCacheFile();
    for (const Damage& d : damages()) {
        SCOPED_TRACE(d.name);
        const std::string bytes = d.make(whole);
        damage(cacheFile(), bytes);
        platform::Log::clearCaptured();
        platform::HomeFolder::setRoot(home());  // reopens, as at a new launch

        EXPECT_FALSE(CacheManager::cachedObjectForKey("key1"));
        expectKeptAside(cacheFile(), bytes);
        EXPECT_TRUE(CacheManager::cacheObject(Value("after"), "key1"));
        EXPECT_EQ(CacheManager::cachedObjectForKey("key1"), Value("after"));
        platform::HomeFolder::setRoot(home());
        EXPECT_EQ(CacheManager::cachedObjectForKey("key1"), Value("after"));
        EXPECT_EQ(keptCopiesOf(cacheFile()).size(), 1u);
    }
}

// What stands in the place of a file SQLite makes beside a store's database (its journal, its
// write-ahead log and that log's index) and is no plain file: each start keeps it aside, and the
// store reads and writes as ever. A folder there, empty or not, a pipe or a broken link would
// otherwise fail every write.
TEST_F(DamagedStoreTest, WhatStandsInTheJournalsPlaceIsKeptAsideAndTheStoreWrites) {
    struct Kind {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    const std::vector<Kind> kinds = {
        {"an empty folder", [](const fs::path& p) { fs::create_directory(p); }},
        {"a folder with files in it",
         [](const fs::path& p) {
             fs::create_directories(p / "inside");
             std::ofstream(p / "inside" / "file") << "x";
         }},
        {"a pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"a link to nowhere", [](const fs::path& p) { fs::create_symlink("/nonexistent/journal", p); }},
    };
    int written = 0;
    for (const char* companion : {"-journal", "-wal", "-shm"}) {
        for (const auto& kind : kinds) {
            SCOPED_TRACE(std::string(companion) + ": " + kind.name);
            ++written;
            // The database of the reading record.
            DB::instance().closeDatabase();
            const fs::path mainPlace = mainFile().string() + companion;
            kind.make(mainPlace);
            storetest::restart();
            EXPECT_TRUE(DB::instance().executeUpdate(
                "insert into search_history(keyword, key_type, create_time) values (?, 1, 't')", {std::to_string(written)}));
            storetest::restart();
            EXPECT_EQ(storetest::countRows("select count(*) from search_history where keyword = '" +
                                           std::to_string(written) + "'"),
                      1);
            EXPECT_FALSE(keptCopiesOf(mainPlace).empty());
            // The object cache.
            const fs::path cachePlace = cacheFile().string() + companion;
            CacheManager::sharedStore();
            platform::HomeFolder::setRoot(home());
            if (!fs::exists(fs::symlink_status(cachePlace))) kind.make(cachePlace);
            platform::HomeFolder::setRoot(home());
            EXPECT_TRUE(CacheManager::cacheObject(Value(written), "journal"));
            platform::HomeFolder::setRoot(home());
            EXPECT_EQ(CacheManager::cachedObjectForKey("journal"), Value(written));
        }
    }
}

}  // namespace

