#include "catalogue/ComicDetailNetworkHelper.h"

#include "catalogue/CatalogueIds.h"
#include "core/net/NetHTTPServer.h"
#include "core/store/Book.h"
#include "core/store/ComicCacheManager.h"
#include "core/store/DBOperator_bigbook_info.h"
#include "core/store/DBOperator_bigbook_source_info.h"
#include "core/store/DBOperator_book_info.h"
#include "core/util/ValuePath.h"

using platform::Value;

namespace {

bool isNonEmptyDictionary(const Value& v) { return v.is_object() && !v.empty(); }

// The first element of the info's "comicsdetail" array, or nothing.
std::optional<Value> firstDetail(const Value& info) {
    auto list = arrayValue(info, "comicsdetail");
    if (!list || list->empty()) return std::nullopt;
    return list->front();
}

}  // namespace

BigBook ComicDetailNetworkHelper::mergedWithStoredRow(const BigBook& fromServer, long long bigBookId) {
    BigBook merged = fromServer;
    auto row = DBOperator_bigbook_info::queryBigbookInfoWithId(bigBookId);
    if (!row) return merged;
    merged.iscollected = intValue(*row, "iscollected", 0) != 0;
    merged.ishistory = intValue(*row, "ishistory", 0) != 0;
    merged.updatedate = strValue(*row, "updatetime");
    merged.read_bookid = longValue(*row, "read_bookid", 0);
    return merged;
}

void ComicDetailNetworkHelper::getBigBookInfoWithBigBookId(const std::string& bigBookId, BigBookBlock completeBlock) {
    const auto id = catalogue::decimalIdOf(bigBookId);
    if (!id) return;
    bool answered = false;
    if (auto row = DBOperator_bigbook_info::queryBigbookInfoWithId(*id)) {
        if (auto stored = BigBook::bookWithDictionary(*row)) {
            answered = true;
            if (completeBlock) completeBlock(stored, std::nullopt);
        }
    }
    Value params = {{"bigbookid", bigBookId}};
    NetHTTPServer::requestWithURLString(
        "comicsdetail_v2", std::move(params), "POST", NetHTTPServer::kEncryptOptionSealed,
        [id = *id, answered, completeBlock = std::move(completeBlock)](const Value& info, const ErrorText& error) {
            if (error || !isNonEmptyDictionary(info)) return;
            auto item = firstDetail(info);
            if (!item) return;
            auto fromServer = BigBook::bookWithDictionary(*item);
            if (!fromServer) return;
            // The record is stored under the id asked for, whatever id the item names.
            fromServer->bigbook_id = id;
            // Read the row now, not when the request left: a collect or a station change made
            // while the request was out is kept.
            auto merged = std::make_shared<BigBook>(mergedWithStoredRow(*fromServer, id));
            // The page shows the record answered; a row not kept leaves the stored one to the
            // shelf and to a start offline, and the next answer writes it again.
            (void)DBOperator_bigbook_info::tryUpdateBigBookInfo(*merged);
            if (!answered && completeBlock) completeBlock(merged, std::nullopt);
        });
}

void ComicDetailNetworkHelper::getSourceStationInfoWithBigBookId(const std::string& bigBookId, ValueBlock completeBlock) {
    const auto id = catalogue::decimalIdOf(bigBookId);
    if (!id) return;
    const auto stored = DBOperator_bigbook_source_info::queryBigBookSourceInfoWithBigBookId(*id);
    const bool answered = !stored.empty();
    if (answered && completeBlock) completeBlock(Value(stored), std::nullopt);
    Value params = {{"bigbookid", bigBookId}};
    NetHTTPServer::requestWithURLString(
        "bigbooksource_v3", std::move(params), "POST", NetHTTPServer::kEncryptOptionSealed,
        [id = *id, bigBookId, answered, completeBlock = std::move(completeBlock)](const Value& info,
                                                                                 const ErrorText& error) {
            if (error) return;
            if (!isNonEmptyDictionary(info)) {
                if (!answered) feedbackToServerNoSourceStationWithBigBookId(bigBookId);
                return;
            }
            auto stations = arrayValue(info, "comicssource");
            if (!stations || stations->empty()) return;
            // The page shows the stations answered; rows not kept leave the stored ones to a start
            // offline, and the next answer writes them again.
            (void)DBOperator_bigbook_source_info::tryUpdateBigBookSourceInfo(*stations, id);
            if (!answered && completeBlock) completeBlock(*stations, std::nullopt);
        });
}

void ComicDetailNetworkHelper::getSmallBookInfoWithSmallBookId(const std::string& smallBookId, StatusBlock completeBlock) {
    auto answer = [completeBlock](const std::optional<std::string>& status, const ErrorText& error) {
        if (completeBlock) completeBlock(status, error);
    };
    const auto id = catalogue::decimalIdOf(smallBookId);
    if (!id) {
        answer(std::nullopt, std::string(kStatusNoData));
        return;
    }
    const bool answered = DBOperator_book_info::bookInfoWithBookId(*id) != nullptr;
    if (answered) answer(std::string(kStatusCached), std::nullopt);
    Value params = {{"bookid", smallBookId}};
    NetHTTPServer::requestWithURLString(
        "comicsdetail", std::move(params), "GET", NetHTTPServer::kEncryptOptionPlain,
        [answered, answer](const Value& info, const ErrorText& error) {
            if (error || !isNonEmptyDictionary(info)) {
                // The request client's own error text is not passed on.
                if (!answered) answer(std::nullopt, std::string(kStatusNetworkError));
                return;
            }
            auto item = firstDetail(info);
            if (!item) {
                if (!answered) answer(std::nullopt, std::string(kStatusNoData));
                return;
            }
            // The caller reads the answer's status, not the row; a row not kept leaves the stored one
            // to a start offline, and the next answer writes it again.
            if (auto book = Book::bookWithDictionary(*item)) (void)DBOperator_book_info::tryUpdateBookInfo(*book);
            if (!answered) answer(std::string(kStatusNetwork), std::nullopt);
        });
}

void ComicDetailNetworkHelper::getSmallBookPartsListWithSmallBookId(const std::string& smallBookId,
                                                                     ValueBlock completeBlock) {
    if (!catalogue::decimalIdOf(smallBookId)) return;
    auto cached = ComicCacheManager::cachedBookPartsListInfoWithBookId(smallBookId);
    const bool answered = cached && !cached->empty();
    if (answered && completeBlock) completeBlock(*cached, std::nullopt);
    Value params = {{"bookid", smallBookId}};
    NetHTTPServer::requestWithURLString(
        "partlistbybook_v3", std::move(params), "POST", NetHTTPServer::kEncryptOptionSealed,
        [smallBookId, answered, completeBlock = std::move(completeBlock)](const Value& info, const ErrorText& error) {
            if (error || !isNonEmptyDictionary(info)) return;
            ComicCacheManager::cacheBookPartsListInfo(info, smallBookId);
            if (!answered && completeBlock) completeBlock(info, std::nullopt);
        });
}

void ComicDetailNetworkHelper::feedbackToServerNoSourceStationWithBigBookId(const std::string& bigBookId, ValueBlock) {
    if (bigBookId == "0" || !catalogue::decimalIdOf(bigBookId)) return;
    Value params = {{"content", bigBookId}, {"feedtype", "3"}, {"qq", bigBookId}};
    NetHTTPServer::requestWithURLString("addfeedback", std::move(params), "POST", NetHTTPServer::kEncryptOptionPlain,
                                        nullptr);
}
