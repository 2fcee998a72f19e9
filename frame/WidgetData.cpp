#include "frame/WidgetData.h"

#include "core/net/AdvertiseItem.h"
#include "core/store/ComicCacheManager.h"
#include "core/util/CommonFunctions.h"
#include "core/util/ConfigDefine.h"
#include "platform/net/LoopbackRoute.h"
#include "platform/sdk/SharedGroupDefaults.h"

platform::Value WidgetData::entriesFromRecommendations(const platform::Value& items) {
    platform::Value entries = platform::Value::array();
    if (!items.is_array()) return entries;
    for (const auto& archived : items) {
        auto item = AdvertiseItem::initWithCoder(archived);
        if (!item) item = AdvertiseItem::initWithJson(archived);
        if (!item) continue;
        // The widget fetches the cover on its own: a cover the cache names under a port the embedded
        // server has left is given at the server's address now.
        entries.push_back(platform::Value{{"bigbook_name", item->name},
                                          {"coverurl", platform::net::LoopbackRoute::destination(item->imageurl).url},
                                          {"bigbook_id", item->targetargument}});
    }
    return entries;
}

bool WidgetData::writeWidgetData() {
    auto cached = ComicCacheManager::cachedBookCityRecommendDataInfo();
    if (!cached) return false;
    if (compareVersionString(ConfigDefine::systemVersion(), "8.0") == ComparisonResult::Ascending) return false;
    platform::Value entries = entriesFromRecommendations(*cached);
    if (entries.empty()) return false;
    platform::SharedGroupDefaults defaults(kGroup);
    defaults.setObject(entries, kKey);
    return defaults.synchronize();
}
