/*
 * Reads the filter strip's entries from a bundled property list, returning an empty list when it
 * cannot be found or read.
 */
#include "diy/editor/TarnFilterItem.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"

std::vector<TarnFilterItem> TarnFilterItem::loadFilterItemList() {
    std::vector<TarnFilterItem> out;
    auto path = platform::Bundle::pathForResource("FilterItemList", "plist");
    if (!path) return out;
    auto list = platform::PropertyList::readFile(*path);
    if (!list || !list->is_array()) return out;
    for (const auto& entry : *list) {
        if (!entry.is_object()) continue;
        // A missing key or a value that is not a string gives an empty string, so an incomplete
        // entry still takes its place in the list.
        auto text = [&entry](const char* key) {
            auto it = entry.find(key);
            return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        TarnFilterItem item;
        item.filterIcon = text("filterIcon");
        item.filterName = text("filterName");
        item.filterDisplayName = text("filterDisplayName");
        out.push_back(std::move(item));
    }
    return out;
}
