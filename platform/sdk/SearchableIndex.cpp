/*
 * Keeps the indexed items in a plain vector, in order of their latest indexing. Changes take
 * effect before the call returns; only the completion is deferred to the main loop. There is no
 * lock, so callers must not use the index from several threads at once.
 */
#include "platform/sdk/SearchableIndex.h"

#include <algorithm>

#include "platform/runtime/MainLoop.h"

namespace platform {

SearchableIndex& SearchableIndex::defaultSearchableIndex() {
    static SearchableIndex index;
    return index;
}

void SearchableIndex::indexSearchableItems(const std::vector<SearchableItem>& items, Completion completion) {
    std::optional<std::string> error;
    for (const auto& item : items) {
        // A refused item does not stop the batch: the others are still indexed, and the completion
        // then reports the error.
        if (item.uniqueIdentifier.empty()) {
            error = "an item without a unique identifier";
            continue;
        }
        auto same = [&](const SearchableItem& i) {
            return i.uniqueIdentifier == item.uniqueIdentifier && i.domainIdentifier == item.domainIdentifier;
        };
        // Erasing before appending keeps one entry per identifier and domain, so of two equal
        // items in a batch the later one stays.
        items_.erase(std::remove_if(items_.begin(), items_.end(), same), items_.end());
        items_.push_back(item);
    }
    if (completion) MainLoop::instance().post([completion = std::move(completion), error] { completion(error); });
}

void SearchableIndex::deleteSearchableItemsWithDomainIdentifiers(const std::vector<std::string>& domains,
                                                                 Completion completion) {
    auto inDomains = [&](const SearchableItem& i) {
        return std::find(domains.begin(), domains.end(), i.domainIdentifier) != domains.end();
    };
    items_.erase(std::remove_if(items_.begin(), items_.end(), inDomains), items_.end());
    // Reports success even when no item matched.
    if (completion) MainLoop::instance().post([completion = std::move(completion)] { completion(std::nullopt); });
}

std::vector<SearchableItem> SearchableIndex::indexedItems() const { return items_; }

void SearchableIndex::resetForTesting() { items_.clear(); }

}  // namespace platform
