#include "core/store/UnstoredPageLists.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "core/store/CacheManager.h"
#include "platform/foundation/HomeFolder.h"

namespace {

// The lists held, oldest first, with the home folder they arrived in.
struct Held {
    std::mutex mutex;
    unsigned generation = 0;
    std::vector<std::pair<std::string, platform::Value>> lists;
    bool listening = false;
};

Held& held() {
    static Held instance;
    return instance;
}

// Under the lock: listens to the object cache once (a new write or a deletion of a held key, or a
// clear, drops what is held for it) and drops every list of an earlier home folder.
void prepare(Held& h) {
    const unsigned generation = platform::HomeFolder::generation();
    if (h.generation != generation) {
        h.generation = generation;
        h.lists.clear();
    }
    if (h.listening) return;
    h.listening = true;
    CacheManager::addChangeListener([](const std::string& key) {
        auto& h = held();
        std::lock_guard lock(h.mutex);
        if (key.empty()) {
            h.lists.clear();
            return;
        }
        std::erase_if(h.lists, [&](const auto& entry) { return entry.first == key; });
    });
}

const platform::Value* lookUp(Held& h, const std::string& key) {
    auto it = std::find_if(h.lists.begin(), h.lists.end(), [&](const auto& entry) { return entry.first == key; });
    return it == h.lists.end() ? nullptr : &it->second;
}

}  // namespace

void UnstoredPageLists::hold(const std::string& key, const platform::Value& list) {
    if (key.empty() || list.is_null()) return;
    auto& h = held();
    std::lock_guard lock(h.mutex);
    prepare(h);
    std::erase_if(h.lists, [&](const auto& entry) { return entry.first == key; });
    if (h.lists.size() >= kMaxLists) h.lists.erase(h.lists.begin());
    h.lists.emplace_back(key, list);
}

std::optional<platform::Value> UnstoredPageLists::find(const std::string& key) {
    auto& h = held();
    std::lock_guard lock(h.mutex);
    prepare(h);
    if (const auto* list = lookUp(h, key)) return *list;
    return std::nullopt;
}

bool UnstoredPageLists::isEmpty() {
    auto& h = held();
    std::lock_guard lock(h.mutex);
    prepare(h);
    return h.lists.empty();
}

std::optional<std::size_t> UnstoredPageLists::arraySize(const std::string& key) {
    auto& h = held();
    std::lock_guard lock(h.mutex);
    prepare(h);
    const auto* list = lookUp(h, key);
    if (!list || !list->is_array()) return std::nullopt;
    return list->size();
}
