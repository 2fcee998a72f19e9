#include "core/store/PageListCounts.h"

#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/store/CacheManager.h"
#include "core/store/ComicCacheManager.h"
#include "platform/foundation/HomeFolder.h"

namespace {

// The one comic's table: its key prefix, the home folder it was read in, the counts by chapter id,
// and the chapters whose entries changed since (read again before the next answer).
struct Table {
    std::mutex mutex;
    std::string prefix;
    unsigned generation = 0;
    bool valid = false;
    std::unordered_map<std::string, std::size_t> sizes;
    std::unordered_set<std::string> changed;
    unsigned long resets = 0;  // tables dropped or begun: a read begun before one is not kept
    bool listening = false;
};

Table& table() {
    static Table instance;
    return instance;
}

// Listens to the object cache once: a change of one of the comic's page lists marks that chapter,
// a clear drops the table.
void listenOnce(Table& t) {
    if (t.listening) return;
    t.listening = true;
    CacheManager::addChangeListener([](const std::string& key) {
        auto& t = table();
        std::lock_guard lock(t.mutex);
        if (key.empty()) {
            t.valid = false;
            t.sizes.clear();
            t.changed.clear();
            ++t.resets;
        } else if (!t.prefix.empty() && key.size() > t.prefix.size() && key.starts_with(t.prefix)) {
            t.changed.insert(key.substr(t.prefix.size()));
        }
    });
}

}  // namespace

std::vector<long long> PageListCounts::countsFor(const std::string& bookId, const std::vector<std::string>& partIds) {
    std::vector<long long> counts(partIds.size(), 0);
    if (bookId.empty()) return counts;
    const std::string prefix = ComicCacheManager::bookPartImageUrlsKey(bookId, "");
    auto& t = table();
    std::unique_lock lock(t.mutex);
    listenOnce(t);

    // Another comic, another home folder or a dropped table: one pass over the comic's entries.
    // Changes heard during the pass are marked and read again below.
    std::unordered_map<std::string, std::size_t> passed;
    const bool kept = t.valid && t.prefix == prefix && t.generation == platform::HomeFolder::generation();
    if (!kept) {
        t.prefix = prefix;
        t.generation = platform::HomeFolder::generation();
        t.valid = false;
        t.sizes.clear();
        t.changed.clear();
        const unsigned long resets = ++t.resets;
        lock.unlock();
        passed = CacheManager::cachedArraySizesWithKeyPrefix(prefix);
        lock.lock();
        if (t.resets == resets) {
            t.sizes = std::move(passed);
            t.valid = true;
        }
    }
    // The table was dropped or taken by another comic during the pass: this answer alone.
    const auto* sizes = &passed;
    if (t.valid && t.prefix == prefix) {
        sizes = &t.sizes;
        if (!t.changed.empty()) {
            std::vector<std::string> ids(t.changed.begin(), t.changed.end());
            t.changed.clear();
            const unsigned long resets = t.resets;
            std::vector<std::string> keys;
            keys.reserve(ids.size());
            for (const auto& id : ids) keys.push_back(prefix + id);
            lock.unlock();
            const auto read = CacheManager::cachedArraySizesForKeys(keys);
            lock.lock();
            if (t.resets == resets && t.valid) {
                for (std::size_t i = 0; i < ids.size(); ++i) {
                    if (read[i]) t.sizes[ids[i]] = *read[i];
                    else t.sizes.erase(ids[i]);
                }
            } else {
                // Dropped while reading: answer from a pass of this call's own.
                lock.unlock();
                passed = CacheManager::cachedArraySizesWithKeyPrefix(prefix);
                lock.lock();
                sizes = &passed;
            }
        }
    }
    for (std::size_t i = 0; i < partIds.size(); ++i) {
        if (partIds[i].empty()) continue;
        if (auto it = sizes->find(partIds[i]); it != sizes->end()) counts[i] = static_cast<long long>(it->second);
    }
    return counts;
}
