/*
 * Registers a factory that builds a user's home page from JSON parameters, filling in the topic or
 * reply before the page is handed to the caller.
 */
#include "community/person/PersonScreens.h"

#include "community/person/PersonHomePageVC.h"
#include "core/net/CircleReplyItem.h"
#include "core/net/CommunityItem.h"
#include "frame/ScreenRegistry.h"

#include <nlohmann/json.hpp>

void registerPersonScreens() {
    ScreenRegistry::registerScreen(ScreenKind::PersonHomePage, [](const platform::Value& params) -> std::shared_ptr<platform::ui::ViewController> {
        auto page = std::make_shared<PersonHomePageVC>();
        if (params.is_object()) {
            // A key that is absent or not an object leaves its pointer null, and the page is still
            // returned.
            if (auto it = params.find("item"); it != params.end() && it->is_object()) page->item = CommunityItem::initWithJson(*it);
            if (auto it = params.find("replyItem"); it != params.end() && it->is_object()) {
                page->replyItem = CircleReplyItem::initWithDict(*it);
            }
        }
        return page;
    });
}
