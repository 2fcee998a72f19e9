/*
 * Drives the object cache through its public calls and looks at the database file behind it on a
 * second connection, to count rows or to plant bytes the cache would not write itself. A value
 * goes in under a text key, is encoded into one row of common_table and comes back equal; a null
 * value removes the row. The named entries of ComicCacheManager are the same kind of rows under
 * fixed or composed keys. The last tests cover page lists, whose counts are remembered between
 * calls and must follow writes made on the cache's queue.
 */
#include "core/store/CacheManager.h"
#include "core/store/ComicCacheManager.h"
#include "core/util/BaseObject.h"

#include <sys/stat.h>

#include <future>
#include <thread>

#include <SQLiteCpp/SQLiteCpp.h>

#include <gtest/gtest.h>

#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/JsonParse.h"
#include "platform/foundation/Log.h"
#include "platform/runtime/Clock.h"
#include "tests/support/TestEnvironment.h"

namespace {

using platform::Value;

// A record that holds children of its own type, so that nested models pass through the cache; its
// fields take part through declareFields.
class CachedItem : public Record<CachedItem> {
public:
    static constexpr const char* kClassName = "CacheTestItem";
    std::string identifer;
    std::string title;
    std::vector<std::shared_ptr<CachedItem>> children;
    static void declareFields(Fields<CachedItem>& f) {
        f("identifer", &CachedItem::identifer)("title", &CachedItem::title)("children", &CachedItem::children);
    }
};

// Searches all captured log lines, so a test has to clear them first when it wants to know about
// one particular step.
bool logMentions(const std::string& text) {
    for (const auto& line : platform::Log::captured())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

class CacheManagerTest : public testsupport::PlatformTest {
protected:
    std::filesystem::path cacheFile() const { return platform::HomeFolder::documents() / "cache.db"; }

    // Counts on a separate read-only connection, so the number is what has reached the file and
    // not what CacheManager may hold in memory.
    long long rowCount() {
        SQLite::Database db(cacheFile().string(), SQLite::OPEN_READONLY);
        return db.execAndGet("SELECT count(*) FROM common_table").getInt64();
    }

    // Writes bytes past CacheManager's encoding, and no change listener is told of it. The
    // database is opened without the create flag, so the file and its table have to exist already;
    // the tests store a normal value first.
    void putRawBytes(const std::string& key, const std::string& bytes) {
        SQLite::Database db(cacheFile().string(), SQLite::OPEN_READWRITE);
        SQLite::Statement s(db, "REPLACE INTO common_table (id, json, createdTime) values (?, ?, ?)");
        s.bind(1, key);
        s.bind(2, bytes.data(), static_cast<int>(bytes.size()));
        s.bind(3, 0.0);
        s.exec();
    }
};

TEST_F(CacheManagerTest, ValuesOfEveryKindComeBackUnchanged) {
    CachedItem item;
    item.identifer = "1";
    item.title = "标题";
    auto child = std::make_shared<CachedItem>();
    child->title = "子";
    item.children.push_back(child);

    // The position in this list is the key number: the encoded item is the ninth value and so
    // comes back under "key8" below.
    const Value values[] = {
        "EncryptionToken-value",
        12,
        -3.25,
        true,
        platform::makeDateValue(1773472166.5),
        Value::binary({0, 1, 2, 255}),
        Value::array({1, "二", nullptr, Value::object()}),
        {{"partVersion", 3}, {"bookPartList", {{{"partId", "9"}}}}},
        item.encodeWithCoder(),
        Value{{"ads", archiveModels(item.children)}},
    };
    int i = 0;
    for (const auto& v : values) EXPECT_TRUE(CacheManager::cacheObject(v, "key" + std::to_string(i++)));
    i = 0;
    for (const auto& v : values) {
        auto back = CacheManager::cachedObjectForKey("key" + std::to_string(i++));
        ASSERT_TRUE(back) << v.dump();
        EXPECT_EQ(*back, v) << v.dump();
    }
    auto restored = CachedItem::initWithCoder(*CacheManager::cachedObjectForKey("key8"));
    ASSERT_TRUE(restored);
    ASSERT_EQ(restored->children.size(), 1u);
    EXPECT_EQ(restored->children[0]->title, "子");
}

TEST_F(CacheManagerTest, WritingAgainKeepsOneRowWithTheLastValueAndTime) {
    EXPECT_TRUE(CacheManager::cacheObject("first", "k"));
    platform::Clock::advanceManual(60);
    EXPECT_TRUE(CacheManager::cacheObject("second", "k"));
    EXPECT_EQ(rowCount(), 1);
    EXPECT_EQ(*CacheManager::cachedObjectForKey("k"), "second");
    // The store is asked directly because cachedObjectForKey returns the value without its time.
    // createdTime has to match the clock after the step of 60 seconds, so the second write
    // replaced the time as well.
    auto item = CacheManager::sharedStore()->getDataItemById("k", CacheManager::kTableName);
    ASSERT_TRUE(item);
    EXPECT_DOUBLE_EQ(item->createdTime, platform::Clock::nowSeconds());
}

TEST_F(CacheManagerTest, NoValueDeletesAndClearingForgetsEveryKey) {
    EXPECT_TRUE(CacheManager::cacheObject("v", "k"));
    EXPECT_TRUE(CacheManager::cacheObject(Value(), "k"));
    EXPECT_FALSE(CacheManager::cachedObjectForKey("k"));
    EXPECT_TRUE(CacheManager::cacheObject(Value(), "never-there"));  // nothing to remove, nothing stored
    EXPECT_FALSE(CacheManager::cacheObject("v", ""));                 // a key without text stores nothing
    EXPECT_EQ(rowCount(), 0);

    for (const char* key : {"EncryptionAESKey", "EncryptionAESIV", "EncryptionToken", "Comic_NetWorkError"})
        EXPECT_TRUE(CacheManager::cacheObject("x", key));
    EXPECT_TRUE(CacheManager::deleteAllCache());
    for (const char* key : {"EncryptionAESKey", "EncryptionAESIV", "EncryptionToken", "Comic_NetWorkError"})
        EXPECT_FALSE(CacheManager::cachedObjectForKey(key)) << key;
}

// Clearing the online cache deletes the copies of answers a later answer brings again, and keeps
// the entries that are this device's own records: nothing would bring them back.
TEST_F(CacheManagerTest, ClearingKeepsTheRecordsThatAreNoCopyOfAnAnswer) {
    const std::vector<std::pair<std::string, bool>> keys = {
        {"bookpartlists_5", false},         {"parturlslist_5_1001", false},
        {"EncryptionToken", false},         {"launchDicKey", false},
        {"book_shelf_ad_time", true},       // the shelf's advertisements hidden, and when
        {"Comic_NetWorkError", false},      // the remote log's records go with the cache
        {"bookpartsizetype_5", true},       // the comic is read as a strip
    };
    for (const auto& [key, kept] : keys) ASSERT_TRUE(CacheManager::cacheObject("x", key));
    // The two kept entries are still rows of the table, so hasAnyCache below cannot be a plain row
    // count: it has to leave out the same keys that deleteAllCache leaves.
    EXPECT_TRUE(CacheManager::deleteAllCache());
    for (const auto& [key, kept] : keys) EXPECT_EQ(CacheManager::cachedObjectForKey(key).has_value(), kept) << key;
    // What is left is no cache to clear.
    EXPECT_FALSE(CacheManager::hasAnyCache());
}

TEST_F(CacheManagerTest, HoldingAnyEntryFollowsWritesDeletionsAndClearing) {
    EXPECT_FALSE(CacheManager::hasAnyCache());
    EXPECT_TRUE(CacheManager::cacheObject("v", "k"));
    EXPECT_TRUE(CacheManager::hasAnyCache());
    EXPECT_TRUE(CacheManager::deleteObjectForKey("k"));
    EXPECT_FALSE(CacheManager::hasAnyCache());
    // Two entries and one deletion: the answer must turn false with the last entry and not with
    // the first deletion.
    EXPECT_TRUE(CacheManager::cacheObject("v", "a"));
    EXPECT_TRUE(CacheManager::cacheObject("w", "b"));
    EXPECT_TRUE(CacheManager::deleteObjectForKey("a"));
    EXPECT_TRUE(CacheManager::hasAnyCache());
    EXPECT_TRUE(CacheManager::deleteAllCache());
    EXPECT_FALSE(CacheManager::hasAnyCache());
}

TEST_F(CacheManagerTest, ConcurrentWritersLoseNothing) {
    constexpr int kThreads = 6;
    constexpr int kWrites = 40;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kWrites; ++i) {
                EXPECT_TRUE(CacheManager::cacheObject(Value{{"thread", t}, {"i", i}}, "t" + std::to_string(t) + "_" + std::to_string(i)));
                // One shared key that every thread rewrites: reads see whole values only.
                EXPECT_TRUE(CacheManager::cacheObject(Value{{"thread", t}, {"i", i}}, "shared"));
                // Another thread may have rewritten the shared key since, so the test can ask only
                // that the value is complete, not that it is this thread's own.
                auto shared = CacheManager::cachedObjectForKey("shared");
                ASSERT_TRUE(shared && shared->contains("thread") && shared->contains("i"));
            }
        });
    }
    for (auto& th : threads) th.join();
    // Each thread writes 40 keys of its own and all share one more: 6 * 40 + 1 = 241 rows.
    EXPECT_EQ(rowCount(), kThreads * kWrites + 1);
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kWrites; ++i) {
            auto v = CacheManager::cachedObjectForKey("t" + std::to_string(t) + "_" + std::to_string(i));
            ASSERT_TRUE(v);
            EXPECT_EQ((*v)["i"], i);
        }
}

TEST_F(CacheManagerTest, UnreadableBytesReadAsAbsentWithALogLine) {
    EXPECT_TRUE(CacheManager::cacheObject("ok", "good"));
    // The length is given because the second byte is zero, at which a plain C string would end:
    // three bytes and the seven of "garbage" make 10.
    putRawBytes("damaged", std::string("\xff\x00\x13garbage", 10));
    platform::Log::clearCaptured();
    EXPECT_FALSE(CacheManager::cachedObjectForKey("damaged"));
    EXPECT_TRUE(logMentions("damaged"));
    EXPECT_EQ(*CacheManager::cachedObjectForKey("good"), "ok");
    putRawBytes("empty", "");
    EXPECT_FALSE(CacheManager::cachedObjectForKey("empty"));
}

TEST_F(CacheManagerTest, AnEntryNestedTooDeeplyReadsAsAbsentWithoutEndingTheProgram) {
    // One-item arrays (0x81) or one-entry maps under "k" (0xa1 0x61 'k'), one inside the other.
    auto nested = [](std::size_t levels, const std::string& head) {
        std::string bytes;
        for (std::size_t i = 0; i < levels; ++i) bytes += head;
        // The innermost value is a complete one, so the bytes are well formed and depth alone
        // decides whether they are read.
        return bytes + '\x01';
    };
    // The bound itself is accepted and one level more is refused; the two cases of 100,000 levels
    // could exhaust the stack of a reader that recursed without a bound.
    struct Case {
        const char* name;
        std::string bytes;
        bool read;
    } cases[] = {
        {"arrays at the bound", nested(platform::kMaxJsonDepth, "\x81"), true},
        {"arrays one past", nested(platform::kMaxJsonDepth + 1, "\x81"), false},
        {"100,000 arrays", nested(100000, "\x81"), false},
        {"100,000 maps", nested(100000, "\xa1\x61k"), false},
    };
    EXPECT_TRUE(CacheManager::cacheObject("ok", "good"));
    for (const auto& c : cases) {
        putRawBytes("deep", c.bytes);
        // The same key is rewritten for each case, so an older line naming "deep" would hide a
        // missing one, or spoil the case that must log nothing.
        platform::Log::clearCaptured();
        EXPECT_EQ(CacheManager::cachedObjectForKey("deep").has_value(), c.read) << c.name;
        EXPECT_EQ(logMentions("deep"), !c.read) << c.name;
    }
    EXPECT_EQ(*CacheManager::cachedObjectForKey("good"), "ok");
}

TEST_F(CacheManagerTest, TheFileIsOwnerOnly) {
    EXPECT_TRUE(CacheManager::cacheObject("token", "EncryptionToken"));
    struct stat st {};
    ASSERT_EQ(::stat(cacheFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(CacheManagerTest, TheStoreRefusesTableNamesThatAreNotPlainWords) {
    // SQLite can bind values but not table names, so a name goes into the statement text itself,
    // and one with a space or semicolon must be refused. The last two checks show that the table
    // still works after the refusals.
    auto store = CacheManager::sharedStore();
    EXPECT_FALSE(store->putDataObject("x", "k", ""));
    EXPECT_FALSE(store->putDataObject("x", "k", "common table"));
    EXPECT_FALSE(store->putDataObject("x", "k", "common_table; DROP TABLE common_table"));
    EXPECT_FALSE(store->getDataItemById("k", "x y"));
    EXPECT_TRUE(store->putDataObject("x", "k", CacheManager::kTableName));
    EXPECT_EQ(*store->getDataObjectById("k", CacheManager::kTableName), "x");
}

// Named entries.

TEST_F(CacheManagerTest, PageListsOfDifferentChaptersNeverShareAnEntry) {
    // Joined without a separator, both pairs of ids would give 12345; the underscore in the key
    // keeps the chapters apart.
    ComicCacheManager::cacheBookPartImageUrls(Value::array({"a.jpg"}), "12", "345");
    ComicCacheManager::cacheBookPartImageUrls(Value::array({"b.jpg"}), "123", "45");
    EXPECT_EQ(*ComicCacheManager::cachedBookPartImageUrlsWithBookId("12", "345"), Value::array({"a.jpg"}));
    EXPECT_EQ(*ComicCacheManager::cachedBookPartImageUrlsWithBookId("123", "45"), Value::array({"b.jpg"}));

    // An empty id answers nothing, even beside an entry that starts with the book id.
    EXPECT_TRUE(CacheManager::cacheObject(Value::array({"c.jpg"}), ComicCacheManager::bookPartImageUrlsKey("12", "")));
    // The entry stored under the key for "12" and an empty chapter id exists, so this read has to
    // be refused because of the id and not because nothing is there.
    EXPECT_FALSE(ComicCacheManager::cachedBookPartImageUrlsWithBookId("12", ""));
    EXPECT_FALSE(ComicCacheManager::cachedBookPartImageUrlsWithBookId("", "345"));

    ComicCacheManager::cacheBookPartImageUrls(Value(), "12", "345");
    EXPECT_FALSE(ComicCacheManager::cachedBookPartImageUrlsWithBookId("12", "345"));
}

TEST_F(CacheManagerTest, NamedEntriesUseTheirOwnKeys) {
    Value info = {{"partVersion", 2}, {"bookPartList", Value::array()}};
    ComicCacheManager::cacheBookPartsListInfo(info, "77");
    EXPECT_EQ(*CacheManager::cachedObjectForKey("bookpartlists_77"), info);
    EXPECT_EQ(*ComicCacheManager::cachedBookPartsListInfoWithBookId("77"), info);

    // One row for each named entry: the exact key in the table, the call that writes it and the
    // call that reads it. The keys are spelled out, so a changed key, which would orphan entries
    // already stored on a device, fails here.
    struct Entry {
        const char* key;
        void (*write)(const Value&);
        std::optional<Value> (*read)();
    };
    using C = ComicCacheManager;
    // Some entries use one name for both directions; the pointer type of the column picks the
    // overload that takes a Value or the one that returns it. The shelf's writer needs its result
    // checked, so a lambda without captures wraps it to fit the void pointer.
    const Entry entries[] = {
        {"bookcityrecommend_V331", &C::cachedBookCityRecommendDataInfo, &C::cachedBookCityRecommendDataInfo},
        {"book_city_recomend_AD_V331", &C::cachedBookCityRecommendAD, &C::cachedBookCityRecommendAD},
        {"bookcitycreat_V331", &C::cachedBookCityCreatBigBook, &C::cachedBookCityCreatBigBookInfo},
        {"bookcitycreat_AD_V331", &C::cachedCreatADDateInfo, &C::cachedCreatADInfo},
        {"bookcityranking", &C::cachedBookCityRankingBigBook, &C::cachedBookCityRankingBigBookInfo},
        {"bookcityranking_AD", &C::cachedRankingADDateInfo, &C::cachedRankingADInfo},
        {"bookcityspecial_AD", &C::cachedBookCitySpecialBigBook, &C::cachedBookCitySpecialBigBookInfo},
        {"bookcityBookList", &C::cacheBookCityBookList, &C::cachedBookCityBookList},
        {"Author_array", &C::cacheClassifyAuthor, &C::cacheClassifyAuthor},
        {"Search_List", &C::cacheSearchList, &C::cachedSearchList},
        {"search_history", &C::cachedSearchDateInfo, &C::cachedSearchHistoryDateInfo},
        {"book_shelf_ad_time", [](const Value& v) { EXPECT_TRUE(C::cacheBookShelfADEndTimeInfo(v)); }, &C::cachedADEndTime},
        {"CircleWallPaperGood", &C::cacheCircleWallPaperGood, &C::cachedCircleWallPaperGood},
        {"CircleWallPaperTrend", &C::cacheCircleWallPaperTrend, &C::cachedCircleWallPaperTrend},
        {"CircleComicDIYGood", &C::cacheCircleComicDIYGood, &C::cachedCircleComicDIYGood},
        {"CircleComicDIYTrend", &C::cacheCircleComicDIYTrend, &C::cachedCircleComicDIYTrend},
    };
    for (const auto& e : entries) {
        // The value carries its own key, so a reader joined to the wrong entry returns a different
        // value.
        Value v = Value::array({e.key});
        e.write(v);
        EXPECT_EQ(CacheManager::cachedObjectForKey(e.key), v) << e.key;
        EXPECT_EQ(e.read(), v) << e.key;
        e.write(Value());
        EXPECT_FALSE(e.read()) << e.key;
    }

    C::cachedBookCityRecommendAD(Value::array({1}));
    C::cachedCreatADDateInfo(Value::array({2}));
    C::cachedRankingADDateInfo(Value::array({3}));
    C::deleteBookCityRecommendAD();
    C::deleteBookCityCreatAD();
    C::deleteBookCityRankingAD();
    EXPECT_FALSE(C::cachedBookCityRecommendAD());
    EXPECT_FALSE(C::cachedCreatADInfo());
    EXPECT_FALSE(C::cachedRankingADInfo());
}

// Page list counts come from the entries of the comic named, never from a comic whose id begins
// or ends the same way; entries that are no arrays and chapters without entries count 0.
TEST_F(CacheManagerTest, PageListCountsAreTheNamedComicsOwn) {
    // The lists stored below all differ in length, so a count taken from a neighbouring entry
    // shows up as a wrong number and cannot match by chance.
    auto pages = [](int n) {
        Value list = Value::array();
        for (int i = 0; i < n; ++i) list.push_back(Value{{"pageid", std::to_string(i)}});
        return list;
    };
    ComicCacheManager::cacheBookPartImageUrls(pages(3), "12", "1");
    ComicCacheManager::cacheBookPartImageUrls(pages(30), "12", "10");
    ComicCacheManager::cacheBookPartImageUrls(Value{{"pageid", "1"}}, "12", "2");  // no array
    ComicCacheManager::cacheBookPartImageUrls(pages(7), "123", "1");                // another comic
    // The chapter id holds an underscore itself, so the key has to be cut after the comic's id and
    // not at the last underscore.
    ComicCacheManager::cacheBookPartImageUrls(pages(8), "1", "2_1");                // "parturlslist_1_2_1"
    ComicCacheManager::cacheBookPartImageUrls(pages(300), "12", "4");
    EXPECT_TRUE(CacheManager::cacheObject(pages(9), "parturlslist_12"));  // a key that only begins the comic's

    // Each case read as it is (chapters looked up one by one) and among a hundred more chapters
    // without lists (the comic's lists read in one pass): the same counts.
    struct Case {
        const char* book;
        std::vector<std::string> ids;
        std::vector<long long> counts;
    };
    const Case cases[] = {
        {"12", {"1", "10", "2", "3", "", "4", "0"}, {3, 30, 0, 0, 0, 300, 0}},
        {"123", {"1", "10"}, {7, 0}},
        {"1", {"2_1", "2"}, {8, 0}},
        {"", {"1"}, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.book);
        EXPECT_EQ(ComicCacheManager::cachedBookPartImageUrlCountsWithBookId(c.book, c.ids), c.counts);
        // The hundred added ids run from "90" to "99" and "910" to "999"; none has a list, so each
        // adds a 0 and the first counts must stay as they were.
        auto ids = c.ids;
        auto counts = c.counts;
        for (int i = 0; i < 100; ++i) {
            ids.push_back("9" + std::to_string(i));
            counts.push_back(0);
        }
        EXPECT_EQ(ComicCacheManager::cachedBookPartImageUrlCountsWithBookId(c.book, ids), counts);
    }
}

// A page list written without waiting returns before the write, which runs on the cache's queue
// ahead of everything asked after it: a read of the list, the comic's page-list counts (already
// read once, so answered from memory unless told of the change), and a later deletion.
TEST_F(CacheManagerTest, APageListWrittenWithoutWaitingIsSeenByEveryLaterCall) {
    auto pages = [](int n) {
        Value list = Value::array();
        for (int i = 0; i < n; ++i) list.push_back(Value{{"imgurl", std::to_string(i) + ".jpg"}});
        return list;
    };
    std::vector<std::string> ids;
    for (int i = 1; i <= 100; ++i) ids.push_back(std::to_string(i));  // counted from the comic's table
    // This first read leaves counts of 0 in memory; if the writes below did not reach that memory,
    // the later counts would still be 0.
    ASSERT_EQ(ComicCacheManager::cachedBookPartImageUrlCountsWithBookId("12", ids)[0], 0);

    // The queue is held busy: a write that waited would not return until it is let go.
    std::promise<void> release;
    std::promise<void> holding;
    // The task stays on the queue until release is set, so nothing queued after it can run; the
    // limit of 10 seconds lets the test end even if it is never released.
    CacheManager::searalQueue().async([&holding, gate = release.get_future().share()] {
        holding.set_value();
        gate.wait_for(std::chrono::seconds(10));
    });
    holding.get_future().wait();
    ComicCacheManager::cacheBookPartImageUrlsWithoutWaiting(pages(5), "12", "1");
    ComicCacheManager::cacheBookPartImageUrlsWithoutWaiting(pages(7), "12", "2");
    // The reads run on a thread of their own because they have to block behind the held queue;
    // made here, they would wait before release could be set.
    auto reads = std::async(std::launch::async, [&] {
        return std::make_pair(ComicCacheManager::cachedBookPartImageUrlsWithBookId("12", "1"),
                              ComicCacheManager::cachedBookPartImageUrlCountsWithBookId("12", ids));
    });
    EXPECT_EQ(reads.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout)
        << "a read overtook the writes queued before it";
    release.set_value();
    const auto [list, counts] = reads.get();
    EXPECT_EQ(list, pages(5));
    EXPECT_EQ(counts[0], 5);
    EXPECT_EQ(counts[1], 7);

    // The deletion is asked last and so must win: if it overtook the queued write, the three pages
    // would come back.
    ComicCacheManager::cacheBookPartImageUrlsWithoutWaiting(pages(3), "12", "1");
    ComicCacheManager::cacheBookPartImageUrls(Value(), "12", "1");
    EXPECT_FALSE(ComicCacheManager::cachedBookPartImageUrlsWithBookId("12", "1"));
    EXPECT_EQ(ComicCacheManager::cachedBookPartImageUrlCountsWithBookId("12", ids)[0], 0);
}

}  // namespace
