/*
 * Answers questions about a comic's stations and moves the comic on and off the shelf, with the
 * database as the only state: the functions here keep nothing between calls. The station questions
 * all read the stored station list and pick one entry by the comic's `read_bookid`, so they agree
 * as long as they get the same record. Collecting and uncollecting therefore first merge the
 * caller's record with the stored row, and use that merged copy for the texts, the server report
 * and the push topic.
 */
#include "catalogue/ComicDetailManager.h"

#include <memory>

#include "catalogue/CatalogueIds.h"
#include "catalogue/ComicDetailNetworkHelper.h"
#include "core/net/CommunityNetworkHelper.h"
#include "core/net/CollectPostDataInfoModel.h"
#include "core/net/NetworkService.h"
#include "core/store/DBOperator_bigbook_info.h"
#include "core/store/DBOperator_bigbook_readpart.h"
#include "core/store/DBOperator_bigbook_source_info.h"
#include "core/store/DBOperator_read_history.h"
#include "core/store/GlobalUserInfo.h"
#include "core/util/ValuePath.h"
#include "platform/sdk/PushSDK.h"

using platform::Value;

namespace {

long long idOf(const BigBook& b) { return b.bigbook_id.value_or(0); }

// Reads the table again on each call. The order of this list is what every station index and `row`
// counts into.
std::vector<Value> stationsOf(const BigBook& b) {
    return DBOperator_bigbook_source_info::queryBigBookSourceInfoWithBigBookId(idOf(b));
}

// The first match wins. 0 also stands for "no match" and for an empty list, so a caller must check
// that the list has entries before indexing with it.
long long selectedIndexIn(const std::vector<Value>& stations, long long readBookId) {
    // 0 means no station was chosen. Without this return it would match a station whose `book_id`
    // is missing, since that also reads as 0.
    if (readBookId == 0) return 0;
    for (std::size_t i = 0; i < stations.size(); ++i)
        if (longValue(stations[i], "book_id", 0) == readBookId) return static_cast<long long>(i);
    return 0;
}

bool signedIn() { return !GlobalUserInfo::sharedInstance().uid().empty(); }

}  // namespace

bool ComicDetailManager::checkReadHistoryWithBigBookId(const std::string& bigBookId) {
    const auto id = catalogue::decimalIdOf(bigBookId);
    if (!id) return false;
    // This row only tells which station book was read last; the reading position is looked up
    // under that book's id.
    auto readPart = DBOperator_bigbook_readpart::queryBigBookReadPartWithBigBookId(*id);
    if (!readPart) return false;
    return DBOperator_read_history::isReadHistoryExistWithBookId(longValue(*readPart, "book_id", 0));
}

long long ComicDetailManager::queryLastSelectedSourceStation(const BigBook& bigBook) {
    return selectedIndexIn(stationsOf(bigBook), bigBook.read_bookid);
}

long long ComicDetailManager::selectedStationBookId(const BigBook& bigBook) {
    const auto stations = stationsOf(bigBook);
    if (stations.empty()) return 0;
    const long long index = selectedIndexIn(stations, bigBook.read_bookid);
    return longValue(stations[static_cast<std::size_t>(index)], "book_id", 0);
}

std::string ComicDetailManager::queryUpdateMessageWithBigBookInfo(const BigBook& bigBook, std::optional<long long> row) {
    const auto stations = stationsOf(bigBook);
    if (stations.empty()) return "";
    const long long index = row ? *row : selectedIndexIn(stations, bigBook.read_bookid);
    // Only a `row` passed in can fail here, as the selected index lies within a list that isn't
    // empty. With three stations, `row` 3 gives the empty text.
    if (index < 0 || index >= static_cast<long long>(stations.size())) return "";
    const Value& station = stations[static_cast<std::size_t>(index)];
    // A missing `progresstype` reads as 0 and so counts as finished. With `progresstype` 1 and
    // message "第12话" the result is "最近更新：第12话".
    const char* prefix = longValue(station, "progresstype", 0) != 0 ? kPrefixSerialising : kPrefixFinished;
    return std::string(prefix) + "：" + strValue(station, "updatemessage", "");
}

// A stored last-read row decides alone: if its `book_id` is 0 the comic has no topic, and the
// selected station isn't tried.
std::optional<std::string> ComicDetailManager::pushTopicOfBigBook(const BigBook& bigBook) {
    long long topic = 0;
    if (auto readPart = DBOperator_bigbook_readpart::queryBigBookReadPartWithBigBookId(idOf(bigBook)))
        topic = longValue(*readPart, "book_id", 0);
    else
        topic = selectedStationBookId(bigBook);
    if (topic == 0) return std::nullopt;
    return std::to_string(topic);
}

bool ComicDetailManager::addComicBookCollectionWithBigBookInfo(const BigBook& held) {
    if (!held.bigbook_id) return false;
    const long long id = *held.bigbook_id;
    // The caller's record may have been held since before another page of the comic chose a
    // station or collected it: the fields this device owns (marks, time, station read) are the
    // row's as it is now.
    const BigBook bigBook = ComicDetailNetworkHelper::mergedWithStoredRow(held, id);
    const long long stationBookId = selectedStationBookId(bigBook);
    const std::string updateText = queryUpdateMessageWithBigBookInfo(bigBook);

    // A comic that already has its history row, or has no station book to record as read, goes to
    // the other branch.
    if (stationBookId != 0 && !DBOperator_bigbook_info::queryBigBookIdInHistoryIsExistWithBigBookID(id)) {
        // The history row with the selected station as the one to read (a stored row changes only
        // in those). The shelf lists this row: a row not kept is a collect not kept.
        if (!DBOperator_bigbook_info::updateHistoryBigBookInfo(bigBook, updateText, stationBookId, false))
            return false;
    } else {
        // Only the latest chapter's name under the row; one not kept leaves the name stored, which
        // the shelf shows, and the next detail answer writes it again.
        (void)DBOperator_bigbook_info::updateBigBookLastName(updateText, id);
    }
    // Everything sent outside comes after this mark. When it fails, the row written above stays as
    // it is.
    if (!DBOperator_bigbook_info::addCollectBigBookInfo2BookShelf(id)) return false;

    collectBookPostIsAddOrDelete(true, bigBook);
    // A comic without a circle (0) joins none.
    if (signedIn() && bigBook.communitysectionid != 0) {
        CommunityNetworkHelper::collectOrCancelCircleWithId(std::to_string(bigBook.communitysectionid), true, nullptr);
    }
    if (auto topic = pushTopicOfBigBook(bigBook)) platform::PushSDK::subscribe(*topic);
    return true;
}

bool ComicDetailManager::cancelComicBookCollectionWithBigBookId(const BigBook& held) {
    if (!held.bigbook_id) return false;
    // The station reported and unsubscribed is the one stored now, as for a collect.
    const BigBook bigBook = ComicDetailNetworkHelper::mergedWithStoredRow(held, *held.bigbook_id);
    // Worked out before the mark is cleared, so it rests on the rows as they stood while the comic
    // was collected.
    const auto topic = pushTopicOfBigBook(bigBook);
    if (!DBOperator_bigbook_info::updateCollectStataWithBookId(*bigBook.bigbook_id)) return false;

    collectBookPostIsAddOrDelete(false, bigBook);
    if (signedIn()) CommunityNetworkHelper::collectOrCancelCircleWithId(std::to_string(bigBook.communitysectionid), false, nullptr);
    if (topic) platform::PushSDK::unsubscribe(*topic);
    return true;
}

void ComicDetailManager::collectBookPostIsAddOrDelete(bool isAdd, const BigBook& bigBook) {
    const long long stationBookId = selectedStationBookId(bigBook);
    const std::string updateText = queryUpdateMessageWithBigBookInfo(bigBook);
    auto readPart = DBOperator_bigbook_readpart::queryBigBookReadPartWithBigBookId(idOf(bigBook));

    // Page 1 stands when the station book has no reading history; a history entry without
    // `page_number` gives 0.
    long long pageIndex = 1;
    if (DBOperator_read_history::isReadHistoryExistWithBookId(stationBookId)) {
        if (auto recent = DBOperator_read_history::getRecentReadHistoryWithBookID(stationBookId))
            pageIndex = intValue(*recent, "page_number", 0);
    }

    auto record = std::make_shared<CollectPostDataInfoModel>();
    record->bigbookid = idOf(bigBook);
    // `bigBook` was merged before collecting wrote the station into the row, so its `read_bookid`
    // can still be 0. With 0 and a first station of book 52, 52 is reported.
    record->bookid = bigBook.read_bookid != 0 ? bigBook.read_bookid : stationBookId;
    record->partname = updateText;
    record->partid = readPart ? longValue(*readPart, "part_id", 0) : 0;
    record->pageindex = pageIndex;
    record->type = isAdd ? CollectPostDataInfoModel::kTypeAdd : CollectPostDataInfoModel::kTypeRemove;
    record->lastreadtime = bigBook.updatedate.value_or("");
    NetworkService::postUserCollectInfoWithBigBookInfo({record}, nullptr);
}
