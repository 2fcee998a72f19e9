#pragma once
// Stand-in of the system's search index (Spotlight): the application indexes entries with their
// attributes; the index keeps them, one per unique identifier, and answers each request on the
// main loop.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct SearchableItemAttributeSet {
    std::string contentType;  // "image", "text", ...
    std::string title;
    std::string contentDescription;
    std::string thumbnailData;  // PNG bytes
};

struct SearchableItem {
    std::string uniqueIdentifier;
    std::string domainIdentifier;
    SearchableItemAttributeSet attributeSet;
};

class SearchableIndex {
public:
    using Completion = std::function<void(const std::optional<std::string>& error)>;

    static SearchableIndex& defaultSearchableIndex();

    // Adds or replaces the items (same unique identifier and domain: replaced); the completion, if
    // any, is told on the main loop. Items without a unique identifier are refused with an error.
    void indexSearchableItems(const std::vector<SearchableItem>& items, Completion completion = {});
    void deleteSearchableItemsWithDomainIdentifiers(const std::vector<std::string>& domains, Completion completion = {});
    std::vector<SearchableItem> indexedItems() const;
    // The user chose an entry in the system search: the activity the application receives carries
    // the entry's unique identifier under this key of its user information.
    static constexpr const char* kActivityIdentifierKey = "kCSSearchableItemActivityIdentifier";

    void resetForTesting();

private:
    SearchableIndex() = default;
    std::vector<SearchableItem> items_;
};

}  // namespace platform
