/*
 * Adds a quick action for a comic to the application's shortcut items. The platform takes the list
 * as a whole, so the current one is read, shortened, extended and set again.
 */
#include "frame/Comic3DTouchHelper.h"

#include "core/util/CommonFunctions.h"
#include "core/util/ConfigDefine.h"
#include "platform/ui/ApplicationShortcutItem.h"

void Comic3DTouchHelper::addShortcutItemWithBigbookId(const std::string& bigbookId, const std::string& comicName,
                                                      const std::string& comicAuthor) {
    if (compareVersionString(ConfigDefine::systemVersion(), "9.0") == ComparisonResult::Ascending) return;
    const std::string model = ConfigDefine::deviceModel();
    if (model != "iPhone8,1" && model != "iPhone8,2") return;
    platform::ui::ApplicationShortcutItem item;
    item.type = "comicBook";
    item.localizedTitle = comicName;
    item.localizedSubtitle = comicAuthor;
    item.iconType = platform::ui::ApplicationShortcutItem::kIconTypePlay;
    item.userInfo = platform::Value{{"bigBookId", bigbookId}};
    auto current = platform::ui::ApplicationShortcutItems::shortcutItems();
    std::vector<platform::ui::ApplicationShortcutItem> items;
    // Makes room for the new entry by dropping from the front: A, B, C becomes B, C and then B, C,
    // D, while a list of two or fewer is kept whole.
    if (current.size() < 3) items = current;
    else items.assign(current.end() - 2, current.end());
    items.push_back(std::move(item));
    platform::ui::ApplicationShortcutItems::setShortcutItems(std::move(items));
}
