#include "core/store/CacheManager.h"

#include <cstdint>
#include <memory>
#include <limits>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/foundation/CborParse.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/Log.h"

namespace {

struct StoreSlot {
    std::mutex mutex;
    std::shared_ptr<KeyValueStore> store;
    unsigned generation = 0;
};

StoreSlot& slot() {
    static StoreSlot instance;
    return instance;
}

struct Listeners {
    std::mutex mutex;
    std::size_t nextIdentifier = 1;
    std::vector<std::pair<std::size_t, CacheManager::ChangeListener>> entries;
};

Listeners& listeners() {
    static Listeners instance;
    return instance;
}

// The order in which writes, deletions and clears of each key were issued, so that a write's failure
// is handed over only while it is the newest change of its key: what a newer write keeps (stored,
// or held by the caller after failing too) is never replaced by an older write's value. A key is
// listed only while a change of it is on its way.
struct WriteOrder {
    std::mutex mutex;
    std::uint64_t last = 0;
    std::unordered_map<std::string, std::uint64_t> newest;
};

WriteOrder& writeOrder() {
    static WriteOrder instance;
    return instance;
}

// Marks a change of `key` (the empty key: every key, as a clear) as the newest; its ticket.
std::uint64_t issueChange(const std::string& key) {
    auto& order = writeOrder();
    std::lock_guard lock(order.mutex);
    if (key.empty()) {
        order.newest.clear();
        return ++order.last;
    }
    return order.newest[key] = ++order.last;
}

// The change of `key` with `ticket` is done: the key is no longer listed for it.
void settleChange(const std::string& key, std::uint64_t ticket) {
    auto& order = writeOrder();
    std::lock_guard lock(order.mutex);
    auto it = order.newest.find(key);
    if (it != order.newest.end() && it->second == ticket) order.newest.erase(it);
}

// Runs `handOver` when the change of `key` with `ticket` is still the newest, and settles it. Run
// under the order's lock, so that a newer change issued meanwhile comes after the hand-over and
// its notice drops what was handed over.
void handOverIfNewest(const std::string& key, std::uint64_t ticket, const std::function<void()>& handOver) {
    auto& order = writeOrder();
    std::lock_guard lock(order.mutex);
    auto it = order.newest.find(key);
    if (it == order.newest.end() || it->second != ticket) return;
    order.newest.erase(it);
    handOver();
}

// Tells the listeners about a change, outside the lock so that they may read the cache.
void notifyChanged(const std::string& key) {
    std::vector<CacheManager::ChangeListener> copies;
    {
        auto& l = listeners();
        std::lock_guard lock(l.mutex);
        copies.reserve(l.entries.size());
        for (const auto& entry : l.entries) copies.push_back(entry.second);
    }
    for (const auto& listener : copies) listener(key);
}

// Values are stored as CBOR: an array begins with major type 4 and its element count, inline or
// in the 1, 2, 4 or 8 bytes that follow. Nothing for any other value or a cut head.
constexpr std::size_t kLongestArrayHead = 9;

std::optional<std::size_t> cborArraySize(const std::string& head) {
    if (head.empty()) return std::nullopt;
    const auto first = static_cast<unsigned char>(head[0]);
    if (first >> 5 != 4) return std::nullopt;
    const unsigned info = first & 0x1F;
    if (info < 24) return info;
    if (info > 27) return std::nullopt;  // no length given (indefinite) or reserved
    const std::size_t width = std::size_t{1} << (info - 24);
    if (head.size() < 1 + width) return std::nullopt;
    std::uint64_t size = 0;
    for (std::size_t i = 1; i <= width; ++i) size = size << 8 | static_cast<unsigned char>(head[i]);
    if (size > std::numeric_limits<std::size_t>::max()) return std::nullopt;
    return static_cast<std::size_t>(size);
}

// On the serial queue: stores the value's archive under the key; false when it was not written.
[[nodiscard]] bool putValue(KeyValueStore& store, const platform::Value& value, const std::string& key) {
    std::vector<std::uint8_t> bytes = platform::Value::to_cbor(value);
    if (bytes.empty()) return false;
    return store.putDataObject(std::string(bytes.begin(), bytes.end()), key, CacheManager::kTableName);
}

}  // namespace

std::shared_ptr<KeyValueStore> CacheManager::sharedStore() {
    auto& s = slot();
    std::lock_guard lock(s.mutex);
    unsigned generation = platform::HomeFolder::generation();
    if (!s.store || s.generation != generation) {
        s.store = std::make_shared<KeyValueStore>(platform::HomeFolder::documents() / "cache.db");
        // A table that can't be made fails each later operation, and those are answered and logged.
        (void)s.store->createTableWithName(kTableName);
        s.generation = generation;
    }
    return s.store;
}

platform::SerialQueue& CacheManager::searalQueue() {
    static platform::SerialQueue queue("CacheManagerSerialQueue");
    return queue;
}

bool CacheManager::cacheObject(const platform::Value& value, const std::string& key) {
    if (value.is_null()) return deleteObjectForKey(key);
    if (key.empty()) return false;
    const std::uint64_t ticket = issueChange(key);
    bool written = false;
    searalQueue().sync([&] { written = putValue(*sharedStore(), value, key); });
    notifyChanged(key);
    settleChange(key, ticket);
    return written;
}


void CacheManager::cacheObjectWithoutWaiting(platform::Value value, const std::string& key, NotWritten notWritten) {
    if (value.is_null()) {
        // What was stored under the key stays when it can't be deleted: the caller hears of it.
        if (!deleteObjectForKey(key) && notWritten) notWritten(key, value);
        return;
    }
    if (key.empty()) return;
    // A write that fails is handed to `notWritten` only once the listeners have heard of the
    // change, by whichever side comes second: what the caller keeps then is not dropped by them.
    struct Outcome {
        std::mutex mutex;
        bool heard = false;
        bool failed = false;
    };
    auto outcome = std::make_shared<Outcome>();
    auto shared = std::make_shared<const platform::Value>(std::move(value));
    // A failure known only after a newer change of the key was issued is not handed over: the
    // newest change wins, whatever order the outcomes come in.
    const std::uint64_t ticket = issueChange(key);
    auto handOver = [outcome, shared, key, ticket, notWritten = std::move(notWritten)](bool heard) {
        {
            std::lock_guard lock(outcome->mutex);
            (heard ? outcome->heard : outcome->failed) = true;
            if (!outcome->heard || !outcome->failed) return;
        }
        handOverIfNewest(key, ticket, [&] {
            if (notWritten) notWritten(key, *shared);
        });
    };
    // The store of the home folder in use now, even if the write runs after it changes.
    searalQueue().async([store = sharedStore(), shared, key, ticket, handOver] {
        if (putValue(*store, *shared, key)) {
            settleChange(key, ticket);
        } else {
            handOver(false);
        }
    });
    // Once queued: a listener that reads the entry again reads it after the write.
    notifyChanged(key);
    handOver(true);
}

std::optional<platform::Value> CacheManager::cachedObjectForKey(const std::string& key) {
    std::optional<platform::Value> result;
    if (key.empty()) return result;
    searalQueue().sync([&] {
        auto bytes = sharedStore()->getDataObjectById(key, kTableName);
        if (!bytes || bytes->empty()) return;
        auto value = platform::parseCbor(*bytes);
        if (value.is_discarded() || value.is_null()) {
            platform::Log::line("object cache: the entry \"" + key + "\" can't be read; taken as absent");
            return;
        }
        result = std::move(value);
    });
    return result;
}

std::vector<std::optional<std::size_t>> CacheManager::cachedArraySizesForKeys(const std::vector<std::string>& keys) {
    std::vector<std::optional<std::size_t>> sizes(keys.size());
    searalQueue().sync([&] {
        const auto heads = sharedStore()->getObjectHeadsByIds(keys, kLongestArrayHead, kTableName);
        for (std::size_t i = 0; i < heads.size(); ++i) {
            if (heads[i]) sizes[i] = cborArraySize(*heads[i]);
        }
    });
    return sizes;
}

std::unordered_map<std::string, std::size_t> CacheManager::cachedArraySizesWithKeyPrefix(const std::string& prefix) {
    std::unordered_map<std::string, std::size_t> sizes;
    searalQueue().sync([&] {
        const auto heads = sharedStore()->getObjectHeadsWithPrefix(prefix, kLongestArrayHead, kTableName);
        sizes.reserve(heads.size());
        for (const auto& [key, head] : heads) {
            if (auto size = cborArraySize(head)) sizes.emplace(key.substr(prefix.size()), *size);
        }
    });
    return sizes;
}

bool CacheManager::deleteObjectForKey(const std::string& key) {
    const std::uint64_t ticket = issueChange(key);
    bool deleted = false;
    searalQueue().sync([&] { deleted = sharedStore()->deleteObjectById(key, kTableName); });
    notifyChanged(key);
    settleChange(key, ticket);
    return deleted;
}

const std::vector<std::string>& CacheManager::recordKeyPrefixes() {
    static const std::vector<std::string> prefixes = {
        // Whether a comic is read as a strip (ComicCacheManager::bookPartsSizeTypeKey).
        "bookpartsizetype_",
        // The shelf's advertisements the reader removed, and when (ComicCacheManager).
        "book_shelf_ad_time",
    };
    return prefixes;
}

bool CacheManager::deleteAllCache() {
    issueChange("");
    bool cleared = false;
    searalQueue().sync([&] { cleared = sharedStore()->clearTable(kTableName, recordKeyPrefixes()); });
    notifyChanged("");
    return cleared;
}

bool CacheManager::hasAnyCache() {
    bool any = false;
    searalQueue().sync([&] { any = sharedStore()->hasAnyRow(kTableName, recordKeyPrefixes()); });
    return any;
}

std::size_t CacheManager::addChangeListener(ChangeListener listener) {
    auto& l = listeners();
    std::lock_guard lock(l.mutex);
    const std::size_t identifier = l.nextIdentifier++;
    l.entries.emplace_back(identifier, std::move(listener));
    return identifier;
}

void CacheManager::removeChangeListener(std::size_t identifier) {
    auto& l = listeners();
    std::lock_guard lock(l.mutex);
    std::erase_if(l.entries, [identifier](const auto& entry) { return entry.first == identifier; });
}
