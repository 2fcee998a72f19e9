#include "community/circle/TopicComicCollector.h"

#include "catalogue/ComicDetailManager.h"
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
    const auto stored = DBOperator_bigbook_info::queryBigbookInfoWithId(bigBookId);
    NetHTTPServer::requestWithURLString(
        "comicsdetail_v2", Value{{"bigbookid", std::to_string(bigBookId)}}, "POST", NetHTTPServer::kEncryptOptionSealed,
        [show, stored](const Value& info, const std::optional<std::string>& error) {
            const Value* list = info.is_object() ? valueAtPath(info, "comicsdetail") : nullptr;
            if (error || !list || !list->is_array() || list->empty()) {
                // Nothing to collect; a failed request says so only when the comic is not stored
                // (a stored comic keeps the failure silent).
                if (error && !(stored && stored->is_object() && !stored->empty())) show(kNetworkError, 1.2);
                return;
            }
            auto book = BigBook::bookWithDictionary((*list)[0]);
            if (!book) return;
            if (stored && stored->is_object() && !stored->empty()) {
                book->iscollected = intValue(*stored, "iscollected") != 0;
                book->ishistory = intValue(*stored, "ishistory") != 0;
                book->updatedate = strValue(*stored, "updatetime");
                book->read_bookid = idValue(*stored, "read_bookid");
            }
            // A row not kept makes the collect below answer false (no row) or collect the row
            // stored; its message says which.
            (void)DBOperator_bigbook_info::tryUpdateBigBookInfo(*book);
            show(ComicDetailManager::addComicBookCollectionWithBigBookInfo(*book) ? kCollected : kCollectFailed, 1.0);
        });
}
