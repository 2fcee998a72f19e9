// Removal of comics from the shelf's history and collection: one, the selected ones, or all.
#include <cstdio>

#include "core/net/NetworkService.h"
#include "core/store/DB.h"
#include "core/store/DBOperator_bigbook_info.h"
#include "core/store/DBOperator_bigbook_readpart.h"
#include "core/store/DBOperator_bigbook_source_info.h"
#include "core/store/DBOperator_read_history.h"
#include "core/store/ReadHistoryWriter.h"
#include "core/util/ValuePath.h"
#include "core/util/ViewUtils.h"
#include "library/shelf/CollectionAndHistoryVC.h"
#include "platform/sdk/PushSDK.h"

using platform::Value;

namespace {

constexpr const char* kAlertTitle = "Pellivar";
const std::vector<std::string> kButtons = {"取消", "确定"};
constexpr long kConfirm = 1;

using Records = NetworkService::ModelList<CollectPostDataInfoModel>;

void sendRecords(const Records& records) {
    NetworkService::postUserCollectInfoWithBigBookInfo(records, [](const Value&, const std::optional<std::string>&) {});
}

}  // namespace

void CollectionAndHistoryVC::deleteBookWithItem(const std::shared_ptr<BookShelfBookItem>& item, long long index) {
    if (!item || index < 0 || index >= static_cast<long long>(dataInfoArray.size())) return;
    deleteIndex = index;
    deleteBookItem(item);
}

void CollectionAndHistoryVC::removeComicIds(const std::shared_ptr<BookShelfBookItem>& item) {
    deleteBigBookId = item->bigBookId;
    const auto stations = DBOperator_bigbook_source_info::queryBigBookSourceInfoWithBigBookId(deleteBigBookId);
    deleBookID = stations.empty() ? 0 : longValue(stations.front(), "book_id", 0);
}

void CollectionAndHistoryVC::deleteBookItem(const std::shared_ptr<BookShelfBookItem>& item) {
    if (!item) return;
    if (item->isAdvertisement()) {
        askAdRemoval(item);
        return;
    }
    removeComicIds(item);
    const std::string list = bookShelfSelectedStatus() == kStatusHistory ? "历史" : "收藏";
    std::weak_ptr<CollectionAndHistoryVC> weak = std::static_pointer_cast<CollectionAndHistoryVC>(shared_from_this());
    ViewUtils::showAlertWithTitle(kAlertTitle, "您确定要把《" + item->bigbookName + "》从" + list + "中移除吗？", kButtons,
                                  [weak](long index) {
                                      auto me = weak.lock();
                                      if (me && index == kConfirm && !me->deleteBookFormBookShelf())
                                          me->showRemovalFailed();
                                  });
}

bool CollectionAndHistoryVC::deleteBookFormBookShelf() {
    const int status = bookShelfSelectedStatus();
    bool removed = false;
    if (status == kStatusCollection || status == kStatusHistory) {
        long long readBookId = deleBookID;
        std::shared_ptr<CollectPostDataInfoModel> record;
        // The list's flag and, for a comic then in neither list, its reading record go together:
        // 继续阅读 and the chapter grid's read marks read that record, so a removal stored without
        // it would leave the comic read on where the person removed it. The record is read in the
        // same transaction, so that a reading position being written lands wholly before it.
        removed = DB::instance().inTransaction([&] {
            // The book actually read: its reading history goes with the comic's rows.
            const auto readPart = DBOperator_bigbook_readpart::queryBigBookReadPartWithBigBookId(deleteBigBookId);
            readBookId = readPart ? longValue(*readPart, "book_id", 0) : deleBookID;
            // Made before the removal, which may delete the reading record it is made from.
            record = status == kStatusCollection ? collectBookPostDeleteWithBookid(readBookId) : nullptr;
            const bool flagCleared = status == kStatusCollection
                                         ? DBOperator_bigbook_info::deleteCollectWithBigBookId(deleteBigBookId)
                                         : DBOperator_bigbook_info::deleteBigBookInfoFromBookShelf(deleteBigBookId);
            if (!flagCleared) return false;
            return !DBOperator_bigbook_info::queryHistoryAndCollectIsExistBookWithBigBookId(deleteBigBookId) ||
                   deleteAllInformationOfBook(readBookId);
        });
        // The server is told, and the comic's updates no longer pushed, only once the device
        // stored the removal: otherwise the two would disagree about the shelf.
        if (removed && record) {
            platform::PushSDK::unsubscribe(std::to_string(readBookId));
            sendRecords({record});
        }
    }
    // The list is read again: a comic whose removal was not stored is still in it.
    loadLocalHistoryAndCollectData();
    return removed;
}

void CollectionAndHistoryVC::showRemovalFailed() {
    ViewUtils::showToast(bookShelfSelectedStatus() == kStatusHistory ? "删除记录失败，请重试" : "取消收藏失败，请重试");
}

bool CollectionAndHistoryVC::deleteAllInformationOfBook(long long readBookId) {
    if (!DBOperator_bigbook_info::deleteHitoryAndCollectTableWithBigBookID(deleteBigBookId) ||
        !DBOperator_bigbook_readpart::deleteBigBookReadPartWithBigBookId(deleteBigBookId) ||
        !DBOperator_read_history::deleteReadHistoryByBookID(readBookId))
        return false;
    // Called in the removal's transaction: a reading position of the comic still waiting in the
    // chapter read's writer would otherwise bring the records back once written.
    ReadHistoryWriter::shared().forget(deleteBigBookId);
    return true;
}

std::shared_ptr<CollectPostDataInfoModel> CollectionAndHistoryVC::collectBookPostDeleteWithBookid(long long bookId) {
    auto record = std::make_shared<CollectPostDataInfoModel>();
    if (auto readPart = DBOperator_bigbook_readpart::queryBigBookReadPartWithBigBookId(deleteBigBookId)) {
        record->bookid = longValue(*readPart, "book_id", 0);
        record->partid = longValue(*readPart, "part_id", 0);
        record->partname = strValue(*readPart, "name", "");
        record->pageindex = 1;
        if (DBOperator_read_history::isReadHistoryExistWithBookId(record->bookid))
            if (auto recent = DBOperator_read_history::getRecentReadHistoryWithBookID(record->bookid))
                record->pageindex = longValue(*recent, "page_number", 1);
    } else {
        record->bookid = bookId;
        record->partid = 0;
        record->pageindex = 0;
        record->partname = DBOperator_bigbook_info::getLastUpdataPartNameWithBookId(deleBookID);
    }
    record->lastreadtime = DBOperator_bigbook_info::getLastUpdataTimeWithBookId(deleBookID);
    record->bigbookid = deleteBigBookId;
    record->type = CollectPostDataInfoModel::kTypeRemove;
    return record;
}

void CollectionAndHistoryVC::navRightButtonEditModeTapped() {
    if (!selectDeleteArray.empty()) {
        deleteSelectBookWithArray(selectDeleteArray);
        return;
    }
    if (auto host = delegate.lock()) host->bookShelfNeedExitEditModeForCollectionAndHistoryVC(*this);
    tableViewReload();
}

void CollectionAndHistoryVC::deleteSelectBookWithArray(const Items& items) {
    std::weak_ptr<CollectionAndHistoryVC> weak = std::static_pointer_cast<CollectionAndHistoryVC>(shared_from_this());
    ViewUtils::showAlertWithTitle(kAlertTitle, "您确定要移除这" + std::to_string(items.size()) + "部书吗？", kButtons,
                                  [weak](long index) {
                                      auto me = weak.lock();
                                      if (!me) return;
                                      if (index != kConfirm) {
                                          me->selectDeleteArray.clear();
                                          me->refreshAllItemState(false);
                                          return;
                                      }
                                      if (me->selectDeleteArray.size() == me->dataInfoArray.size()) {
                                          me->deleteAllBooks();
                                      } else {
                                          // Each removal reloads the lists; an emptied list empties
                                          // the selection, so it is read afresh at every step.
                                          bool removed = true;
                                          for (std::size_t i = 0; i < me->selectDeleteArray.size(); ++i) {
                                              auto item = me->selectDeleteArray[i];
                                              removed = me->deleteSelectItem(item) && removed;
                                          }
                                          if (!removed) me->showRemovalFailed();
                                      }
                                      me->selectDeleteArray.clear();
                                  });
}

bool CollectionAndHistoryVC::deleteSelectItem(const std::shared_ptr<BookShelfBookItem>& item) {
    if (!item) return true;
    if (item->isAdvertisement()) return removeAndHideAd(item);
    removeComicIds(item);
    return deleteBookFormBookShelf();
}

void CollectionAndHistoryVC::deleteAllBooks() {
    const int status = bookShelfSelectedStatus();
    bool removed = true;
    if (status == kStatusHistory) {
        removed = DBOperator_bigbook_info::deleteAllHistory();
    } else if (status == kStatusCollection) {
        // As for one comic: the server is told only once the device stored the removal.
        removed = DBOperator_bigbook_info::deleteAllCollect();
        if (removed && !collectArray.empty()) {
            Records records;
            for (const auto& row : collectArray) {
                auto record = std::make_shared<CollectPostDataInfoModel>();
                record->bigbookid = longValue(row, "bigbook_id", 0);
                record->bookid = longValue(row, "book_id", 0);
                record->partname = strValue(row, "update_part_name");
                record->partid = 0;
                record->pageindex = 0;
                record->lastreadtime = strValue(row, "updatetime");
                record->type = CollectPostDataInfoModel::kTypeRemove;
                platform::PushSDK::unsubscribe(std::to_string(record->bookid));
                records.push_back(std::move(record));
            }
            sendRecords(records);
        }
    }
    if (auto host = delegate.lock()) host->bookShelfNeedExitEditModeForCollectionAndHistoryVC(*this);
    loadLocalHistoryAndCollectData();
    if (!removed) showRemovalFailed();
}
