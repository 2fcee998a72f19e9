// Storing records: expiry, the size cap, concurrent callers, token removal and the crash record.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "core/log/TokenRedaction.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/core/log/LoggerFixture.h"

namespace {
using logtest::LoggerTest;
using namespace std::chrono_literals;

// Exercises the stored list of records: what enters it, in which order, and what is dropped.
// Ordinary records are written in the background, so tests call waitUntilIdle, directly or through
// the fixture's store, before reading the list back. Crash records take another path, where
// logCrash itself reports whether the write was done. Both paths depend on the object cache's
// queue, which HeldCacheQueue blocks on purpose to show what a burst of records and a crash do
// meanwhile.
class LoggerStoreTest : public LoggerTest {};

// Holds the object cache's queue, as a long write holds it, from its making until `release`.
class HeldCacheQueue {
public:
    // Returns only once the task is running on the queue, so whatever is queued there afterwards
    // has to wait for `release`.
    HeldCacheQueue() {
        CacheManager::searalQueue().async([state = state_] {
            std::unique_lock lock(state->mutex);
            state->holding = true;
            state->changed.notify_all();
            // Waiting gives up the mutex, which lets the constructor and `release` take it. The
            // condition is tested before sleeping and after each wake-up, so an early release or a
            // spurious wake-up does no harm.
            state->changed.wait(lock, [&] { return state->released; });
        });
        std::unique_lock lock(state_->mutex);
        // If the task has already set `holding`, this passes at once, so a notification sent
        // before the wait is not missed.
        state_->changed.wait(lock, [&] { return state_->holding; });
    }
    // Frees the queue even when a failed assertion leaves the test early. After an explicit
    // `release` this second call merely sets the flag again.
    ~HeldCacheQueue() { release(); }
    // A copy would share the state, and its destructor would free the queue while the first holder
    // still counts on it.
    HeldCacheQueue(const HeldCacheQueue&) = delete;
    HeldCacheQueue& operator=(const HeldCacheQueue&) = delete;

    void release() {
        {
            std::lock_guard lock(state_->mutex);
            state_->released = true;
        }
        // Notifying after the lock is dropped lets the woken task take the mutex without waiting
        // for this thread.
        state_->changed.notify_all();
    }

private:
    // Shared with the task, which may still be waking when this goes.
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool holding = false;
        bool released = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

TEST_F(LoggerStoreTest, DDLogWrapsTheMessage) {
    // The function name and "Line:73" are fixed parts of the text and do not follow the place of
    // the call.
    EXPECT_EQ(LoggerManager::DDLog("网络请求错误"), "Function:+[LoggerManager DDLog:] Line:73 Message:网络请求错误");
}

TEST_F(LoggerStoreTest, StoringBeforeStartUpInitialisesTheLogger) {
    EXPECT_FALSE(LoggerManager::isInitialised());
    LoggerManager::logP("first");
    LoggerManager::waitUntilIdle();
    EXPECT_TRUE(LoggerManager::isInitialised());
    EXPECT_EQ(storedMessages(), std::vector<std::string>{"first"});
}

TEST_F(LoggerStoreTest, ExpiryKeepsExactlyTwoDaysAndDropsOneSecondMore) {
    const auto start = platform::Clock::now();
    platform::Clock::setManualNow(start - 1s);
    store("older by a second");
    platform::Clock::setManualNow(start);
    store("exactly two days");
    platform::Clock::setManualNow(start + 1h);
    store("recent");

    // 172800 seconds are two days. The first record is now 172801 seconds old and goes, while the
    // second is exactly at the limit and stays.
    platform::Clock::setManualNow(start + 172800s);
    LoggerManager::logIntial();
    LoggerManager::waitUntilIdle();
    EXPECT_EQ(storedMessages(), (std::vector<std::string>{"exactly two days", "recent"}));

    // Expiry runs at each start-up only; a later call drops what has aged since.
    platform::Clock::setManualNow(start + 172801s);
    LoggerManager::logIntial();
    LoggerManager::waitUntilIdle();
    EXPECT_EQ(storedMessages(), std::vector<std::string>{"recent"});
}

TEST_F(LoggerStoreTest, UnreadableStoreCountsAsEmpty) {
    // Puts a text where the list of records belongs; the next store must replace it instead of
    // failing on it.
    EXPECT_TRUE(CacheManager::cacheObject(platform::Value("not a list"), LoggerManager::kStoreKey));
    store("kept");
    EXPECT_EQ(storedMessages(), std::vector<std::string>{"kept"});
}

TEST_F(LoggerStoreTest, StoreKeepsTheNewestRecordsUpToItsCap) {
    std::vector<std::shared_ptr<Log>> full;
    for (std::size_t i = 0; i < LoggerManager::kMaxStoredLogs; ++i)
        full.push_back(Log::initWithMessage("old " + std::to_string(i), 1));
    // Fills the list to its cap with a single write, since storing the records one by one would
    // rewrite the list for each.
    EXPECT_TRUE(CacheManager::cacheObject(archiveModels(full), LoggerManager::kStoreKey));

    store("new 1");
    store("new 2");
    auto messages = storedMessages();
    ASSERT_EQ(messages.size(), LoggerManager::kMaxStoredLogs);
    // Two records beyond the cap push out the two oldest, "old 0" and "old 1".
    EXPECT_EQ(messages.front(), "old 2");
    EXPECT_EQ(messages[messages.size() - 2], "new 1");
    EXPECT_EQ(messages.back(), "new 2");
}

TEST_F(LoggerStoreTest, RecordsFromSeveralThreadsAreAllKept) {
    // Start-up is finished before the threads begin, so they compete only in storing.
    LoggerManager::logIntial();
    constexpr int kThreads = 6;
    constexpr int kEach = 20;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i) LoggerManager::logP("t" + std::to_string(t) + "-" + std::to_string(i));
        });
    for (auto& thread : threads) thread.join();
    LoggerManager::waitUntilIdle();

    auto messages = storedMessages();
    ASSERT_EQ(messages.size(), static_cast<std::size_t>(kThreads * kEach));
    // The size check rules out lost records, 6 times 20 being 120, and the set shows that none of
    // them was stored twice in place of another.
    std::set<std::string> distinct(messages.begin(), messages.end());
    EXPECT_EQ(distinct.size(), messages.size());
    // Each thread's records keep their order.
    for (int t = 0; t < kThreads; ++t) {
        int next = 0;
        // The dash ends the thread number, so "t1-" would not match records of a thread 10 if
        // kThreads grew.
        const std::string prefix = "t" + std::to_string(t) + "-";
        for (const auto& m : messages) {
            if (m.rfind(prefix, 0) != 0) continue;
            EXPECT_EQ(m, prefix + std::to_string(next++));
        }
    }
}

// A burst of failed requests logs many records while the store is still busy with the first: the
// records asked for meanwhile are stored together, in order, by one rewrite of the stored array,
// not one rewrite each (a rewrite reads and writes every stored record).
TEST_F(LoggerStoreTest, RecordsAskedForWhileTheStoreIsBusyAreWrittenTogether) {
    LoggerManager::logIntial();
    LoggerManager::waitUntilIdle();
    // Atomic because the listener may run on the thread that writes the cache while the test runs
    // on its own.
    std::atomic<int> storeWrites{0};
    const auto listener = CacheManager::addChangeListener([&](const std::string& key) {
        if (key == LoggerManager::kStoreKey) ++storeWrites;
    });

    // The first record waits in its read of the store.
    HeldCacheQueue held;
    constexpr int kRecords = 300;
    for (int i = 0; i < kRecords; ++i) LoggerManager::logP("burst " + std::to_string(i));
    held.release();
    LoggerManager::waitUntilIdle();
    // The listener refers to the local counter, so it has to go before the test returns.
    CacheManager::removeChangeListener(listener);

    const auto messages = storedMessages();
    ASSERT_EQ(messages.size(), static_cast<std::size_t>(kRecords));
    for (int i = 0; i < kRecords; ++i) EXPECT_EQ(messages[static_cast<std::size_t>(i)], "burst " + std::to_string(i));
    // The first record may have been taken before the others came: two rewrites at most.
    EXPECT_LE(storeWrites.load(), 2);
}

TEST_F(LoggerStoreTest, TokenParametersAreRemovedFromAddresses) {
    // Names match whole and in any case: TOKEN goes, mytoken and tokens stay. A value ends at the
    // next & or at a space, so the text after the address survives. When the first parameter goes,
    // the next one follows the question mark, and when none is left the question mark goes too.
    const std::pair<const char*, const char*> cases[] = {
        {"http://h/comic/a?token=abc&x=1", "http://h/comic/a?x=1"},
        {"http://h/comic/a?x=1&token=abc", "http://h/comic/a?x=1"},
        {"http://h/comic/a?x=1&TOKEN=abc&y=2", "http://h/comic/a?x=1&y=2"},
        {"http://h/comic/a?token=abc", "http://h/comic/a"},
        {"http://h/comic/a?token=abc&token=def&z=3", "http://h/comic/a?z=3"},
        {"get?system=2&tk=T%26K&machineid=M 错误代码: 500", "get?system=2&machineid=M 错误代码: 500"},
        {"http://h/a?mytoken=1&tokens=2", "http://h/a?mytoken=1&tokens=2"},
        {"token=abc without an address", "token=abc without an address"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(removeTokenParameters(text), expected) << text;

    store(LoggerManager::DDLog(LoggerManager::networkErrorMessage("http://h/comic/a?token=SECRET&x=1", "500", "忙")));
    auto messages = storedMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              "Function:+[LoggerManager DDLog:] Line:73 Message:网络请求错误——URL: http://h/comic/a?x=1 错误代码: 500 "
              "返回错误信息：忙");
}

CrashInfo sampleCrash() {
    CrashInfo info;
    info.name = "NSRangeException";
    info.reason = "index 3 beyond bounds";
    // Two frames, so that the stored text shows the separator between them.
    info.callStackSymbols = {"0 comic main + 12", "1 libc start + 8"};
    return info;
}

TEST_F(LoggerStoreTest, CrashRecordIsStoredWithoutTheQueue) {
    EXPECT_FALSE(LoggerManager::logCrash(nullptr));
    EXPECT_TRUE(LoggerManager::storedLogs().empty());

    // The first language of this list ends the crash text as "Language:zh-Hans-CN".
    EXPECT_TRUE(platform::UserDefaults::standard().setObject("AppleLanguages", platform::Value::array({"zh-Hans-CN", "en"})));
    auto info = sampleCrash();
    EXPECT_TRUE(LoggerManager::logCrash(&info));
    // The crash path does not start the logger, unlike logP, so it also works before start-up.
    EXPECT_FALSE(LoggerManager::isInitialised());

    auto logs = LoggerManager::storedLogs();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0]->level, 2);
    EXPECT_EQ(logs[0]->partname, "public");
    EXPECT_EQ(logs[0]->message,
              "exception type : NSRangeException \n crash reason : index 3 beyond bounds \n call stack info : (\n"
              "    0 comic main + 12,\n    1 libc start + 8\n)Language:zh-Hans-CN");
}

TEST_F(LoggerStoreTest, CrashInfoDescribesTheExceptionBeingHandled) {
    CrashInfo info;
    try {
        throw std::out_of_range("chapter 12 missing");
    } catch (...) {
        // Has to be called inside the handler, because it reads the exception being handled. The
        // last check calls it outside any handler and gets "std::terminate" as the name.
        info = CrashInfo::fromCurrentException();
    }
    EXPECT_EQ(info.name, "std::out_of_range");
    EXPECT_EQ(info.reason, "chapter 12 missing");
    EXPECT_FALSE(info.callStackSymbols.empty());

    try {
        throw 42;
    } catch (...) {
        info = CrashInfo::fromCurrentException();
    }
    EXPECT_EQ(info.name, "int");
    EXPECT_EQ(CrashInfo::fromCurrentException().name, "std::terminate");
}

TEST_F(LoggerStoreTest, CrashOnTheCacheQueueWritesAtOnce) {
    store("before");
    auto info = sampleCrash();
    bool written = false;
    // Here logCrash already runs on the cache queue. Handing the write to that queue and waiting
    // for it would block forever, so it must write directly.
    CacheManager::searalQueue().sync([&] { written = LoggerManager::logCrash(&info); });
    EXPECT_TRUE(written);
    EXPECT_EQ(LoggerManager::storedLogs().size(), 2u);
}

TEST_F(LoggerStoreTest, CrashGivesUpWhenTheCacheIsHeldElsewhere) {
    HeldCacheQueue held;

    auto info = sampleCrash();
    // Real time is measured with the steady clock, since the platform clock is set by hand in
    // these tests.
    const auto began = std::chrono::steady_clock::now();
    EXPECT_FALSE(LoggerManager::logCrash(&info));
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    // The two extra seconds allow for a slow machine.
    EXPECT_LT(waited, LoggerManager::kCrashWriteSeconds + 2.0);

    held.release();
    // The abandoned write still completes once the cache is free.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Polls with a limit, so a write that never comes fails the count below instead of hanging the
    // test.
    while (LoggerManager::storedLogs().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(LoggerManager::storedLogs().size(), 1u);
}

}  // namespace
