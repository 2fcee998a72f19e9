#pragma once
// The named object-cache entries that several screens share, so that every writer and reader of
// an entry uses one key. Each operation is one CacheManager call: writing a null value removes the
// entry, reading a missing entry answers nothing.
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

class ComicCacheManager {
public:
    ComicCacheManager() = delete;
    using Value = platform::Value;

    // Keys built from ids: "bookpartlists_<book id>" and "parturlslist_<book id>_<chapter id>".
    static std::string bookPartsListKey(const std::string& bookId);
    static std::string bookPartImageUrlsKey(const std::string& bookId, const std::string& partId);

    // The "info" of a station book's chapter-list reply ("partVersion", "bookPartList").
    static void cacheBookPartsListInfo(const Value& info, const std::string& bookId);
    // The "sizetype" of the comic's chapter list (4: read as a strip), 0 without one: the record the
    // list's writer keeps, which clearing the cache keeps; else the cached list's.
    static long long bookPartsSizeType(const std::string& bookId);
    static std::string bookPartsSizeTypeKey(const std::string& bookId);
    static std::optional<Value> cachedBookPartsListInfoWithBookId(const std::string& bookId);
    // The page dictionaries of a chapter. Both ids must be non-empty, to write and to read. A list
    // whose write fails (no room) is held in memory for this run and read back from there
    // (UnstoredPageLists), so that a chapter whose list arrived shows its pages.
    static void cacheBookPartImageUrls(const Value& urls, const std::string& bookId, const std::string& partId);
    // The same, without waiting for the write (CacheManager::cacheObjectWithoutWaiting): for the
    // download engine, which reads the list it was given rather than the cached copy. A list that
    // could not be written is held as above, once the write has failed.
    static void cacheBookPartImageUrlsWithoutWaiting(Value urls, const std::string& bookId, const std::string& partId);
    static std::optional<Value> cachedBookPartImageUrlsWithBookId(const std::string& bookId, const std::string& partID);
    // For each chapter, the entry count of its cached page dictionaries when they are an array, 0
    // when it has none; in one pass, without reading the entries.
    static std::vector<long long> cachedBookPartImageUrlCountsWithBookId(const std::string& bookId,
                                                                         const std::vector<std::string>& partIds);

    // Fixed keys: the writer takes the value, the reader answers it or nothing.
    static void cachedBookCityRecommendDataInfo(const Value& items);  // "bookcityrecommend_V331"
    static std::optional<Value> cachedBookCityRecommendDataInfo();
    static void cachedBookCityRecommendAD(const Value& items);        // "book_city_recomend_AD_V331"
    static std::optional<Value> cachedBookCityRecommendAD();
    static void deleteBookCityRecommendAD();
    static void cachedBookCityCreatBigBook(const Value& items);       // "bookcitycreat_V331"
    static std::optional<Value> cachedBookCityCreatBigBookInfo();
    static void cachedCreatADDateInfo(const Value& items);            // "bookcitycreat_AD_V331"
    static std::optional<Value> cachedCreatADInfo();
    static void deleteBookCityCreatAD();
    static void cachedBookCityRankingBigBook(const Value& items);     // "bookcityranking"
    static std::optional<Value> cachedBookCityRankingBigBookInfo();
    static void cachedRankingADDateInfo(const Value& items);          // "bookcityranking_AD"
    static std::optional<Value> cachedRankingADInfo();
    static void deleteBookCityRankingAD();
    static void cachedBookCitySpecialBigBook(const Value& items);     // "bookcityspecial_AD"
    static std::optional<Value> cachedBookCitySpecialBigBookInfo();
    static void cacheBookCityBookList(const Value& lists);            // "bookcityBookList"
    static std::optional<Value> cachedBookCityBookList();
    static void cacheClassifyAuthor(const Value& authors);            // "Author_array"
    static std::optional<Value> cacheClassifyAuthor();
    static void cacheSearchList(const Value& entries);                // "Search_List"
    static std::optional<Value> cachedSearchList();
    static void cachedSearchDateInfo(const Value& hotWords);          // "search_history"
    static std::optional<Value> cachedSearchHistoryDateInfo();
    // Not a copy of an answer: the shelf's record of the advertisements a person hid. False when it
    // could not be written.
    [[nodiscard]] static bool cacheBookShelfADEndTimeInfo(const Value& endTimes);  // "book_shelf_ad_time"
    static std::optional<Value> cachedADEndTime();
    static void cacheCircleWallPaperGood(const Value& reply);         // "CircleWallPaperGood"
    static std::optional<Value> cachedCircleWallPaperGood();
    static void cacheCircleWallPaperTrend(const Value& reply);        // "CircleWallPaperTrend"
    static std::optional<Value> cachedCircleWallPaperTrend();
    static void cacheCircleComicDIYGood(const Value& reply);          // "CircleComicDIYGood"
    static std::optional<Value> cachedCircleComicDIYGood();
    static void cacheCircleComicDIYTrend(const Value& reply);         // "CircleComicDIYTrend"
    static std::optional<Value> cachedCircleComicDIYTrend();
};
