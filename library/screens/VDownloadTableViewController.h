#pragma once
// The downloaded chapters of one book for one list type (0 every chapter, 1 the finished ones, 2 the
// unfinished ones), one VDownloadDetailCell per chapter in chapter-number order. The rows follow the
// download manager's events live; a row's operation button pauses, starts, resumes or retries its
// chapter, or opens a finished one in the reader for offline reading. The host (the per-comic
// download screen) drives an edit mode with selection and bulk pause, start and delete; a swipe
// deletes one chapter after a confirmation.
//
// The rows are read from the download tables on each load (each appearance, after the repair pass
// of the book's page counters, each change of list type, and each control's committed change of
// chapters); between loads they follow the events in memory. The stored state is the download
// manager's.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/store/DPartModel.h"
#include "library/screens/VDownloadDetailCell.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/ViewController.h"

namespace platform::ui {
class Button;
class TableView;
}  // namespace platform::ui

class M2NoDataView;

class VDownloadTableViewControllerDelegate {
public:
    virtual ~VDownloadTableViewControllerDelegate() = default;
    // A chapter of the book finished.
    virtual void onPartSuccess() {}
    // A chapter was deleted (always true).
    virtual void onDeleteWithIsFinish(bool isFinish) { (void)isFinish; }
    // The book's chapters changed by a control (their count by kind may have).
    virtual void onPartsChanged() {}
};

class VDownloadTableViewController : public platform::ui::ViewController,
                                     public platform::ui::TableViewDataSource,
                                     public platform::ui::TableViewDelegate,
                                     public VDownloadDetailCellDelegate {
public:
    // List types and their keys.
    static constexpr int kTypeAll = 0;
    static constexpr int kTypeFinished = 1;
    static constexpr int kTypeDownloading = 2;
    static constexpr const char* kKeyAll = "AllDownload";
    static constexpr const char* kKeyFinished = "CompliteDownload";
    static constexpr const char* kKeyDownloading = "Downloading";
    static constexpr const char* kCellIdentifier = "VDownloadDetailCell";
    static constexpr const char* kAlertTitle = "Pellivar";
    static constexpr const char* kDeleteQuestion = "您确认删除您所下载的漫画章节吗？";
    static constexpr long kDeleteAlertTag = 6001;
    static constexpr double kBulkDelaySeconds = 0.1;
    // The space above the list: status and navigation bars and the tab strip.
    static constexpr double kTopSpace = 104;

    // The placeholder's text for a list type (empty for an unknown type).
    static std::string noDataText(int type);

    VDownloadTableViewController();
    ~VDownloadTableViewController() override;

    void setBookID(long long bookID) { bookID_ = bookID; }
    long long bookID() const { return bookID_; }
    void setBookName(const std::string& name) { bookName_ = name; }
    const std::string& bookName() const { return bookName_; }
    void setDelegate(std::weak_ptr<VDownloadTableViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    // Stores the type; a known type also takes its key, another keeps the previous key.
    void setDetailType(int type);
    int detailType() const { return detailType_; }
    const std::string& detailTypeKey() const { return detailTypeKey_; }

    // The placeholder text for the current type, then a fresh load.
    void refreshTableForCurrentType();
    void refreshNoDataText();
    // Loads the rows of the current type from the download tables.
    void requestNewPage();

    // --- edit mode, driven by the host ---
    void changeEditMode(bool editing);
    bool isEditingStatus() const { return edittingStatus_; }
    void setEditing(bool editing, bool animated);
    void selectAllBookPart(const std::shared_ptr<platform::ui::Button>& button);
    void pauseDownloadPartTask();
    void startDownloadPartTask();
    void deleteBookPart();

    const std::vector<std::shared_ptr<DPartModel>>& downloadDataArr() const { return downloadDataArr_; }
    const std::vector<std::shared_ptr<DPartModel>>& selectArr() const { return selectArr_; }
    std::shared_ptr<platform::ui::TableView> tableView() const { return table_; }
    std::shared_ptr<M2NoDataView> noDataView() const { return noDataView_; }
    // The cell that shows a chapter now, if any.
    std::shared_ptr<VDownloadDetailCell> cellForPartID(long long partID) const;

    // --- screen ---
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // --- table ---
    int tableViewNumberOfRowsInSection(platform::ui::TableView&, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                               platform::ui::IndexPath) override;
    double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override;
    void tableViewWillDisplayCell(platform::ui::TableView&, platform::ui::TableViewCell&, platform::ui::IndexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override;
    bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return true; }
    platform::ui::TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(platform::ui::TableView&,
                                                                                  platform::ui::IndexPath) override;
    std::string tableViewTitleForDeleteConfirmationButton(platform::ui::TableView&, platform::ui::IndexPath) override {
        return "删除";
    }
    void tableViewCommitEditingStyle(platform::ui::TableView&, platform::ui::TableViewCellEditingStyle,
                                     platform::ui::IndexPath) override;

    // --- the cells' operation buttons ---
    void onTapOperDownloadTask(VDownloadDetailCell& cell, long status) override;
    // Opens a finished chapter in the reader, offline, at its last read page when the book's latest
    // reading is this chapter, else at page 1. Nothing opens for a book without a comic id.
    void jumpToBookReaderWithCell(const VDownloadDetailCell& cell);

    // --- download events (also called by the observers) ---
    void onAllTaskPause(const platform::Notification& notification);
    void onPartUrlFail(const platform::Notification& notification);
    void onPartFail(const platform::Notification& notification);
    void onPartSuccess(const platform::Notification& notification);
    void onPageSuccess(const platform::Notification& notification);
    void onPartsChanged(const platform::Notification& notification);

private:
    void configCell(VDownloadDetailCell& cell, const std::shared_ptr<DPartModel>& part);
    void takeRows(const std::vector<DPartModel>& parts);
    void confirmSwipeDelete();
    void deleteTaskAndData(const std::vector<std::shared_ptr<DPartModel>>& records);
    void runBulk(const char* emptyAlert, const char* hudText, bool pause);
    // The chapter's row as the download tables hold it and the lists show it.
    std::optional<DPartModel> storedRow(long long partId) const;
    // The chapter's status as the download tables hold it and the lists show it, or -1 without a row.
    int storedStatus(long long partId) const;
    // After a control operation on a chapter whose stored status was `before`: the row shows
    // `changed` when the operation stored a change, else what is stored (a full disk keeps the row
    // as it was).
    void showOperationResult(DPartModel& row, int before, int changed) const;
    void notifyPartSuccess();
    void showNoDataWhenEmpty();
    std::string partKey(const DPartModel& part) const;
    // The row whose part key equals the event's chapter id; none when the id is missing or malformed.
    std::shared_ptr<DPartModel> rowForPartEvent(const platform::Notification& notification) const;
    void observe(const char* name, void (VDownloadTableViewController::*handler)(const platform::Notification&));

    long long bookID_ = 0;
    std::string bookName_;
    int detailType_ = kTypeAll;
    std::string detailTypeKey_ = kKeyAll;
    std::weak_ptr<VDownloadTableViewControllerDelegate> delegate_;
    std::vector<std::shared_ptr<DPartModel>> downloadDataArr_;
    std::vector<std::shared_ptr<DPartModel>> selectArr_;
    bool edittingStatus_ = false;
    std::map<std::string, std::weak_ptr<VDownloadDetailCell>> vdownloadCellDic_;
    std::optional<platform::ui::IndexPath> deleteIndexPath_;
    std::weak_ptr<platform::ui::Button> allSelectBtn_;
    std::shared_ptr<platform::ui::TableView> table_;
    std::shared_ptr<M2NoDataView> noDataView_;
    std::vector<std::unique_ptr<platform::NotificationCenter::Token>> observers_;
};
