// The collection's advertisements: the shelf's advertisement group, merged above the comics, with
// native ads in the "gdt|001" slots; removal hides one for the rest of the day.
#include <algorithm>
#include <ctime>

#include <nlohmann/json.hpp>

#include "core/net/NetworkService.h"
#include "core/store/ComicCacheManager.h"
#include "core/util/NSStringAdditions.h"
#include "core/util/StringUtil.h"
#include "core/util/ValuePath.h"
#include "core/util/ViewUtils.h"
#include "frame/GDTAdManager.h"
#include "library/shelf/CollectionAndHistoryVC.h"
#include "platform/foundation/JsonParse.h"
#include "platform/net/HttpTask.h"
#include "platform/runtime/MainLoop.h"
#include "platform/sdk/AnalyticsSDK.h"
#include "platform/sdk/NativeAdLoader.h"
#include "platform/ui/TableView.h"

using platform::Value;

namespace {

constexpr const char* kShelfAdGroup = "52";
constexpr const char* kTapEvent = "adversiment_bookShelf";

// Shared by every shelf screen of the process.
int gMergeCounter = -1;
// Written only by merges that draw a new index and read by the merges between two draws. It may
// exceed the batch now loaded, so it is reduced to the current size before use.
long long gStoredNativeAdIndex = 0;

// Compares local calendar days, not a span of 24 hours: 23:50 and 00:10 the next day are twenty
// minutes apart but differ. Year and month are compared too, since the day of the month alone
// would match across months.
bool sameDay(platform::Clock::WallTime a, platform::Clock::WallTime b) {
    const std::time_t ta = std::chrono::system_clock::to_time_t(a);
    const std::time_t tb = std::chrono::system_clock::to_time_t(b);
    std::tm la{}, lb{};
    localtime_r(&ta, &la);
    localtime_r(&tb, &lb);
    return la.tm_year == lb.tm_year && la.tm_mon == lb.tm_mon && la.tm_mday == lb.tm_mday;
}

// The hidden-advertisement record; a missing entry or one that is no dictionary counts as empty.
Value hiddenAdRecord() {
    // The result is a copy. A caller that changes it has to store the whole record again for the
    // change to last.
    auto cached = ComicCacheManager::cachedADEndTime();
    return cached && cached->is_object() ? *cached : Value::object();
}

}  // namespace

int CollectionAndHistoryVC::mergeCounter() { return gMergeCounter; }
long long CollectionAndHistoryVC::storedNativeAdIndex() { return gStoredNativeAdIndex; }
// The counter goes back to -1, not 0, because a merge increments it before testing it. The next
// merge then counts as 0 and draws a fresh index.
void CollectionAndHistoryVC::resetAdStateForTesting() {
    gMergeCounter = -1;
    gStoredNativeAdIndex = 0;
}

void CollectionAndHistoryVC::doGetADInfo() {
    // The callback holds the screen weakly, so an answer arriving after the screen is gone is
    // dropped.
    std::weak_ptr<CollectionAndHistoryVC> weak = self();
    const Value params{{"adgroupid", kShelfAdGroup}, {"platformtype", "2"}, {"maxtargetmethod", "99"}};
    ADRequest = NetHTTPServer::requestWithURLString("getproad", params, "GET", NetHTTPServer::kEncryptOptionPlain,
                                                    [weak](const Value& info, const std::optional<std::string>&) {
                                                        if (auto me = weak.lock()) me->takeAdAnswer(info);
                                                    });
}

// Every early return leaves the rows and the previous advertisement list as they were. The list
// arrives as JSON text inside the answer, so it is parsed a second time, and only a non-empty
// array is taken.
void CollectionAndHistoryVC::takeAdAnswer(const Value& info) {
    ADRequest.reset();
    if (!info.is_object() || info.empty()) return;
    const auto found = info.find("adlistjson");
    if (found == info.end()) return;
    std::optional<std::string> text;
    if (found->is_string()) text = found->get<std::string>();
    else if (found->is_number()) text = textOfValue(*found);
    if (!text) return;
    const Value list = platform::parseJson(*text);
    if (!list.is_array() || list.empty()) return;
    originAdDataArray.assign(list.begin(), list.end());
    // The native-ad manager is set up first, then the list is merged at once, without waiting for
    // a new batch. When a batch arrives, the same list is merged again.
    refreshGDTAdDataWithOriginAdArray(originAdDataArray);
    loadAdDataWithArray(originAdDataArray);
}

void CollectionAndHistoryVC::refreshGDTAdDataWithOriginAdArray(const std::vector<Value>& list) {
    auto host = std::dynamic_pointer_cast<platform::ui::ViewController>(delegate.lock());
    gdtManager = GDTAdManager::initWithCurrentVC(host, GDTAdManager::kTypeShelf);
    std::weak_ptr<CollectionAndHistoryVC> weak = self();
    // The block keeps its own copy of the list for the later merge. It captures the screen weakly
    // because the screen owns the manager that is given the block; a strong capture could keep
    // both alive.
    gdtManager->setGdtAdBlock([weak, list](const GDTAdManager::Batch& batch) {
        auto me = weak.lock();
        if (!me) return;
        me->gdtAdArray = batch;
        me->loadAdDataWithArray(list);
    });
}

// Rebuilds the rows from scratch, advertisements first and then the comics from collectArray, so
// repeated merges never pile up advertisements. The counter advances on each call, even when the
// rows are not replaced in the end.
void CollectionAndHistoryVC::loadAdDataWithArray(const std::vector<Value>& list) {
    ++gMergeCounter;
    Items adRows;
    const auto now = platform::Clock::now();
    for (const auto& entry : list) {
        if (!entry.is_object()) continue;
        auto item = BookShelfBookItem::AdItemWithDic(entry);
        auto advertise = AdvertiseItem::initWithJsonExcludeKeyWord(entry);
        // An unreadable or missing end time never drops the advertisement.
        if (!item->endTime.empty())
            if (auto end = date(item->endTime); end && *end < now) continue;
        // For a native slot this id is the slot's own from the server's entry, so hiding it covers
        // the slot whichever native ad would fill it.
        if (!canShowAdWithAdId(item->adId)) continue;
        if (item->targetargument == BookShelfBookItem::kSkippedSlot) continue;
        if (item->targetargument == BookShelfBookItem::kNativeAdSlot) {
            // Without a loaded batch the slot yields no row. The merge run on the batch's arrival
            // can fill it.
            if (gdtAdArray.empty()) continue;
            const auto count = static_cast<long long>(gdtAdArray.size());
            long long index = 0;
            // Merges 0, 10, 20 and so on draw at random; those between reuse the stored index, so
            // the native ad does not change on every reload. With 7 stored and 3 ads loaded, the
            // index is (1 + 3) % 3 = 1.
            if (gMergeCounter % 10 == 0) {
                index = static_cast<long long>(GDTAdManager::random32() % static_cast<std::uint32_t>(count));
                gStoredNativeAdIndex = index;
            } else {
                // The stored index may come from a longer list delivered before.
                index = ((gStoredNativeAdIndex % count) + count) % count;
            }
            const auto& record = gdtAdArray[static_cast<std::size_t>(index)];
            if (!record) continue;
            item->itemType = BookShelfBookItem::kTypeNativeAd;
            // The row shares ownership of the record, so it stays usable for a tap after a later
            // batch replaces gdtAdArray.
            item->gdtAdItem = record;
            item->bigbookName = strValue(record->properties, "title", "");
            item->adDescription = strValue(record->properties, "desc", "");
            item->coverUrl = strValue(record->properties, "icon", "");
            item->nativeAd = gdtManager ? gdtManager->nativeAd : nullptr;
            // Kept for native ads too: didTapAdRow takes the id for the click log from it.
            item->ADItem = advertise;
            adRows.push_back(std::move(item));
            continue;
        }
        item->ADItem = advertise;
        adRows.push_back(std::move(item));
    }
    // The segment is asked for only here, at the time of the merge, since the person may have
    // switched while the request or the batch was under way. Outside the collection the rows stay
    // untouched.
    if (bookShelfSelectedStatus() != kStatusCollection || list.empty()) return;
    Items rows = std::move(adRows);
    auto comics = updateTableViewDataWithArray(collectArray);
    rows.insert(rows.end(), comics.begin(), comics.end());
    dataInfoArray = std::move(rows);
    std::weak_ptr<CollectionAndHistoryVC> weak = self();
    // The rows are already replaced here; only the table's reload is posted to the main loop.
    platform::MainLoop::instance().post([weak] {
        auto me = weak.lock();
        if (me && me->myTableView) me->myTableView->reloadData();
    });
}

bool CollectionAndHistoryVC::isToday(const std::string& timeText) {
    auto when = date(timeText);
    return when && sameDay(*when, platform::Clock::now());
}

// An entry hides its advertisement only on the local day it was stored, so yesterday's entry has
// no effect. Keys are ids as decimal text, and values that are not text are ignored.
bool CollectionAndHistoryVC::canShowAdWithAdId(long long adId) {
    auto cached = ComicCacheManager::cachedADEndTime();
    if (!cached || !cached->is_object()) return true;
    for (const auto& [key, value] : cached->items()) {
        if (leadingInteger(key) != adId || !value.is_string()) continue;
        if (isToday(value.get<std::string>())) return false;
    }
    return true;
}

void CollectionAndHistoryVC::askAdRemoval(const std::shared_ptr<BookShelfBookItem>& item) {
    std::weak_ptr<CollectionAndHistoryVC> weak = self();
    ViewUtils::showAlertWithTitle("Pellivar", "您确定要把《" + item->bigbookName + "》从收藏中移除吗？", {"取消", "确定"},
                                  [weak, item](long index) {
                                      auto me = weak.lock();
                                      // Index 1 is 确定, the second button. The item is captured
                                      // itself, not its row number, because the rows may be
                                      // rebuilt while the question is open.
                                      if (me && index == 1) me->deleteADFormBookShelf(item);
                                  });
}

void CollectionAndHistoryVC::removeAndHideAd(const std::shared_ptr<BookShelfBookItem>& item) { deleteADFormBookShelf(item); }

void CollectionAndHistoryVC::deleteADFormBookShelf(const std::shared_ptr<BookShelfBookItem>& item) {
    if (!item) return;
    // The rows are rebuilt on every reload: the advertisement is found by its kind and id.
    const auto row = std::find_if(dataInfoArray.begin(), dataInfoArray.end(), [&](const auto& shown) {
        return shown == item || (shown && shown->isAdvertisement() && shown->itemType == item->itemType && shown->adId == item->adId);
    });
    if (row == dataInfoArray.end()) return;
    const std::string id = std::to_string(item->adId);
    platform::AnalyticsSDK::event("bookshelf_delete_ad", std::map<std::string, std::string>{{"adid", id}});
    Value hidden = hiddenAdRecord();
    // One entry per advertisement: hiding it again overwrites the earlier time, and the other
    // entries are kept. isToday later reads this text back.
    hidden[id] = StringUtil::getStringWithDate(platform::Clock::now());
    // Not acted on yet: the row goes whether or not the hide was kept.
    (void)ComicCacheManager::cacheBookShelfADEndTimeInfo(hidden);
    dataInfoArray.erase(row);
    if (myTableView) myTableView->reloadData();
}

// The item must not be null. An own advertisement is followed by the host, a native one by its
// loader, which needs the record as well; for the other network's kind only the event is sent.
void CollectionAndHistoryVC::didTapAdRow(const std::shared_ptr<BookShelfBookItem>& item) {
    switch (item->itemType) {
    case BookShelfBookItem::kTypeOwnAd:
        platform::AnalyticsSDK::event(kTapEvent, "自家");
        if (auto host = delegate.lock()) host->collectionAndHistoryVC(*this, item->ADItem);
        break;
    case BookShelfBookItem::kTypeOtherNetworkAd:
        platform::AnalyticsSDK::event(kTapEvent, "百度");
        break;
    case BookShelfBookItem::kTypeNativeAd:
        platform::AnalyticsSDK::event(kTapEvent, "广点通");
        if (item->ADItem) NetworkService::advertiseClickLogWithADPositionid(item->ADItem->identifer);
        if (item->nativeAd && item->gdtAdItem) item->nativeAd->clickAd(item->gdtAdItem);
        break;
    default:
        break;
    }
}

void CollectionAndHistoryVC::gridAdTapped(const std::shared_ptr<AdvertiseItem>& item) {
    platform::AnalyticsSDK::event(kTapEvent, "自家");
    if (auto host = delegate.lock()) host->collectionAndHistoryVC(*this, item);
}

void CollectionAndHistoryVC::gridNativeAdTapped(const std::shared_ptr<platform::NativeAdLoader>& nativeAd,
                                                const std::shared_ptr<platform::NativeAdRecord>& adData) {
    platform::AnalyticsSDK::event(kTapEvent, "广点通");
    if (nativeAd && adData) nativeAd->clickAd(adData);
}
