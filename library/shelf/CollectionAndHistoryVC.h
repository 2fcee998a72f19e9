#pragma once
// The content of the shelf's history and collection segments: the comics of the segment from the
// database, newest first, as list rows or as a cover grid (the setting of the cover mode, read on
// every layout); an empty-shelf header with recommended comics when the segment has none; removal of
// one comic, of the selected ones or of all, each after a question; and, in the collection, the
// shelf's advertisements above the comics. The segment and the edit mode belong to the host, which
// the screen asks through its delegate. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/net/CollectPostDataInfoModel.h"
#include "core/net/NetHTTPServer.h"
#include "library/shelf/BookShelfBookItem.h"
#include "library/shelf/CollectionAndHistoryVCDelegate.h"
#include "platform/foundation/Value.h"
#include "platform/runtime/Clock.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/ViewController.h"

class GDTAdManager;
namespace platform::ui {
class Label;
class TableView;
class View;
}  // namespace platform::ui

class CollectionAndHistoryVC : public platform::ui::ViewController,
                               public platform::ui::TableViewDataSource,
                               public platform::ui::TableViewDelegate {
public:
    using Items = std::vector<std::shared_ptr<BookShelfBookItem>>;

    static constexpr int kStatusHistory = 0;
    static constexpr int kStatusCollection = 1;
    static constexpr int kStatusDownload = 2;

    static constexpr const char* kGridCellIdentifier = "BookShelfStyleCell";
    static constexpr const char* kListCellIdentifier = "HistoryCell";
    static constexpr const char* kRecommendCellIdentifier = "SpecialDetailCell";
    static constexpr const char* kNetworkError = "网络错误,请稍后再试";
    static constexpr double kNetworkErrorSeconds = 1.2;
    static constexpr double kRowLongPressSeconds = 1.0;
    // The hidden-advertisement record's time form.
    static constexpr const char* kTimeFormat = "%Y-%m-%d %H:%M:%S";

    ~CollectionAndHistoryVC() override;

    std::weak_ptr<CollectionAndHistoryVCDelegate> delegate;
    std::shared_ptr<platform::ui::TableView> myTableView;
    std::shared_ptr<platform::ui::View> headerView;
    std::shared_ptr<platform::ui::Label> titleLabel;
    std::shared_ptr<platform::ui::Label> allReadLable;
    std::vector<platform::Value> historyArray;
    std::vector<platform::Value> collectArray;
    Items dataInfoArray;
    std::vector<platform::Value> recommendArr;
    Items selectDeleteArray;
    bool isAllSelected = false;
    long long deleteIndex = 0;
    long long deleteBigBookId = 0;
    long long deleBookID = 0;

    // Advertisements.
    NetHTTPServer::RequestHandle ADRequest;
    std::vector<platform::Value> originAdDataArray;
    std::shared_ptr<GDTAdManager> gdtManager;
    std::vector<std::shared_ptr<platform::NativeAdRecord>> gdtAdArray;

    void viewDidLoad() override;

    // ---- what the host calls ----
    void loadLocalHistoryAndCollectData();
    void refreshDataInfoWithCurrentSelectedStatus();
    void tableViewReload();
    void navRightButtonEditModeTapped();
    void refreshAllItemState(bool selected);
    void deleteAllBooks();

    // The segment and the edit mode, asked of the host (0 and off without one).
    int bookShelfSelectedStatus();
    bool isEditingMode();
    // Whether the rows are drawn as the cover grid now.
    bool showsCoverGrid();
    // Covers a grid row holds: 4 on an iPad, 3 elsewhere.
    static int itemsPerRow();

    // ---- removal ----
    // A single removal from a row or a cover; an index beyond the items is ignored.
    void deleteBookWithItem(const std::shared_ptr<BookShelfBookItem>& item, long long index);
    void deleteBookItem(const std::shared_ptr<BookShelfBookItem>& item);
    void deleteSelectBookWithArray(const Items& items);
    // Each returns whether the removal was stored; a comic whose removal was not stays listed.
    [[nodiscard]] bool deleteSelectItem(const std::shared_ptr<BookShelfBookItem>& item);
    [[nodiscard]] bool deleteBookFormBookShelf();
    // What the list says when a removal could not be stored: the collection's and the history's
    // own failure texts.
    void showRemovalFailed();
    // Deletes the comic's row, its last-read chapter and the reading history of `readBookId`; false
    // when any of them stays (run inside the removal's transaction, which then changes nothing).
    [[nodiscard]] bool deleteAllInformationOfBook(long long readBookId);
    // The server's record of the comic's removal from the collection, made from the reading record
    // (read before the removal, which may delete it).
    std::shared_ptr<CollectPostDataInfoModel> collectBookPostDeleteWithBookid(long long bookId);

    // ---- recommendations ----
    void doGetAllReadDataInfo();

    // ---- advertisements ----
    void doGetADInfo();
    void refreshGDTAdDataWithOriginAdArray(const std::vector<platform::Value>& list);
    void loadAdDataWithArray(const std::vector<platform::Value>& list);
    static bool canShowAdWithAdId(long long adId);
    static bool isToday(const std::string& timeText);
    // Hides the advertisement for the rest of the day and removes its row once that is stored;
    // false, with the row kept, when it could not be stored. Nothing when the row is no longer shown.
    bool deleteADFormBookShelf(const std::shared_ptr<BookShelfBookItem>& item);
    // A tap on an advertisement's list row.
    void didTapAdRow(const std::shared_ptr<BookShelfBookItem>& item);

    // The process-wide merge counter and stored native-ad index.
    static int mergeCounter();
    static long long storedNativeAdIndex();
    static void resetAdStateForTesting();

    // ---- table ----
    int tableViewNumberOfRowsInSection(platform::ui::TableView&, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                               platform::ui::IndexPath indexPath) override;
    bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override;
    void tableViewCommitEditingStyle(platform::ui::TableView&, platform::ui::TableViewCellEditingStyle,
                                     platform::ui::IndexPath) override;
    double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override;
    std::string tableViewTitleForDeleteConfirmationButton(platform::ui::TableView&, platform::ui::IndexPath) override;

private:
    std::shared_ptr<CollectionAndHistoryVC> self();
    Items updateTableViewDataWithArray(const std::vector<platform::Value>& rows);
    void refreshBookShelfBtnState();
    void chooseComic(const std::shared_ptr<BookShelfBookItem>& item);
    void askAdRemoval(const std::shared_ptr<BookShelfBookItem>& item);
    bool removeAndHideAd(const std::shared_ptr<BookShelfBookItem>& item);
    void takeAdAnswer(const platform::Value& info);
    void toggleSelection(const std::shared_ptr<BookShelfBookItem>& item);
    void listRowLongPressed(long row);
    void listRowButton(long row, bool editMode);
    void gridAdTapped(const std::shared_ptr<AdvertiseItem>& item);
    void gridNativeAdTapped(const std::shared_ptr<platform::NativeAdLoader>& nativeAd,
                            const std::shared_ptr<platform::NativeAdRecord>& adData);
    void showEmptyHeader();
    void removeComicIds(const std::shared_ptr<BookShelfBookItem>& item);
};
