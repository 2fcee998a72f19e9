#include "core/store/CacheManager.h"

#include <mutex>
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

}  // namespace

std::shared_ptr<KeyValueStore> CacheManager::sharedStore() {
    auto& s = slot();
    std::lock_guard lock(s.mutex);
    unsigned generation = platform::HomeFolder::generation();
    if (!s.store || s.generation != generation) {
        s.store = std::make_shared<KeyValueStore>(platform::HomeFolder::documents() / "cache.db");
        s.store->createTableWithName(kTableName);
        s.generation = generation;
    }
    return s.store;
}

platform::SerialQueue& CacheManager::searalQueue() {
    static platform::SerialQueue queue("CacheManagerSerialQueue");
    return queue;
}

void CacheManager::cacheObject(const platform::Value& value, const std::string& key) {
    if (value.is_null()) {
        deleteObjectForKey(key);
        return;
    }
    if (key.empty()) return;
    searalQueue().sync([&] {
        std::vector<std::uint8_t> bytes = platform::Value::to_cbor(value);
        if (bytes.empty()) return;
        sharedStore()->putDataObject(std::string(bytes.begin(), bytes.end()), key, kTableName);
    });
    notifyChanged(key);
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

void CacheManager::deleteObjectForKey(const std::string& key) {
    searalQueue().sync([&] { sharedStore()->deleteObjectById(key, kTableName); });
    notifyChanged(key);
}

void CacheManager::deleteAllCache() {
    searalQueue().sync([&] { sharedStore()->clearTable(kTableName); });
    notifyChanged("");
}

bool CacheManager::hasAnyCache() {
    bool any = false;
    searalQueue().sync([&] { any = sharedStore()->hasAnyRow(kTableName); });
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
