#include "community/circle/TopicComicCollector.h"

#include "catalogue/ComicDetailManager.h"
#include "catalogue/ComicDetailNetworkHelper.h"
#include "core/net/NetHTTPServer.h"
#include "core/store/BigBook.h"
#include "core/store/DBOperator_bigbook_info.h"
#include "core/util/ValuePath.h"

using platform::Value;

void TopicComicCollector::collectComicOfTopic(long long bigBookId, double alreadyCollectedSeconds, Show show) {
    // Id 0 (a review without a comic id) or below names no comic: nothing is asked for.
    if (!show || bigBookId <= 0) return;
    if (DBOperator_bigbook_info::queryBigBookIsCollectedWithId(bigBookId)) {
        show(kAlreadyCollected, alreadyCollectedSeconds);
        return;
    }
    NetHTTPServer::requestWithURLString(
        "comicsdetail_v2", Value{{"bigbookid", std::to_string(bigBookId)}}, "POST", NetHTTPServer::kEncryptOptionSealed,
        [show, bigBookId](const Value& info, const std::optional<std::string>& error) {
            // The row is read when the answer is here, not when the request left: what the reader
            // stored meanwhile (the station read, the time, the marks) is kept.
            const auto stored = DBOperator_bigbook_info::queryBigbookInfoWithId(bigBookId);
            const Value* list = info.is_object() ? valueAtPath(info, "comicsdetail") : nullptr;
            if (error || !list || !list->is_array() || list->empty()) {
                // Nothing to collect; a failed request says so only when the comic is not stored
                // (a stored comic keeps the failure silent).
                if (error && !(stored && stored->is_object() && !stored->empty())) show(kNetworkError, 1.2);
                return;
            }
            auto fromServer = BigBook::bookWithDictionary((*list)[0]);
            if (!fromServer) return;
            fromServer->bigbook_id = bigBookId;
            const BigBook book = ComicDetailNetworkHelper::mergedWithStoredRow(*fromServer, bigBookId);
            // A row not kept makes the collect below answer false (no row) or collect the row
            // stored; its message says which.
            (void)DBOperator_bigbook_info::tryUpdateBigBookInfo(book);
            show(ComicDetailManager::addComicBookCollectionWithBigBookInfo(book) ? kCollected : kCollectFailed, 1.0);
        });
}
