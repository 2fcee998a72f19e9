#pragma once
// The download list: one row per comic with chapters in the download tables (cover, name, finished
// count, progress, a state button that pauses or resumes the comic), an edit mode with a bar of
// four bulk actions (select all, pause, delete, start) and check marks, swipe to delete outside
// edit mode, and a refresh that redraws the visible rows in place and reloads the table only when
// a comic appeared or left. A comic's state is derived from its chapters, and read again whenever
// they change. The bookshelf hosts it and drives its edit mode. Main thread only;
// per-comic pauses, starts and deletions run off the main thread.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/store/DBookModel.h"
#include "frame/BaseVC.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/TableViewDataSource.h"

namespace platform::ui {
class Button;
class TableView;
class View;
}  // namespace platform::ui

class VDownloadCell;

class VDownloadViewController : public BaseVC,
                                public platform::ui::TableViewDataSource,
                                public platform::ui::TableViewDelegate {
public:
    static constexpr const char* kTitle = "下载管理";
    static constexpr const char* kCellIdentifier = "VDownloadCell";
    static constexpr double kBarHeight = 44;
    static constexpr int kStateRunning = 3;
    static constexpr int kStatePaused = 4;

    VDownloadViewController();
    ~VDownloadViewController() override;

    // Set by the host: opens the per-chapter download screen it is given.
    std::function<void(std::shared_ptr<platform::ui::ViewController>)> jumpBlock;
    // Set by the host: a bulk action or the last swipe-delete has finished.
    std::function<void()> operationFinishBlock;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Enters (true) or leaves (false) edit mode.
    void operationBarShow(bool show);
    bool isEditMode() const;

    // The bar's actions.
    void selectAll();
    void pauseDownloads();
    void deleteDownloads();
    void startDownloads();
    // Per comic, or for the marked comics together (safe off the main thread): pause or resume every
    // unfinished chapter of the comics, with their run state, in one change; false when it was not
    // stored (nothing changed).
    [[nodiscard]] bool pauseSingleBook(const DBookModel& book);
    [[nodiscard]] bool startSingleBook(const DBookModel& book);
    [[nodiscard]] static bool pauseBooks(const std::vector<DBookModel>& books);
    [[nodiscard]] static bool startBooks(const std::vector<DBookModel>& books);
    // Any thread: on the main loop the rows show what is stored, and the screen says when a pause
    // or a start could not be stored (a full disk).
    void sayWhenNotStored(bool stored, bool pause);
    // Removes the comics' downloads together, in one step (any thread): the completion, on the
    // main loop, is told whether the removal was stored.
    static void deleteBooks(const std::vector<DBookModel>& books, std::function<void(bool removed)> done);

    void reloadItemsAndRefresh();
    void configCell(VDownloadCell& cell, const std::shared_ptr<DBookModel>& book);

    // State, read by tests and the host.
    const std::vector<std::shared_ptr<DBookModel>>& downloadDataArr() const { return downloadDataArr_; }
    const std::vector<std::shared_ptr<DBookModel>>& selectedBooks() const { return selectedBooks_; }
    std::shared_ptr<platform::ui::TableView> tableView() const { return tableView_.lock(); }
    std::shared_ptr<platform::ui::View> operationBar() const { return operationBar_.lock(); }
    std::shared_ptr<platform::ui::Button> operationButton(int index) const;
    // The row view registered for a comic, if it is on screen.
    std::shared_ptr<VDownloadCell> cellForBook(long long bookID) const;
    bool isShowing() const { return showing_; }

    // --- table ---
    int tableViewNumberOfRowsInSection(platform::ui::TableView&, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                              platform::ui::IndexPath) override;
    double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override;
    bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override;
    void tableViewCommitEditingStyle(platform::ui::TableView&, platform::ui::TableViewCellEditingStyle,
                                     platform::ui::IndexPath) override;

private:
    std::shared_ptr<VDownloadViewController> self();
    void buildOperationBar();
    void copyMarks();
    void operationBtnTapped(const std::shared_ptr<DBookModel>& book);
    // Removes the comics' downloads off the main thread; their rows leave the list once the
    // removal is stored, else the list says it failed and keeps them. A swipe's removal that
    // empties the list reports the end to the host.
    void removeBooks(const std::vector<std::shared_ptr<DBookModel>>& books, bool finishWhenEmpty);
    void deletionFinished(bool removed, bool finishWhenEmpty);

    std::vector<std::shared_ptr<DBookModel>> downloadDataArr_;
    std::vector<DBookModel> preDownloadDataArr_;
    std::vector<std::shared_ptr<DBookModel>> selectedBooks_;
    std::map<std::string, std::weak_ptr<VDownloadCell>> vdownloadCellDic_;
    std::weak_ptr<platform::ui::TableView> tableView_;
    std::weak_ptr<platform::ui::View> operationBar_;
    std::vector<std::weak_ptr<platform::ui::Button>> barButtons_;
    bool showing_ = false;
    std::vector<std::unique_ptr<platform::NotificationCenter::Token>> chapterObservers_;
};
