#pragma once
// What the comic detail page shows, fetched cache first: the comic record, its source stations,
// one station book and one station book's chapter list. A value already stored (database tables or
// object cache) answers the caller at once; the request goes out in any case; its result replaces
// the stored value, and reaches the caller only when nothing was stored. So a caller is answered at
// most once per call.
//
// The comic's own local state (collected, history, the station last read or chosen, its update
// time) belongs to this device: when the reply lands, those fields are taken from the comic's row
// as it is then, so that a collect or a station change made while the request was out stands.
//
// Ids are the caller's texts; they name a row or a request only when they are decimal numbers
// (anything else is answered like a failure). Call on the main loop; answers come on it.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/store/BigBook.h"
#include "platform/foundation/Value.h"

class ComicDetailNetworkHelper {
public:
    ComicDetailNetworkHelper() = delete;

    using ErrorText = std::optional<std::string>;
    using BigBookBlock = std::function<void(const std::shared_ptr<BigBook>& book, const ErrorText& error)>;
    using ValueBlock = std::function<void(const platform::Value& result, const ErrorText& error)>;
    using StatusBlock = std::function<void(const std::optional<std::string>& status, const ErrorText& error)>;

    // Status texts of the station-book operation.
    static constexpr const char* kStatusCached = "缓存数据";
    static constexpr const char* kStatusNetwork = "网络数据";
    static constexpr const char* kStatusNoData = "没有数据";
    static constexpr const char* kStatusNetworkError = "网络错误";

    // The comic record ("comicsdetail_v2"), stored in bigbook_info. Answers (comic, nothing); silent
    // on failure.
    static void getBigBookInfoWithBigBookId(const std::string& bigBookId, BigBookBlock completeBlock);
    // The comic's source stations ("bigbooksource_v3"), stored in bigbook_source_info (replaced in
    // one transaction). Answers (array of station dictionaries, nothing); silent on failure. A reply
    // without stations, when none are stored, is reported to the server ("addfeedback").
    static void getSourceStationInfoWithBigBookId(const std::string& bigBookId, ValueBlock completeBlock);
    // The station book ("comicsdetail", GET), stored in book_info. Answers (kStatusCached or
    // kStatusNetwork, nothing), or (nothing, kStatusNoData or kStatusNetworkError).
    static void getSmallBookInfoWithSmallBookId(const std::string& smallBookId, StatusBlock completeBlock);
    // The station book's chapter list ("partlistbybook_v3"): the reply's info {"partVersion",
    // "bookPartList"} as it comes, kept in the object cache. Answers (list dictionary, nothing);
    // silent on failure.
    static void getSmallBookPartsListWithSmallBookId(const std::string& smallBookId, ValueBlock completeBlock);
    // Tells the server that a comic has no stations ("addfeedback" with "feedtype" "3"); nothing for
    // the comic "0". The callback is never called.
    static void feedbackToServerNoSourceStationWithBigBookId(const std::string& bigBookId, ValueBlock completeBlock = {});

    // The comic record of a reply with the comic's local fields taken from its stored row as it is
    // now (when it has one).
    static BigBook mergedWithStoredRow(const BigBook& fromServer, long long bigBookId);
};
