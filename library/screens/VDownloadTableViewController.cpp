/*
 * Fills and edits the chapter list of one downloaded book. A load goes from requestNewPage through
 * DownloadDataProvider to takeRows, which merges the answer into the row objects already held;
 * configCell then copies a row into its cell. downloadDataArr_ and selectArr_ share the same
 * DPartModel objects, so selection and removal compare pointers, not chapter ids. Bulk pause and
 * start go to DEradazManager, deletion to the provider, and the host hears of the deletion through
 * delegate_. Delayed and asynchronous callbacks here hold the controller weakly and do nothing to
 * the list once it is gone.
 */
#include "library/screens/VDownloadTableViewController.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/store/DBOperator_part_download_table.h"
#include "core/util/CLMsgBox.h"
#include "core/util/ViewUtils.h"
#include "core/util/M2NoDataView.h"
#include "library/download/DEradazCommon.h"
#include "library/download/DEradazManager.h"
#include "library/download/DownloadDataProvider.h"
#include "platform/device/Screen.h"
#include "platform/graphics/Image.h"
#include "platform/runtime/MainLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"

namespace ui = platform::ui;

std::string VDownloadTableViewController::noDataText(int type) {
    switch (type) {
        case kTypeAll: return "还没有下载漫画喔~";
        case kTypeFinished: return "还没有完成的漫画喔~";
        case kTypeDownloading: return "没有下载中的漫画喔~";
        default: return "";
    }
}

VDownloadTableViewController::VDownloadTableViewController() = default;

// tableView() hands out shared ownership, so the table can outlive this controller; its data
// source and delegate are therefore cleared. Dropping the tokens first ends the subscriptions held
// in observers_.
VDownloadTableViewController::~VDownloadTableViewController() {
    observers_.clear();
    if (table_) {
        table_->setDataSource({});
        table_->setDelegate({});
    }
}

// Nothing is loaded here. The rows on screen stay those of the previous type until
// refreshTableForCurrentType or another load runs with the new key.
void VDownloadTableViewController::setDetailType(int type) {
    detailType_ = type;
    switch (type) {
        case kTypeAll: detailTypeKey_ = kKeyAll; break;
        case kTypeFinished: detailTypeKey_ = kKeyFinished; break;
        case kTypeDownloading: detailTypeKey_ = kKeyDownloading; break;
        default: break;
    }
}

// The map holds cells weakly, so an entry may name a cell that no longer exists; lock() then
// yields null, the same answer as for a chapter without an entry. Callers must test the result.
std::shared_ptr<VDownloadDetailCell> VDownloadTableViewController::cellForPartID(long long partID) const {
    auto it = vdownloadCellDic_.find(std::to_string(partID));
    return it == vdownloadCellDic_.end() ? nullptr : it->second.lock();
}

void VDownloadTableViewController::loadView() {
    const auto screen = platform::Screen::bounds();
    // kTopSpace is 104, the sum of the host's kNavigationBottom (64) and kStripHeight (40). A
    // screen 667 high thus leaves a table 563 high.
    table_ = ui::make<ui::TableView>(ui::Rect{0, 0, screen.width, screen.height - kTopSpace});
    setView(table_);
}

void VDownloadTableViewController::viewDidLoad() {
    detailTypeKey_ = kKeyAll;
    // Choosing chapters in edit mode relies on row taps, which a table in editing state does not
    // report unless this is set.
    table_->setAllowsSelectionDuringEditing(true);
    downloadDataArr_.clear();
    selectArr_.clear();

    // Both registrations must precede the first dequeue with kCellIdentifier in
    // tableViewCellForRowAtIndexPath.
    VDownloadDetailCell::registerNib();
    table_->registerNib(VDownloadDetailCell::kNibName, kCellIdentifier);

    const auto screen = platform::Screen::bounds();
    table_->setBackgroundColor(platform::Color::clear());
    table_->setSeparatorInset(ui::EdgeInsets{0, 0, 0, 0});
    table_->setSeparatorStyle(ui::TableView::SeparatorStyle::SingleLine);
    // The separator pattern is one uniform line: it draws as its colour.
    if (const platform::Image pattern = platform::Image::named("down_Cell_separator"); !pattern.isNull())
        table_->setSeparatorColor(pattern.colorAt(0, 0));
    // An empty footer keeps the table from drawing separator lines for blank rows below the last
    // chapter.
    auto footer = ui::make<ui::View>(ui::Rect{});
    footer->setBackgroundColor(platform::Color::clear());
    table_->setTableFooterView(footer);
    table_->setFrame(ui::Rect{0, 0, screen.width, screen.height - kTopSpace});
    // shared_from_this() needs a controller already owned by a shared_ptr, which is why this
    // wiring is done here and cannot move to the constructor.
    auto self = std::static_pointer_cast<VDownloadTableViewController>(shared_from_this());
    table_->setDataSource(self);
    table_->setDelegate(self);

    // The placeholder starts hidden, so that the time before the first answer does not look like
    // an empty list; takeRows decides whether it shows.
    noDataView_ = ui::make<M2NoDataView>(noDataText(kTypeAll));
    noDataView_->setCenter({table_->width() / 2, table_->height() / 3});
    noDataView_->setHidden(true);
    table_->addSubview(noDataView_);

    // Each call appends a token to observers_, and nothing here empties that list first, so
    // running this method twice on one controller would handle each event twice.
    observe(DEradazCommon::kNotifyAllTaskPause, &VDownloadTableViewController::onAllTaskPause);
    observe(DEradazCommon::kNotifyPartUrlFail, &VDownloadTableViewController::onPartUrlFail);
    observe(DEradazCommon::kNotifyPageSuccess, &VDownloadTableViewController::onPageSuccess);
    observe(DEradazCommon::kNotifyPartSuccess, &VDownloadTableViewController::onPartSuccess);
    observe(DEradazCommon::kNotifyPartFail, &VDownloadTableViewController::onPartFail);
    observe(DEradazCommon::kNotifyPartsChanged, &VDownloadTableViewController::onPartsChanged);
}

void VDownloadTableViewController::observe(const char* name,
                                           void (VDownloadTableViewController::*handler)(const platform::Notification&)) {
    // Captured weakly because this object owns the token through observers_: a strong capture
    // would form a cycle and the destructor would never run.
    std::weak_ptr<VDownloadTableViewController> weak =
        std::static_pointer_cast<VDownloadTableViewController>(shared_from_this());
    // Every event is handled on the main loop, after the turn that delivered it.
    observers_.push_back(platform::NotificationCenter::defaultCenter().addObserver(
        name, [weak, handler](const platform::Notification& notification) {
            // The notification is captured by value since the handler runs after the delivering
            // call has returned. The lock is taken inside the posted job, so a controller
            // destroyed between delivery and handling is skipped.
            platform::MainLoop::instance().post([weak, handler, notification] {
                auto self = weak.lock();
                if (self) (self.get()->*handler)(notification);
            });
        }));
}

void VDownloadTableViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // The order matters: the rows are read last, so that they carry the page counters as these two
    // calls leave them.
    DBOperator_part_download_table::updatePartdownloadtableFinishCountFromPageDownloadTableWithBookId(bookID_);
    DEradazManager::getInstance().verifyStoredPagesByBookID(bookID_);
    requestNewPage();
}

void VDownloadTableViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // The height is set again once the screen is up, to the same value as in loadView, in case
    // layout has resized the view in between.
    view()->setHeight(platform::Screen::bounds().height - kTopSpace);
}

void VDownloadTableViewController::refreshTableForCurrentType() {
    refreshNoDataText();
    requestNewPage();
}

void VDownloadTableViewController::refreshNoDataText() {
    // noDataView_ is null until viewDidLoad has run, and the host may change the type before that.
    if (noDataView_) noDataView_->setText(noDataText(detailType_));
}

// Only ever shows the placeholder; hiding it again is left to takeRows, when an answer with rows
// arrives.
void VDownloadTableViewController::showNoDataWhenEmpty() {
    if (noDataView_ && downloadDataArr_.empty()) noDataView_->setHidden(false);
}

void VDownloadTableViewController::requestNewPage() {
    std::weak_ptr<VDownloadTableViewController> weak =
        std::static_pointer_cast<VDownloadTableViewController>(shared_from_this());
    DownloadDataProvider::instance().getDownloadPartsWithType(detailTypeKey_, bookID_,
                                                              [weak](const std::vector<DPartModel>& parts) {
                                                                  if (auto self = weak.lock()) self->takeRows(parts);
                                                              });
}

// Merges a fresh answer into the list. The table is reloaded only when the set of chapters
// differs; otherwise the cells on screen are refilled in place.
void VDownloadTableViewController::takeRows(const std::vector<DPartModel>& parts) {
    // Equal sizes alone do not prove the same chapters, so each old id is also looked up in the
    // answer. With rows 3 and 5 against an answer of 3 and 7, the sizes match but 5 is not found,
    // so the list counts as changed. This must be worked out before the swap below empties
    // downloadDataArr_.
    bool changed = parts.size() != downloadDataArr_.size();
    for (std::size_t i = 0; !changed && i < downloadDataArr_.size(); ++i) {
        const long long id = downloadDataArr_[i]->partID;
        changed = std::none_of(parts.begin(), parts.end(), [id](const DPartModel& p) { return p.partID == id; });
    }
    // A chapter listed before keeps its row, with its selection: a load while chapters are chosen
    // in edit mode (a control's change of chapters, from this screen or another) keeps the choice.
    std::vector<std::shared_ptr<DPartModel>> previous;
    previous.swap(downloadDataArr_);
    if (!parts.empty()) {
        if (noDataView_) noDataView_->setHidden(true);
        std::vector<DPartModel> sorted = parts;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const DPartModel& a, const DPartModel& b) { return a.partNumber < b.partNumber; });
        // Rows are matched by partID. A new chapter gets a new object, while a known one has its
        // existing object overwritten, so that pointers held in selectArr_ or by a pending
        // deletion still refer to the listed row.
        for (auto& part : sorted) {
            const auto kept = std::find_if(previous.begin(), previous.end(),
                                           [&](const auto& row) { return row->partID == part.partID; });
            if (kept == previous.end()) {
                downloadDataArr_.push_back(std::make_shared<DPartModel>(std::move(part)));
                continue;
            }
            // The selection lives only in memory, so it is carried over into the fresh record
            // before that record overwrites the old one; in the other order it would be lost.
            part.selected = (*kept)->selected;
            **kept = std::move(part);
            downloadDataArr_.push_back(*kept);
        }
        for (const auto& row : downloadDataArr_)
            if (auto cell = cellForPartID(row->partID)) configCell(*cell, row);
    } else {
        refreshNoDataText();
        if (noDataView_) noDataView_->setHidden(false);
    }
    // Drops chosen chapters that are no longer listed, so a bulk action cannot reach them. An
    // empty answer leaves no rows and so clears the whole selection.
    std::erase_if(selectArr_, [this](const std::shared_ptr<DPartModel>& row) {
        return std::find(downloadDataArr_.begin(), downloadDataArr_.end(), row) == downloadDataArr_.end();
    });
    if (changed && table_) table_->reloadData();
}

void VDownloadTableViewController::configCell(VDownloadDetailCell& cell, const std::shared_ptr<DPartModel>& part) {
    // Cells are reused: one that showed chapter 5 may now be given chapter 9. Its old entry has to
    // go, or an update for chapter 5 would be drawn into the row of chapter 9. Entries of
    // destroyed cells are removed in the same pass.
    for (auto it = vdownloadCellDic_.begin(); it != vdownloadCellDic_.end();) {
        auto mapped = it->second.lock();
        if (!mapped || mapped.get() == &cell) it = vdownloadCellDic_.erase(it);
        else ++it;
    }
    vdownloadCellDic_[std::to_string(part->partID)] =
        std::static_pointer_cast<VDownloadDetailCell>(cell.shared_from_this());

    // More finished pages than pages (counted endings) show as the total; no page count shows no
    // progress.
    if (part->finishPage > part->totalPage) part->finishPage = part->totalPage;
    // A percentage, passed on as text: 3 of 12 pages gives 25 and the string "25.000000". A stored
    // 14 of 12 has been cut to 12 above and gives 100. The test on totalPage avoids a division by
    // zero.
    const double progress =
        part->totalPage > 0 ? static_cast<double>(part->finishPage) * 100.0 / static_cast<double>(part->totalPage) : 0.0;

    cell.bookId = std::to_string(part->bookID);
    cell.partId = std::to_string(part->partID);
    // partUrl and partVersion may be absent; the cell then gets an empty string, which also
    // overwrites what a reused cell held from its previous chapter.
    cell.partUrl = part->partUrl ? *part->partUrl : std::string();
    cell.partVersion = part->partVersion ? *part->partVersion : std::string();
    cell.partNumber = std::to_string(part->partNumber);
    cell.partName = part->partName;
    cell.lblPartNumber->setText(part->partName);
    cell.partSize = part->totalSize;
    cell.setStates(std::to_string(part->status));
    cell.finishPage = part->finishPage;
    char text[64];
    std::snprintf(text, sizeof text, "%f", progress);
    cell.setProgress(text);
    cell.pageTotal = std::to_string(part->totalPage);
    cell.setDownloadDetailInfo(std::to_string(part->finishPage) + "/" + cell.pageTotal);
}

// The table asks for the row count when it reloads, so the old chapter-to-cell entries are dropped
// here and configCell enters the cells again as rows are filled.
int VDownloadTableViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    vdownloadCellDic_.clear();
    return static_cast<int>(downloadDataArr_.size());
}

std::shared_ptr<ui::TableViewCell> VDownloadTableViewController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                               ui::IndexPath path) {
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier, path);
    auto detail = std::dynamic_pointer_cast<VDownloadDetailCell>(cell);
    // An index outside the current list gives back the dequeued cell unfilled instead of reading
    // past the end of downloadDataArr_.
    if (!detail || path.row < 0 || path.row >= static_cast<int>(downloadDataArr_.size())) return cell;
    const auto& row = downloadDataArr_[static_cast<std::size_t>(path.row)];
    detail->indexpath = path;
    detail->setDelegate(std::static_pointer_cast<VDownloadTableViewController>(shared_from_this()));
    configCell(*detail, row);
    // The circle's visibility is set in both modes because a reused cell may have last been shown
    // in the other one. The check mark is needed only while the circle shows, and changeEditMode
    // brings it up to date for visible cells on entry.
    if (edittingStatus_) detail->setChecked(row->isSelected());
    detail->setSelectionCircleVisible(edittingStatus_);
    return cell;
}

double VDownloadTableViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, ui::IndexPath) {
    return VDownloadDetailCell::kRowHeight;
}

void VDownloadTableViewController::tableViewWillDisplayCell(ui::TableView&, ui::TableViewCell& cell, ui::IndexPath) {
    cell.setBackgroundColor(platform::Color::clear());
}

void VDownloadTableViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
    if (!edittingStatus_) return;
    // Removes the table's own highlight; the choice is kept in selectArr_ and the row's selected
    // flag instead.
    table.deselectRowAtIndexPath(path, true);
    if (path.row < 0 || path.row >= static_cast<int>(downloadDataArr_.size())) return;
    auto record = downloadDataArr_[static_cast<std::size_t>(path.row)];
    auto cell = std::dynamic_pointer_cast<VDownloadDetailCell>(table.cellForRowAtIndexPath(path));
    // A tap toggles the choice. selectArr_, the row's flag and the cell's mark have to change
    // together: bulk actions read the first, and cells filled later read the second. The cell may
    // be null, in which case the flag alone carries the state until the row is drawn.
    auto it = std::find(selectArr_.begin(), selectArr_.end(), record);
    if (it != selectArr_.end()) {
        selectArr_.erase(it);
        if (cell) cell->setChecked(false);
        record->selected = false;
    } else {
        selectArr_.push_back(record);
        if (cell) cell->setChecked(true);
        record->selected = true;
    }
}

ui::TableViewCellEditingStyle VDownloadTableViewController::tableViewEditingStyleForRowAtIndexPath(ui::TableView& table,
                                                                                                  ui::IndexPath) {
    // Swipe deletion is offered only outside the table's editing state; inside it, rows are chosen
    // by tapping and no delete control appears.
    return table.isEditing() ? ui::TableViewCellEditingStyle::None : ui::TableViewCellEditingStyle::Delete;
}

void VDownloadTableViewController::tableViewCommitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle,
                                                               ui::IndexPath path) {
    // Only remembers the row and asks. The deletion starts in confirmSwipeDelete, when the handler
    // receives index 1, the confirming button after the cancel button.
    deleteIndexPath_ = path;
    auto alert = ui::AlertView::create(kAlertTitle, kDeleteQuestion, {}, std::string("取消"), {"确定"});
    alert->setTag(kDeleteAlertTag);
    std::weak_ptr<VDownloadTableViewController> weak =
        std::static_pointer_cast<VDownloadTableViewController>(shared_from_this());
    alert->setHandler([weak](int index) {
        auto self = weak.lock();
        if (self && index == 1) self->confirmSwipeDelete();
    });
    alert->show();
}

void VDownloadTableViewController::confirmSwipeDelete() {
    if (!deleteIndexPath_) return;
    const ui::IndexPath path = *deleteIndexPath_;
    // Cleared before anything else happens, so a second call for the same question finds no path
    // and returns.
    deleteIndexPath_.reset();
    // The rows may have been reloaded while the question showed.
    if (path.row < 0 || path.row >= static_cast<int>(downloadDataArr_.size())) return;
    deleteTaskAndData({downloadDataArr_[static_cast<std::size_t>(path.row)]});
}

void VDownloadTableViewController::deleteTaskAndData(const std::vector<std::shared_ptr<DPartModel>>& records) {
    CLMsgBox::sharedInstance().showHUDLoading(view());
    // The two arrays run in parallel: entry i of each describes the same chapter. Chapters 31 and
    // 32 of book 7 give [7,7] and [31,32].
    nlohmann::json bookIds = nlohmann::json::array(), partIds = nlohmann::json::array();
    for (const auto& record : records) {
        bookIds.push_back(record->bookID);
        partIds.push_back(record->partID);
    }
    std::weak_ptr<VDownloadTableViewController> weak =
        std::static_pointer_cast<VDownloadTableViewController>(shared_from_this());
    // records is captured by value, which keeps the rows alive until the answer comes, even if a
    // load takes them off the list meanwhile.
    DownloadDataProvider::instance().removeDownloadByBookidNumbers(bookIds, partIds, [weak, records](bool removed) {
        auto self = weak.lock();
        if (!self) return;
        CLMsgBox::sharedInstance().hideHUDInView(self->view());
        // The rows leave the list only once their removal is stored; otherwise they stay as they
        // are, with their pages, and the screen says the deletion failed.
        if (removed) {
            // Matching by pointer still works after a load in between, because takeRows keeps the
            // object of a chapter that stays listed.
            std::erase_if(self->downloadDataArr_, [&records](const std::shared_ptr<DPartModel>& row) {
                return std::find(records.begin(), records.end(), row) != records.end();
            });
        } else {
            CLMsgBox::sharedInstance().showHUDTextOnly(DownloadDataProvider::kRemovalFailedMessage,
                                                       DownloadDataProvider::kRemovalFailedSeconds, self->view());
        }
        if (self->table_) self->table_->reloadData();
        self->refreshNoDataText();
        self->showNoDataWhenEmpty();
        auto delegate = self->delegate_.lock();
        if (!delegate) return;
        if (!removed) {
            // The tabs' numbers are read again: they still count the kept rows.
            delegate->onDeleteWithIsFinish(false);
            return;
        }
        // The host is told once per chapter, so deleting three chapters makes three calls.
        for (const auto& record : records) {
            // Marked finished, so that a later bulk pause or start skips it while still selected.
            record->status = PartDownloadStatus::Finished;
            delegate->onDeleteWithIsFinish(true);
        }
    });
}

void VDownloadTableViewController::changeEditMode(bool editing) {
    // This flag and the table's own editing state are separate. The flag governs taps and
    // selection circles; setEditing changes the table's state, which decides whether a swipe can
    // delete. Neither call changes the other.
    edittingStatus_ = editing;
    if (!table_) return;
    for (const auto& visible : table_->visibleCells()) {
        auto cell = std::dynamic_pointer_cast<VDownloadDetailCell>(visible);
        if (!cell) continue;
        if (editing) {
            // The position is the one stored when the cell was last filled, and the list may have
            // become shorter since, hence the range check.
            const int row = cell->indexpath.row;
            if (row >= 0 && row < static_cast<int>(downloadDataArr_.size()))
                cell->setChecked(downloadDataArr_[static_cast<std::size_t>(row)]->isSelected());
        }
        cell->setSelectionCircleVisible(editing);
    }
}

void VDownloadTableViewController::setEditing(bool editing, bool animated) {
    if (table_) table_->setEditing(editing, animated);
}

void VDownloadTableViewController::selectAllBookPart(const std::shared_ptr<ui::Button>& button) {
    if (!button) return;
    allSelectBtn_ = button;
    // The button's own selected state is the toggle, not the number of chosen rows: with 2 of 5
    // chapters chosen by hand and the button unselected, a tap chooses all 5, and the next tap
    // clears them.
    button->setSelected(!button->isSelected());
    const bool all = button->isSelected();
    button->setTitle(all ? "取消" : "全选", ui::ControlStates::Normal);
    selectArr_.clear();
    if (all) selectArr_ = downloadDataArr_;
    // The flags are set on all rows, while the loop below reaches only visible cells; rows
    // scrolled in later take their mark from the flag.
    for (const auto& row : downloadDataArr_) row->selected = all;
    if (!table_) return;
    for (const auto& visible : table_->visibleCells())
        if (auto cell = std::dynamic_pointer_cast<VDownloadDetailCell>(visible)) cell->setChecked(all);
}

void VDownloadTableViewController::pauseDownloadPartTask() { runBulk("请选择需要暂停下载的漫画", "暂停中...", true); }

void VDownloadTableViewController::startDownloadPartTask() { runBulk("请选择需要开始下载的漫画", "恢复中...", false); }

void VDownloadTableViewController::runBulk(const char* emptyAlert, const char* hudText, bool pause) {
    if (selectArr_.empty()) {
        CLMsgBox::sharedInstance().showAlertTitle(kAlertTitle, emptyAlert);
        return;
    }
    // Shown without a view, so both hide calls below also pass nullptr.
    CLMsgBox::sharedInstance().showHUDLoadingWithText(hudText, nullptr);
    std::weak_ptr<VDownloadTableViewController> weak =
        std::static_pointer_cast<VDownloadTableViewController>(shared_from_this());
    // A moment later, so that the head-up display is drawn first.
    platform::MainLoop::instance().postAfter(kBulkDelaySeconds, [weak, pause] {
        if (auto self = weak.lock()) {
            // The selection is read when the delayed job runs, not when the button was tapped. The
            // copy keeps the rows available for the result loop.
            const auto records = self->selectArr_;
            std::vector<long long> chosen;
            std::vector<int> before;
            for (const auto& record : records) {
                // Read before the manager is called, because showOperationResult compares against
                // it. Finished chapters are recorded too, so that before[i] belongs to records[i]:
                // with one finished and two queued chapters, before has three entries and chosen
                // has two.
                before.push_back(self->storedStatus(record->partID));
                if (record->status != PartDownloadStatus::Finished) chosen.push_back(record->partID);
            }
            // Every chosen chapter in one step: all of them change, or (a full disk) none does.
            auto& manager = DEradazManager::getInstance();
            const bool stored = pause ? manager.pauseChaptersOfBook(self->bookID_, chosen)
                                      : manager.resumeChaptersOfBook(self->bookID_, chosen);
            for (std::size_t i = 0; i < records.size(); ++i) {
                const auto& record = records[i];
                if (record->status != PartDownloadStatus::Finished)
                    self->showOperationResult(*record, before[i],
                                              pause ? PartDownloadStatus::Paused : PartDownloadStatus::Queued);
                // Finished chapters lose their selection as well, although the operation passed
                // them over.
                record->selected = false;
            }
            if (self->table_) {
                self->table_->reloadData();
                self->table_->setEditing(false, true);
            }
            self->selectArr_.clear();
            // The display goes even when the list has gone meanwhile.
            CLMsgBox::sharedInstance().hideHUDInView(nullptr);
            // The chapters whose change the tables could not keep show as they hold them.
            if (!stored)
                ViewUtils::showToast(pause ? DEradazManager::kPauseFailedMessage : DEradazManager::kStartFailedMessage);
            return;
        }
        CLMsgBox::sharedInstance().hideHUDInView(nullptr);
    });
}

void VDownloadTableViewController::deleteBookPart() {
    if (selectArr_.empty()) {
        CLMsgBox::sharedInstance().showAlertTitle(kAlertTitle, "请选择需要删除的漫画");
        return;
    }
    // The copy must come before selectArr_ is cleared, since it is what deleteTaskAndData
    // receives.
    const auto records = selectArr_;
    // The selection ends here; the rows leave the list once their removal is stored.
    for (const auto& record : records) record->selected = false;
    selectArr_.clear();
    if (table_) table_->setEditing(false, true);
    deleteTaskAndData(records);
}
