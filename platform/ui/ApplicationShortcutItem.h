#pragma once
// Home-screen quick actions: the static items the application declares in its information list
// ("UIApplicationShortcutItems") and the dynamic items it sets at run time.
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace platform::ui {

struct ApplicationShortcutItem {
    // Icon types of the system's icons (1: play).
    static constexpr int kIconTypeCompose = 0;
    static constexpr int kIconTypePlay = 1;

    std::string type;
    std::string localizedTitle;
    std::string localizedSubtitle;
    int iconType = kIconTypeCompose;
    Value userInfo = Value::object();
};

class ApplicationShortcutItems {
public:
    // The dynamic items, in order.
    static std::vector<ApplicationShortcutItem> shortcutItems();
    static void setShortcutItems(std::vector<ApplicationShortcutItem> items);
    // The static items of the information list (entries with "UIApplicationShortcutItemType",
    // "UIApplicationShortcutItemTitle", "UIApplicationShortcutItemSubtitle",
    // "UIApplicationShortcutItemUserInfo"); entries without a type are skipped.
    static std::vector<ApplicationShortcutItem> staticShortcutItems();
    static void resetForTesting();
};

}  // namespace platform::ui
