#pragma once
// The object cache: archived values under text keys in "cache.db" (table "common_table") in
// Documents, kept across launches. Reads, writes and deletions run one at a time on the serial
// queue "CacheManagerSerialQueue" while the caller waits, so a read never sees half a write and a
// clear can't be undone by a write queued before it.
//
// Any Value is cached as it is: texts, numbers, dates (platform::makeDateValue), bytes, arrays and
// dictionaries. Records are cached as their archives:
//     CacheManager::cacheObject(item->encodeWithCoder(), "launchDicKey");
//     if (auto v = CacheManager::cachedObjectForKey("launchDicKey")) item = AdvertiseItem::initWithCoder(*v);
//     CacheManager::cacheObject(archiveModels(items), key);   // unarchiveModels<AdvertiseItem>(*v)
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/store/KeyValueStore.h"
#include "platform/foundation/Value.h"
#include "platform/runtime/SerialQueue.h"

class CacheManager {
public:
    CacheManager() = delete;

    static constexpr const char* kTableName = "common_table";

    // The store of "cache.db", opened with its table on first use (and again when the home folder
    // changes, as in tests).
    static std::shared_ptr<KeyValueStore> sharedStore();
    // The serial queue "CacheManagerSerialQueue".
    static platform::SerialQueue& searalQueue();

    // Stores the value under the key; a null value deletes the key. An empty key stores nothing.
    // False when the value could not be written (the store's failure is logged).
    [[nodiscard]] static bool cacheObject(const platform::Value& value, const std::string& key);
    // The same, without waiting for the write: it is queued on the serial queue, so every read,
    // write or deletion made after this call returns runs after it and sees it. Listeners hear the
    // change once it is queued. For writes on a path that nothing reads back at once. A write (or,
    // for a null value, a deletion) the store could not make is handed to `notWritten` with the
    // key and the value, after the listeners heard of the change, on the serial queue or the
    // caller's thread: the caller decides what keeps it.
    using NotWritten = std::function<void(const std::string& key, const platform::Value& value)>;
    static void cacheObjectWithoutWaiting(platform::Value value, const std::string& key, NotWritten notWritten);
    // The value under the key, or nothing (missing key, or bytes that don't read back: logged).
    static std::optional<platform::Value> cachedObjectForKey(const std::string& key);
    // False when the store could not delete it (the failure is logged), and then it stays.
    [[nodiscard]] static bool deleteObjectForKey(const std::string& key);
    // For each key, the element count of the array it holds; nothing for a key that holds no array
    // or nothing. Read from the head of each stored value, without reading the values whole.
    static std::vector<std::optional<std::size_t>> cachedArraySizesForKeys(const std::vector<std::string>& keys);
    // For each key that begins with `prefix` and holds an array, the key without the prefix and the
    // array's element count. Read from the head of each stored value, in one pass over the keys
    // there, without reading the values whole.
    static std::unordered_map<std::string, std::size_t> cachedArraySizesWithKeyPrefix(const std::string& prefix);
    // Deletes every key but the records that are no copy of an answer (recordKeyPrefixes), the key
    // exchange's included; false when the store could not delete them (a full disk leaves no room
    // for its journal), and then they stay.
    [[nodiscard]] static bool deleteAllCache();
    // Whether any key but the records holds a value (false when the store can't be read).
    static bool hasAnyCache();
    // The beginnings of the keys whose entries are records of this device, not copies of a
    // server's answer that a later answer brings again: clearing the cache keeps them.
    static const std::vector<std::string>& recordKeyPrefixes();

    // Called after every change made through the calls above, on the thread that made it, with
    // the key stored or deleted, or the empty key after deleteAllCache. Lets callers that keep a
    // cached value in memory drop it. Listeners must not add or remove listeners.
    using ChangeListener = std::function<void(const std::string& key)>;
    // Returns an identifier for removeChangeListener.
    static std::size_t addChangeListener(ChangeListener listener);
    static void removeChangeListener(std::size_t identifier);
};
