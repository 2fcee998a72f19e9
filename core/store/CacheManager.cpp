#include "core/store/CacheManager.h"

#include <mutex>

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
}

std::optional<platform::Value> CacheManager::cachedObjectForKey(const std::string& key) {
    std::optional<platform::Value> result;
    if (key.empty()) return result;
    searalQueue().sync([&] {
        auto bytes = sharedStore()->getDataObjectById(key, kTableName);
        if (!bytes || bytes->empty()) return;
        auto value = platform::Value::from_cbor(*bytes, true, false);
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
}

void CacheManager::deleteAllCache() {
    searalQueue().sync([&] { sharedStore()->clearTable(kTableName); });
}
