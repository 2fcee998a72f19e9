/*
 * Chooses the page a list opens for a topic, preferring the slot's page, which works on the list's
 * own record.
 */
#include "frame/DiscussDetailRouter.h"

#include <string>

#include "core/net/CommunityItem.h"
#include "frame/ScreenRegistry.h"

DiscussDetailRouter::Screen DiscussDetailRouter::pageForTopic(const std::shared_ptr<CommunityItem>& item,
                                                              long ciricleViewNameType) {
    if (!item) return nullptr;
    // A filled slot may still return no screen, and then the registry's page opens as well.
    if (auto page = discussDetailPage(item, ciricleViewNameType)) return page;
    return ScreenRegistry::makeScreen(ScreenKind::DiscussDetail, {{"adIdValue", std::to_string(item->identifer)}});
}
