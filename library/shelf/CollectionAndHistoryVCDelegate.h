#pragma once
// What the shelf's lists ask of and tell their host: the selected segment and the edit mode (asked
// every time they are needed), leaving edit mode, the bar buttons' state, and the taps on comics,
// on a row's action button and on advertisements.
#include <memory>
#include <string>
#include <vector>

class AdvertiseItem;
class BookShelfBookItem;
class CollectionAndHistoryVC;

class CollectionAndHistoryVCDelegate {
public:
    virtual ~CollectionAndHistoryVCDelegate() = default;
    // The bar buttons follow the current items.
    virtual void collectionAndHistoryVC(CollectionAndHistoryVC& vc,
                                        const std::vector<std::shared_ptr<BookShelfBookItem>>& needRefreshNavStatusWithArray) = 0;
    // 0 history, 1 collection, 2 download.
    virtual int bookShelfStatusForCollectionAndHistoryVC(CollectionAndHistoryVC& vc) = 0;
    virtual bool bookShelfIsEditModeForCollectionAndHistoryVC(CollectionAndHistoryVC& vc) = 0;
    virtual void bookShelfNeedExitEditModeForCollectionAndHistoryVC(CollectionAndHistoryVC& vc) = 0;
    // A comic chosen, by its id as decimal text.
    virtual void collectionAndHistoryVC(CollectionAndHistoryVC& vc, const std::string& didSelectedComicWithBigbookId) = 0;
    // A row's action button outside edit mode: continue reading, or open the comic's circle.
    virtual void collectionAndHistoryVC(CollectionAndHistoryVC& vc, const std::string& didTapContinueReadButtonWithBigbookId,
                                        const std::string& bookName, const std::string& updatePartName) = 0;
    // An own advertisement tapped: follow it.
    virtual void collectionAndHistoryVC(CollectionAndHistoryVC& vc, const std::shared_ptr<AdvertiseItem>& didTapAd) = 0;
};
