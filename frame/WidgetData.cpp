#include "frame/WidgetData.h"

#include "core/net/AdvertiseItem.h"
#include "core/store/ComicCacheManager.h"
#include "core/util/CommonFunctions.h"
#include "core/util/ConfigDefine.h"
#include "platform/net/LoopbackRoute.h"
#include "platform/sdk/SharedGroupDefaults.h"

namespace {

// The widget fetches a cover on its own: one the cache names under a port the embedded server has
// left is given at the server's address now, one that goes nowhere is not given.
std::string coverNow(const std::string& stored) {
    const auto route = platform::net::LoopbackRoute::destination(stored);
    return route.refused ? std::string() : route.url;
}

}  // namespace

platform::Value WidgetData::entriesFromRecommendations(const platform::Value& items) {
    platform::Value entries = platform::Value::array();
    if (!items.is_array()) return entries;
    for (const auto& archived : items) {
        auto item = AdvertiseItem::initWithCoder(archived);
        if (!item) item = AdvertiseItem::initWithJson(archived);
        if (!item) continue;
        entries.push_back(platform::Value{{"bigbook_name", item->name},
                                          {"coverurl", coverNow(item->imageurl)},
                                          {"bigbook_id", item->targetargument}});
    }
    return entries;
}

platform::Value WidgetData::entriesFollowingTheirCovers(const platform::Value& entries) {
    platform::Value followed = entries;
    if (!followed.is_array()) return followed;
    for (auto& entry : followed) {
        if (!entry.is_object()) continue;
        const auto cover = entry.find("coverurl");
        if (cover != entry.end() && cover->is_string() && !cover->get<std::string>().empty())
            *cover = coverNow(cover->get<std::string>());
    }
    return followed;
}

bool WidgetData::writeWidgetData() {
    if (compareVersionString(ConfigDefine::systemVersion(), "8.0") == ComparisonResult::Ascending) return false;
    platform::SharedGroupDefaults defaults(kGroup);
    const auto held = defaults.objectForKey(kKey);
    platform::Value entries = platform::Value::array();
    if (auto cached = ComicCacheManager::cachedBookCityRecommendDataInfo()) entries = entriesFromRecommendations(*cached);
    // Nothing cached (the cache cleared): the widget keeps its entries, their covers where they are now.
    if (entries.empty() && held && held->is_array()) entries = entriesFollowingTheirCovers(*held);
    if (entries.empty() || !entries.is_array()) return false;
    if (held == entries) return true;
    defaults.setObject(entries, kKey);
    return defaults.synchronize();
}
