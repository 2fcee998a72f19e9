#include "community/circle/TopicComicCollector.h"

#include "catalogue/ComicDetailManager.h"
#include "core/net/NetHTTPServer.h"
#include "core/store/BigBook.h"
#include "core/store/DBOperator_bigbook_info.h"
#include "core/util/ValuePath.h"

using platform::Value;

void TopicComicCollector::collectComicOfTopic(long long bigBookId, double alreadyCollectedSeconds, Show show) {
    if (!show) return;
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
                // Nothing to collect; a failed request says so whether or not the comic is stored,
                // so that a tap never goes unanswered.
                if (error) show(kNetworkError, 1.2);
                return;
            }
            auto book = BigBook::bookWithDictionary((*list)[0]);
            if (!book) return;
            if (stored && stored->is_object() && !stored->empty()) {
                book->iscollected = intValue(*stored, "iscollected") != 0;
                book->ishistory = intValue(*stored, "ishistory") != 0;
                book->updatedate = strValue(*stored, "updatetime");
                book->read_bookid = intValue(*stored, "read_bookid");
            }
            DBOperator_bigbook_info::tryUpdateBigBookInfo(*book);
            show(ComicDetailManager::addComicBookCollectionWithBigBookInfo(*book) ? kCollected : kCollectFailed, 1.0);
        });
}
