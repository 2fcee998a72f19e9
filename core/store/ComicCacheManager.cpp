#include "core/store/ComicCacheManager.h"

#include "core/store/CacheManager.h"
#include "core/store/CachedChapterList.h"
#include "core/store/PageListCounts.h"
#include "core/store/UnstoredPageLists.h"
#include "core/util/ValuePath.h"

using platform::Value;

namespace {

// The entries written through here are copies of a server's answer that the screen shows from the
// answer itself; a copy is read only before the next answer has come (a start offline). One that
// can't be kept (no room; the store logs it) leaves the earlier copy, or none, for that case, and
// nothing shown now depends on it.
void keepCopy(const Value& value, const std::string& key) { (void)CacheManager::cacheObject(value, key); }
void dropCopy(const std::string& key) { (void)CacheManager::deleteObjectForKey(key); }

}  // namespace

std::string ComicCacheManager::bookPartsListKey(const std::string& bookId) { return "bookpartlists_" + bookId; }

// The two ids are kept apart by "_", so that book 12 / chapter 345 and book 123 / chapter 45 have
// entries of their own.
std::string ComicCacheManager::bookPartImageUrlsKey(const std::string& bookId, const std::string& partId) {
    return "parturlslist_" + bookId + "_" + partId;
}

std::string ComicCacheManager::bookPartsSizeTypeKey(const std::string& bookId) { return "bookpartsizetype_" + bookId; }

void ComicCacheManager::cacheBookPartsListInfo(const Value& info, const std::string& bookId) {
    // The list's "sizetype" (4: the comic is read as a strip) is also kept as a record of its own,
    // which clearing the cache keeps: the reader reads it there. The same write keeps both, and a
    // list dropped drops it.
    const std::string recordKey = bookPartsSizeTypeKey(bookId);
    if (!info.is_object()) {
        dropCopy(recordKey);
    } else if (const Value sizeType(intValue(info, "sizetype")); CacheManager::cachedObjectForKey(recordKey) != sizeType) {
        keepCopy(sizeType, recordKey);
    }
    keepCopy(info, bookPartsListKey(bookId));
    // The reader opening next takes the chapters from here instead of reading the list back.
    CachedChapterList::keep(bookId, info);
}

long long ComicCacheManager::bookPartsSizeType(const std::string& bookId) {
    if (auto record = CacheManager::cachedObjectForKey(bookPartsSizeTypeKey(bookId)); record && record->is_number_integer())
        return record->get<long long>();
    // A home of an earlier version has the cached list only.
    const auto list = CachedChapterList::forBook(bookId);
    return list ? list->sizeType : 0;
}

std::optional<Value> ComicCacheManager::cachedBookPartsListInfoWithBookId(const std::string& bookId) {
    return CacheManager::cachedObjectForKey(bookPartsListKey(bookId));
}

void ComicCacheManager::cacheBookPartImageUrls(const Value& urls, const std::string& bookId, const std::string& partId) {
    if (bookId.empty() || partId.empty()) return;
    const std::string key = bookPartImageUrlsKey(bookId, partId);
    // A list that arrived but finds no room is held for this run: the chapter's pages show from it,
    // unless a newer write of the list was issued meanwhile (the newest wins). Written as the
    // writes not waited for are, then waited for.
    CacheManager::cacheObjectWithoutWaiting(urls, key,
                                            [](const std::string& key, const Value& list) { UnstoredPageLists::hold(key, list); });
    CacheManager::searalQueue().sync([] {});
}

void ComicCacheManager::cacheBookPartImageUrlsWithoutWaiting(Value urls, const std::string& bookId,
                                                             const std::string& partId) {
    if (bookId.empty() || partId.empty()) return;
    // As when waiting: a list the cache has no room for is held for this run.
    CacheManager::cacheObjectWithoutWaiting(std::move(urls), bookPartImageUrlsKey(bookId, partId),
                                            [](const std::string& key, const Value& list) { UnstoredPageLists::hold(key, list); });
}

std::optional<Value> ComicCacheManager::cachedBookPartImageUrlsWithBookId(const std::string& bookId,
                                                                         const std::string& partID) {
    if (bookId.empty() || partID.empty()) return std::nullopt;
    const std::string key = bookPartImageUrlsKey(bookId, partID);
    if (auto held = UnstoredPageLists::find(key)) return held;
    return CacheManager::cachedObjectForKey(key);
}

std::vector<long long> ComicCacheManager::cachedBookPartImageUrlCountsWithBookId(const std::string& bookId,
                                                                               const std::vector<std::string>& partIds) {
    std::vector<long long> counts(partIds.size(), 0);
    if (bookId.empty()) return counts;
    // A few chapters are looked up one by one; for more, the counts come from the comic's table of
    // page-list counts (one pass over its lists the first time, then only the lists changed since),
    // which costs nothing per chapter without a list. Empty ids have no entry.
    constexpr std::size_t kLookedUpOneByOne = 64;
    if (partIds.size() > kLookedUpOneByOne) {
        counts = PageListCounts::countsFor(bookId, partIds);
    } else {
        std::vector<std::string> keys;
        keys.reserve(partIds.size());
        for (const auto& partId : partIds)
            keys.push_back(partId.empty() ? std::string() : bookPartImageUrlsKey(bookId, partId));
        const auto sizes = CacheManager::cachedArraySizesForKeys(keys);
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            if (sizes[i]) counts[i] = static_cast<long long>(*sizes[i]);
        }
    }
    // The lists held in memory because they could not be stored count as the lists they are.
    if (UnstoredPageLists::isEmpty()) return counts;
    for (std::size_t i = 0; i < partIds.size() && i < counts.size(); ++i) {
        if (partIds[i].empty()) continue;
        if (auto held = UnstoredPageLists::arraySize(bookPartImageUrlsKey(bookId, partIds[i])))
            counts[i] = static_cast<long long>(*held);
    }
    return counts;
}

void ComicCacheManager::cachedBookCityRecommendDataInfo(const Value& value) { keepCopy(value, "bookcityrecommend_V331"); }
std::optional<Value> ComicCacheManager::cachedBookCityRecommendDataInfo() { return CacheManager::cachedObjectForKey("bookcityrecommend_V331"); }

void ComicCacheManager::cachedBookCityRecommendAD(const Value& value) { keepCopy(value, "book_city_recomend_AD_V331"); }
std::optional<Value> ComicCacheManager::cachedBookCityRecommendAD() { return CacheManager::cachedObjectForKey("book_city_recomend_AD_V331"); }
void ComicCacheManager::deleteBookCityRecommendAD() { dropCopy("book_city_recomend_AD_V331"); }

void ComicCacheManager::cachedBookCityCreatBigBook(const Value& value) { keepCopy(value, "bookcitycreat_V331"); }
std::optional<Value> ComicCacheManager::cachedBookCityCreatBigBookInfo() { return CacheManager::cachedObjectForKey("bookcitycreat_V331"); }

void ComicCacheManager::cachedCreatADDateInfo(const Value& value) { keepCopy(value, "bookcitycreat_AD_V331"); }
std::optional<Value> ComicCacheManager::cachedCreatADInfo() { return CacheManager::cachedObjectForKey("bookcitycreat_AD_V331"); }
void ComicCacheManager::deleteBookCityCreatAD() { dropCopy("bookcitycreat_AD_V331"); }

void ComicCacheManager::cachedBookCityRankingBigBook(const Value& value) { keepCopy(value, "bookcityranking"); }
std::optional<Value> ComicCacheManager::cachedBookCityRankingBigBookInfo() { return CacheManager::cachedObjectForKey("bookcityranking"); }

void ComicCacheManager::cachedRankingADDateInfo(const Value& value) { keepCopy(value, "bookcityranking_AD"); }
std::optional<Value> ComicCacheManager::cachedRankingADInfo() { return CacheManager::cachedObjectForKey("bookcityranking_AD"); }
void ComicCacheManager::deleteBookCityRankingAD() { dropCopy("bookcityranking_AD"); }

void ComicCacheManager::cachedBookCitySpecialBigBook(const Value& value) { keepCopy(value, "bookcityspecial_AD"); }
std::optional<Value> ComicCacheManager::cachedBookCitySpecialBigBookInfo() { return CacheManager::cachedObjectForKey("bookcityspecial_AD"); }

void ComicCacheManager::cacheBookCityBookList(const Value& value) { keepCopy(value, "bookcityBookList"); }
std::optional<Value> ComicCacheManager::cachedBookCityBookList() { return CacheManager::cachedObjectForKey("bookcityBookList"); }

void ComicCacheManager::cacheClassifyAuthor(const Value& value) { keepCopy(value, "Author_array"); }
std::optional<Value> ComicCacheManager::cacheClassifyAuthor() { return CacheManager::cachedObjectForKey("Author_array"); }

void ComicCacheManager::cacheSearchList(const Value& value) { keepCopy(value, "Search_List"); }
std::optional<Value> ComicCacheManager::cachedSearchList() { return CacheManager::cachedObjectForKey("Search_List"); }

void ComicCacheManager::cachedSearchDateInfo(const Value& value) { keepCopy(value, "search_history"); }
std::optional<Value> ComicCacheManager::cachedSearchHistoryDateInfo() { return CacheManager::cachedObjectForKey("search_history"); }

bool ComicCacheManager::cacheBookShelfADEndTimeInfo(const Value& value) { return CacheManager::cacheObject(value, "book_shelf_ad_time"); }
std::optional<Value> ComicCacheManager::cachedADEndTime() { return CacheManager::cachedObjectForKey("book_shelf_ad_time"); }

void ComicCacheManager::cacheCircleWallPaperGood(const Value& value) { keepCopy(value, "CircleWallPaperGood"); }
std::optional<Value> ComicCacheManager::cachedCircleWallPaperGood() { return CacheManager::cachedObjectForKey("CircleWallPaperGood"); }

void ComicCacheManager::cacheCircleWallPaperTrend(const Value& value) { keepCopy(value, "CircleWallPaperTrend"); }
std::optional<Value> ComicCacheManager::cachedCircleWallPaperTrend() { return CacheManager::cachedObjectForKey("CircleWallPaperTrend"); }

void ComicCacheManager::cacheCircleComicDIYGood(const Value& value) { keepCopy(value, "CircleComicDIYGood"); }
std::optional<Value> ComicCacheManager::cachedCircleComicDIYGood() { return CacheManager::cachedObjectForKey("CircleComicDIYGood"); }

void ComicCacheManager::cacheCircleComicDIYTrend(const Value& value) { keepCopy(value, "CircleComicDIYTrend"); }
std::optional<Value> ComicCacheManager::cachedCircleComicDIYTrend() { return CacheManager::cachedObjectForKey("CircleComicDIYTrend"); }
