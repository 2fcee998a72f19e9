#include "core/store/CachedChapterList.h"

#include <mutex>

#include "core/store/CacheManager.h"
#include "core/store/ComicCacheManager.h"
#include "core/util/ValuePath.h"
#include "platform/foundation/HomeFolder.h"

namespace {

// The one list kept: its entry's key, the home folder it was read in, and the chapters.
struct Kept {
    std::mutex mutex;
    std::string key;
    unsigned generation = 0;
    std::shared_ptr<const CachedChapterList> list;
    unsigned long changes = 0;  // changes heard of, so that a list read before one is not kept
    bool listening = false;
};

Kept& kept() {
    static Kept instance;
    return instance;
}

// Listens to the object cache once: a change of the kept entry, or a clear, drops the list.
void listenOnce(Kept& k) {
    if (k.listening) return;
    k.listening = true;
    CacheManager::addChangeListener([](const std::string& key) {
        auto& k = kept();
        std::lock_guard lock(k.mutex);
        ++k.changes;
        if (key.empty() || key == k.key) {
            k.key.clear();
            k.list.reset();
        }
    });
}

// Keeps the list unless the cache changed since `changes` was taken (the list may be older than
// the entry then).
void remember(const std::string& key, std::shared_ptr<const CachedChapterList> list, unsigned long changes) {
    auto& k = kept();
    std::lock_guard lock(k.mutex);
    listenOnce(k);
    if (changes != k.changes) return;
    k.key = key;
    k.generation = platform::HomeFolder::generation();
    k.list = std::move(list);
}

}  // namespace

std::shared_ptr<const CachedChapterList> CachedChapterList::fromInfo(const platform::Value& info) {
    if (!info.is_object()) return nullptr;
    auto list = std::make_shared<CachedChapterList>();
    list->sizeType = intValue(info, "sizetype");
    if (auto it = info.find("bookPartList"); it != info.end()) list->parts = BookPart::bookPartArrayWithArray(*it);
    return list;
}

std::shared_ptr<const CachedChapterList> CachedChapterList::forBook(const std::string& bookId) {
    const std::string key = ComicCacheManager::bookPartsListKey(bookId);
    unsigned long changes = 0;
    {
        auto& k = kept();
        std::lock_guard lock(k.mutex);
        listenOnce(k);
        if (k.list && k.key == key && k.generation == platform::HomeFolder::generation()) return k.list;
        changes = k.changes;
    }
    const auto info = ComicCacheManager::cachedBookPartsListInfoWithBookId(bookId);
    auto list = info ? fromInfo(*info) : nullptr;
    if (list) remember(key, list, changes);
    return list;
}

void CachedChapterList::keep(const std::string& bookId, const platform::Value& info) {
    auto list = fromInfo(info);
    if (!list) return;
    unsigned long changes = 0;
    {
        auto& k = kept();
        std::lock_guard lock(k.mutex);
        changes = k.changes;
    }
    remember(ComicCacheManager::bookPartsListKey(bookId), std::move(list), changes);
}
