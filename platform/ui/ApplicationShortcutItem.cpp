/*
 * Keeps the quick actions set at run time in one process-wide list and builds the declared ones
 * from the information list on each call. The two sets are not merged, so a caller that wants both
 * must ask for both.
 */
#include "platform/ui/ApplicationShortcutItem.h"

#include "platform/foundation/Bundle.h"

namespace platform::ui {
namespace {

// Created on first use and returned by reference, so the functions below read and change the same
// list.
std::vector<ApplicationShortcutItem>& dynamicItems() {
    static std::vector<ApplicationShortcutItem> items;
    return items;
}

std::string text(const Value& entry, const char* key) {
    auto it = entry.find(key);
    // A missing key and a value that is not a string both give an empty text.
    return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

// Returns a copy; changing it has no effect until it is passed to setShortcutItems.
std::vector<ApplicationShortcutItem> ApplicationShortcutItems::shortcutItems() { return dynamicItems(); }

void ApplicationShortcutItems::setShortcutItems(std::vector<ApplicationShortcutItem> items) {
    dynamicItems() = std::move(items);
}

std::vector<ApplicationShortcutItem> ApplicationShortcutItems::staticShortcutItems() {
    std::vector<ApplicationShortcutItem> out;
    Value list = Bundle::objectForInfoDictionaryKey("UIApplicationShortcutItems");
    if (!list.is_array()) return out;
    for (const auto& entry : list) {
        if (!entry.is_object()) continue;
        ApplicationShortcutItem item;
        item.type = text(entry, "UIApplicationShortcutItemType");
        // The type is what an entry cannot do without; a missing title or subtitle just stays
        // empty.
        if (item.type.empty()) continue;
        item.localizedTitle = text(entry, "UIApplicationShortcutItemTitle");
        item.localizedSubtitle = text(entry, "UIApplicationShortcutItemSubtitle");
        // User information of another kind is ignored, leaving the item's empty object.
        if (auto it = entry.find("UIApplicationShortcutItemUserInfo"); it != entry.end() && it->is_object())
            item.userInfo = *it;
        out.push_back(std::move(item));
    }
    return out;
}

void ApplicationShortcutItems::resetForTesting() { dynamicItems().clear(); }

}  // namespace platform::ui
