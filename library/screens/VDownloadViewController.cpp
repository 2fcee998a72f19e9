/*
 * Lists the comics in the download table, one row each, and lets the user open, pause, resume or
 * delete them, singly or many at once in edit mode. Actions copy the affected records on the main
 * thread, run on the global queue against the manager or the data provider, and end in a reload
 * from the store, so rows show what was kept and not what was asked for. A reload replaces each
 * record in `downloadDataArr_`. Marks survive it through the copies in `preDownloadDataArr_`,
 * selections by being pointed at the new records, and cells by the book-id map
 * `vdownloadCellDic_`.
 */
#include "library/screens/VDownloadViewController.h"

#include <algorithm>

#include "core/store/DBOperator_book_download_table.h"
#include "core/util/CLMsgBox.h"
#include "core/util/ViewUtils.h"
#include "core/util/M2DeviceHelper.h"
#include "core/util/Tool.h"
#include "core/util/UIControlBlock.h"
#include "library/download/DEradazCommon.h"
#include "library/download/DEradazManager.h"
#include "library/download/DownloadDataProvider.h"
#include "library/screens/VDownloadCell.h"
#include "library/screens/VDownloadDetailViewController.h"
#include "platform/device/Screen.h"
#include "platform/graphics/Image.h"
#include "platform/net/ImageViewWebCache.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/SerialQueue.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/TableView.h"

namespace ui = platform::ui;
using platform::Color;

namespace {

const Color kRunningTint = Color::rgb(48, 192, 108);
const Color kPausedTint = Color::rgb(160, 160, 160);

// Compares ids, not pointers: each reload builds new records, so the same comic has a different
// address before and after.
bool hasBook(const std::vector<std::shared_ptr<DBookModel>>& rows, long long bookID) {
    return std::any_of(rows.begin(), rows.end(), [&](const auto& row) { return row->bookID == bookID; });
}

}  // namespace

VDownloadViewController::VDownloadViewController() = default;

// The table can outlive this screen if something else still holds it. Clearing both roles stops it
// from asking a destroyed object for rows.
VDownloadViewController::~VDownloadViewController() {
    if (auto table = tableView_.lock()) {
        table->setDataSource({});
        table->setDelegate({});
    }
}

// Needs a shared_ptr that already owns the screen, so it cannot be called from the constructor or
// the destructor.
std::shared_ptr<VDownloadViewController> VDownloadViewController::self() {
    return std::static_pointer_cast<VDownloadViewController>(shared_from_this());
}

// --- building ---

void VDownloadViewController::viewDidLoad() {
    BaseVC::viewDidLoad();
    // The bar has to be added to the view before the table, because later subviews are drawn on
    // top and the list must hide the bar outside edit mode.
    buildOperationBar();
    setNavigationTitle(kTitle);

    const auto screen = platform::Screen::bounds();
    // The height is worked out the same way as `full` in operationBarShow. Change both together,
    // or the list will have another size after edit mode than before it.
    auto table = ui::make<ui::TableView>(ui::Rect{0, 0, screen.width, screen.height - 64 - 49}, ui::TableView::Style::Plain);
    table->setBackgroundColor(Color::clear());
    // An empty footer: rows past the last draw no separators.
    table->setTableFooterView(ui::make<ui::View>(ui::Rect{}));
    VDownloadCell::registerNib();
    // The identifier must be the one tableViewCellForRowAtIndexPath dequeues with, and must be
    // registered before the table asks for its first cell.
    table->registerNib(VDownloadCell::kNibName, kCellIdentifier);
    table->setDataSource(self());
    table->setDelegate(self());
    // Above the bar, covering it until edit mode moves the list down.
    view()->addSubview(table);
    // Only a weak reference is kept. The view hierarchy owns the table, so each use locks it first
    // and copes with null.
    tableView_ = table;

    // A comic's state is made of its chapters': the rows are read again whenever a chapter ends
    // (finished or failed), pauses with everything, or a control's change of chapters commits,
    // from this screen or another.
    std::weak_ptr<VDownloadViewController> weak = self();
    for (const char* event : {DEradazCommon::kNotifyPartSuccess, DEradazCommon::kNotifyPartFail,
                              DEradazCommon::kNotifyPartUrlFail, DEradazCommon::kNotifyAllTaskPause,
                              DEradazCommon::kNotifyPartsChanged}) {
        // The handlers capture the screen weakly. A strong capture would form a cycle, since the
        // screen itself holds what addObserver returns.
        chapterObservers_.push_back(platform::NotificationCenter::defaultCenter().addObserver(
            event, [weak](const platform::Notification&) {
                // The reload touches rows and views, so it is moved to the main loop whichever
                // thread sent the event. `showing_` is read when the posted block runs; an event
                // that finds the screen hidden is dropped, and viewWillAppear makes up for it with
                // its own reload.
                platform::MainLoop::instance().post([weak] {
                    auto s = weak.lock();
                    if (s && s->showing_) s->reloadItemsAndRefresh();
                });
            }));
    }

    reloadItemsAndRefresh();
}

void VDownloadViewController::buildOperationBar() {
    const double width = platform::Screen::bounds().width;
    auto bar = ui::make<ui::View>(ui::Rect{0, 0, width, kBarHeight});
    bar->setHidden(true);
    struct Entry {
        const char* title;
        void (VDownloadViewController::*action)();
        bool start;
    };
    // The order here is both the left-to-right position and the index in `barButtons_`. The
    // select-all entry must stay first, because operationBarShow and selectAll fetch it with
    // operationButton(0).
    const Entry entries[] = {
        {"全选", &VDownloadViewController::selectAll, false},
        {"暂停", &VDownloadViewController::pauseDownloads, false},
        {"删除", &VDownloadViewController::deleteDownloads, false},
        {"开始", &VDownloadViewController::startDownloads, true},
    };
    std::weak_ptr<VDownloadViewController> weak = self();
    // Four equal slots: on a screen 320 wide each is 80, and the buttons start at 0, 80, 160 and
    // 240. A fifth entry would need another divisor.
    const double quarter = width / 4;
    int index = 0;
    for (const Entry& entry : entries) {
        auto button = ui::make<ui::Button>(ui::Rect{quarter * index, 0, quarter, kBarHeight});
        button->setTitle(entry.title, ui::ControlStates::Normal);
        button->titleLabel()->setFont(platform::Font::systemFontOfSize(13));
        for (auto state : {ui::ControlStates::Normal, ui::ControlStates::Highlighted}) {
            button->setTitleColor(Color::rgb(53, 53, 53), state);
            button->setBackgroundImage(entry.start ? platform::Image::named("shelf_operation_start")
                                                   : platform::Image::named("shelf_operation_other"),
                                       state);
        }
        // With the same title colour and background set for both states above, this keeps a
        // pressed button looking like an unpressed one.
        button->setAdjustsImageWhenHighlighted(false);
        // Copied out because `entry` refers to a local array that is gone by the time the button
        // is tapped.
        const auto action = entry.action;
        handleControlEvent(*button, ui::ControlEvent::TouchUpInside, [weak, action](ui::Control&) {
            if (auto s = weak.lock()) ((*s).*action)();
        });
        bar->addSubview(button);
        barButtons_.push_back(button);
        ++index;
    }
    view()->addSubview(bar);
    operationBar_ = bar;
}

// Returns null for an index out of range, before the bar is built, and once the button has been
// destroyed, so callers must check.
std::shared_ptr<ui::Button> VDownloadViewController::operationButton(int index) const {
    if (index < 0 || index >= static_cast<int>(barButtons_.size())) return nullptr;
    return barButtons_[static_cast<std::size_t>(index)].lock();
}

// Finds the cell that last drew this comic. Null is the normal answer for a comic whose row has
// not been drawn or whose cell is gone.
std::shared_ptr<VDownloadCell> VDownloadViewController::cellForBook(long long bookID) const {
    auto it = vdownloadCellDic_.find(std::to_string(bookID));
    return it == vdownloadCellDic_.end() ? nullptr : it->second.lock();
}

void VDownloadViewController::viewWillAppear(bool animated) {
    BaseVC::viewWillAppear(animated);
    // Catches up with chapter events that were ignored while `showing_` was false.
    reloadItemsAndRefresh();
    showing_ = true;
}

void VDownloadViewController::viewWillDisappear(bool animated) {
    BaseVC::viewWillDisappear(animated);
    showing_ = false;
}

// There is no separate flag: edit mode is the bar being visible. Hiding the bar anywhere, as
// deletionFinished does, therefore also changes what a row tap does, whether a swipe can delete
// and how cells are drawn.
bool VDownloadViewController::isEditMode() const {
    auto bar = operationBar_.lock();
    return bar && !bar->isHidden();
}

// --- refreshing ---

void VDownloadViewController::reloadItemsAndRefresh() {
    // Each comic's state as its chapters give it, as the chapter lists show them.
    auto books = DBOperator_book_download_table::queryDownloadingBooks();
    // Must come before the loop below, which moves the records out of `books`.
    DEradazManager::getInstance().showUnrecordedEnds(books);
    std::vector<std::shared_ptr<DBookModel>> rows;
    for (auto& book : books) rows.push_back(std::make_shared<DBookModel>(std::move(book)));
    // Detects a change in which comics are listed, not in their contents. Going from {1, 2} to {1,
    // 3} keeps the count at 2, but 2 is no longer found, so the table reloads; a new chapter count
    // alone leaves this false.
    bool changed = rows.size() != downloadDataArr_.size();
    for (const auto& current : downloadDataArr_) {
        if (!hasBook(rows, current->bookID)) changed = true;
    }
    downloadDataArr_ = std::move(rows);

    // The fresh records know nothing of the user's marks, so those are brought over by book id. A
    // comic that was not in the last copy keeps the value it was loaded with.
    for (auto& row : downloadDataArr_) {
        for (const auto& marked : preDownloadDataArr_) {
            if (marked.bookID == row->bookID) row->checking = marked.checking;
        }
    }
    // The comic the manager stored a page for last runs, though no run state was stored yet.
    const long long downloading = DEradazManager::getInstance().downloadingBookId();
    // A stored pause wins: a paused comic stays paused here even if it is the one the manager
    // names. Only the row in memory is changed, not the table.
    for (auto& row : downloadDataArr_) {
        if (row->bookStatus != kStateRunning && row->bookStatus != kStatePaused && row->bookID == downloading)
            row->bookStatus = kStateRunning;
    }
    // Marked rows are kept by identity in `selectedBooks_`: follow them to the fresh records.
    for (auto& selected : selectedBooks_) {
        // Row taps look a comic up in `selectedBooks_` by pointer. Left on the old record, a
        // marked comic would not be found and a tap would mark it again instead of unmarking it. A
        // comic no longer listed keeps its old record here.
        for (const auto& row : downloadDataArr_) {
            if (row->bookID == selected->bookID) selected = row;
        }
    }
    // Redraws the cells in place, without a table reload. The loop walks the rows and not the cell
    // map because configCell erases and inserts map entries.
    for (const auto& row : downloadDataArr_) {
        if (auto cell = cellForBook(row->bookID)) configCell(*cell, row);
    }
    if (changed) {
        if (auto table = tableView_.lock()) table->reloadData();
    }
}

// Call this after every change to `checking`. The next reload takes the marks from these copies,
// so a change not copied here would be undone by the next chapter event.
void VDownloadViewController::copyMarks() {
    preDownloadDataArr_.clear();
    for (const auto& row : downloadDataArr_) preDownloadDataArr_.push_back(*row);
}

// --- rows ---

int VDownloadViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    // The table asks for the row count when it reloads, so the map of drawn cells starts empty
    // here and configCell fills it again as rows are drawn.
    vdownloadCellDic_.clear();
    return static_cast<int>(downloadDataArr_.size());
}

double VDownloadViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, ui::IndexPath) {
    return M2DeviceHelper::isIphone4Screen() || M2DeviceHelper::isIphone5Screen() ? 115 : 125;
}

std::shared_ptr<ui::TableViewCell> VDownloadViewController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                         ui::IndexPath path) {
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier, path);
    auto row = std::dynamic_pointer_cast<VDownloadCell>(cell);
    // A path outside the list, or a cell of another type, is returned without being filled in.
    if (row && path.row >= 0 && path.row < static_cast<int>(downloadDataArr_.size()))
        configCell(*row, downloadDataArr_[static_cast<std::size_t>(path.row)]);
    return cell;
}

void VDownloadViewController::configCell(VDownloadCell& cell, const std::shared_ptr<DBookModel>& book) {
    if (!book) return;
    const std::string key = std::to_string(book->bookID);
    cell.setBookID(key);
    cell.setBookName(book->bookName);
    // Row views are reused: the view answers for one comic at a time.
    for (auto it = vdownloadCellDic_.begin(); it != vdownloadCellDic_.end();) {
        // Drops entries whose cell is gone and the entry this same view held before. If the view
        // that drew comic 12 now draws 30, "12" has to go, or the next reload would write comic
        // 12's data into the row of 30.
        auto held = it->second.lock();
        it = !held || held.get() == &cell ? vdownloadCellDic_.erase(it) : std::next(it);
    }
    vdownloadCellDic_[key] = std::static_pointer_cast<VDownloadCell>(cell.shared_from_this());

    const int finished = book->downloadPartCount;
    const int all = book->allDownloadPartCount;
    const int state = book->bookStatus;
    cell.setFinishDownloadBriefInfo("已下载数:" + std::to_string(finished) + "个");

    auto& button = *cell.statusBtn;
    button.setUserInteractionEnabled(false);
    const auto show = [&](const platform::Image& image, const char* text, bool tappable) {
        button.setImage(image, ui::ControlStates::Normal);
        button.setHidden(false);
        button.setUserInteractionEnabled(tappable);
        cell.setDownloadBriefInfo(text);
    };
    // The counts are weighed before the state. With 10 of 10 finished the row reads complete even
    // if stored as paused; with 3 of 10 it reads paused or downloading, whatever other state is
    // stored; only with none finished can it read as waiting.
    const bool running = state == kStateRunning;
    const bool paused = state == kStatePaused;
    // A finished count above the total counts as complete (the count is shown clamped).
    if (finished > 0 && finished >= all) {
        show(platform::Image::named("download_goto_read"), "已完成", false);
    } else if (finished > 0) {
        if (paused) show(platform::Image::named("shelf_start"), "已暂停", true);
        else show(platform::Image::named("shelf_pause"), "下载中", true);
        if (Tool::isVersion7()) cell.downloadProgress->setProgressTintColor(paused ? kPausedTint : kRunningTint);
    } else if (running) {
        show(platform::Image::named("shelf_pause"), "下载中", true);
    } else if (paused) {
        show(platform::Image::named("shelf_start"), "已暂停", true);
    } else {
        show(platform::Image::named("shelf_pending"), "等待中", false);
    }
    // No chapters, no progress; more finished than listed shows full.
    cell.downloadProgress->setProgress(all > 0 ? std::min(1.0, static_cast<double>(finished) / all) : 0.0);
    platform::net::setImageWithURL(cell.book_img, book->coverUrl, platform::Image::named("place_hold_img_v"));
    cell.setChecked(book->checking);
    // Drawn from the current mode, which is why operationBarShow reloads the table after switching
    // it.
    cell.setShowCoverAndCheckButton(isEditMode());

    // The cell keeps this block, so it holds neither the screen nor the record alive. A tap after
    // either has gone does nothing.
    std::weak_ptr<VDownloadViewController> weak = self();
    std::weak_ptr<DBookModel> weakBook = book;
    cell.operationBtnBlock = [weak, weakBook] {
        auto s = weak.lock();
        auto b = weakBook.lock();
        if (s && b) s->operationBtnTapped(b);
    };
}

// Whatever is not paused gets paused. That includes a comic with some chapters finished but
// neither run state stored, which configCell shows as downloading with a tappable button.
void VDownloadViewController::operationBtnTapped(const std::shared_ptr<DBookModel>& book) {
    // The comic's chapters are the record of its run state: the manager changes them and the
    // state together, and the row shows what was stored once it has.
    const bool pause = book->bookStatus != kStatePaused;
    std::weak_ptr<VDownloadViewController> weak = self();
    // A copy, because the main thread may replace or alter the row while the job runs in the
    // background.
    const DBookModel copy = *book;
    platform::GlobalQueue::async([weak, copy, pause] {
        auto s = weak.lock();
        if (!s) return;
        s->sayWhenNotStored(pause ? s->pauseSingleBook(copy) : s->startSingleBook(copy), pause);
    });
}

// Despite its name it acts on success too: the rows are read again either way, and only the toast
// depends on `stored`. `pause` just selects which failure text is shown.
void VDownloadViewController::sayWhenNotStored(bool stored, bool pause) {
    std::weak_ptr<VDownloadViewController> weak = self();
    // A toast, which leaves the rows to be tapped again at once.
    platform::MainLoop::instance().post([weak, stored, pause] {
        auto s = weak.lock();
        if (!s) return;
        s->reloadItemsAndRefresh();
        if (stored) return;
        ViewUtils::showToast(pause ? DEradazManager::kPauseFailedMessage : DEradazManager::kStartFailedMessage);
    });
}

void VDownloadViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
    if (path.row < 0 || path.row >= static_cast<int>(downloadDataArr_.size())) return;
    const auto& book = downloadDataArr_[static_cast<std::size_t>(path.row)];
    if (!isEditMode()) {
        // The host decides how the chapter screen is presented; without its block a tap outside
        // edit mode does nothing.
        if (!jumpBlock) return;
        auto screen = std::make_shared<VDownloadDetailViewController>();
        screen->bookID = book->bookID;
        screen->bookName = book->bookName;
        jumpBlock(screen);
        return;
    }
    table.deselectRowAtIndexPath(path, false);
    // This is a pointer comparison, which works because reloadItemsAndRefresh points the
    // selections at the current records.
    auto found = std::find(selectedBooks_.begin(), selectedBooks_.end(), book);
    if (found != selectedBooks_.end()) {
        selectedBooks_.erase(found);
        book->checking = false;
    } else {
        selectedBooks_.push_back(book);
        book->checking = true;
    }
    if (auto cell = std::dynamic_pointer_cast<VDownloadCell>(table.cellForRowAtIndexPath(path))) cell->setChecked(book->checking);
    copyMarks();
}

// Swipe deletion is offered only outside edit mode, where the bar's own delete button takes over.
bool VDownloadViewController::tableViewCanEditRowAtIndexPath(ui::TableView&, ui::IndexPath) { return !isEditMode(); }

void VDownloadViewController::tableViewCommitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle style,
                                                          ui::IndexPath path) {
    if (style != ui::TableViewCellEditingStyle::Delete) return;
    if (path.row < 0 || path.row >= static_cast<int>(downloadDataArr_.size())) return;
    removeBooks({downloadDataArr_[static_cast<std::size_t>(path.row)]}, true);
}

// --- edit mode and the bar ---

void VDownloadViewController::operationBarShow(bool show) {
    auto bar = operationBar_.lock();
    if (!bar) return;
    // Has to precede the table reload at the end, since the cells ask isEditMode() whether to show
    // their check buttons.
    bar->setHidden(!show);
    // Edit mode begins with nothing marked. Copying the cleared marks matters as much as clearing
    // them, or the next reload would bring back those of the previous session.
    if (show) {
        if (auto all = operationButton(0)) {
            all->setSelected(false);
            all->setTitle("全选", ui::ControlStates::Normal);
        }
        selectedBooks_.clear();
        for (auto& row : downloadDataArr_) row->checking = false;
        copyMarks();
    }
    if (auto table = tableView_.lock()) {
        const auto screen = platform::Screen::bounds();
        const double full = screen.height - 64 - 49;
        std::weak_ptr<ui::TableView> weakTable = table;
        ui::View::animateWithDuration(0.3, [weakTable, show, full, width = screen.width] {
            // The top edge moves down by the bar's height and the list shrinks by as much, so its
            // bottom edge stays put. With `full` at 554 and a bar of 40, the list would run from
            // 40 with height 514, still ending at 554.
            if (auto t = weakTable.lock()) t->setFrame({0, show ? kBarHeight : 0, width, show ? full - kBarHeight : full});
        });
        table->reloadData();
    }
}

void VDownloadViewController::selectAll() {
    auto all = operationButton(0);
    if (!all) return;
    all->setSelected(!all->isSelected());
    const bool selected = all->isSelected();
    // Only the cells on screen are updated by hand. Rows scrolled in later get their mark from
    // `checking` through configCell.
    if (auto table = tableView_.lock()) {
        for (const auto& cell : table->visibleCells()) {
            if (auto row = std::dynamic_pointer_cast<VDownloadCell>(cell)) row->setChecked(selected);
        }
    }
    all->setTitle(selected ? "取消" : "全选", ui::ControlStates::Normal);
    selectedBooks_.clear();
    if (selected) selectedBooks_ = downloadDataArr_;
    for (auto& row : downloadDataArr_) row->checking = selected;
    copyMarks();
}

void VDownloadViewController::pauseDownloads() {
    std::vector<DBookModel> marked;
    // Marks are read from the listed rows and not from `selectedBooks_`, which can still hold a
    // comic that has left the list.
    for (const auto& row : downloadDataArr_) {
        if (row->checking) marked.push_back(*row);
    }
    // With nothing marked the host is not told that the operation ended.
    if (marked.empty()) {
        CLMsgBox::sharedInstance().showHUDTextOnly("请选择需要暂停下载的漫画", 1, view());
        return;
    }
    // Every marked comic in one step, as for one row: a pause that could not be stored (a full disk)
    // leaves every comic downloading.
    std::weak_ptr<VDownloadViewController> weak = self();
    platform::GlobalQueue::async([weak, marked] {
        auto s = weak.lock();
        if (!s) return;
        s->sayWhenNotStored(pauseBooks(marked), true);
    });
    // Called at once, without waiting for the background job; a failure shows up later as a toast.
    if (operationFinishBlock) operationFinishBlock();
}

void VDownloadViewController::startDownloads() {
    std::vector<DBookModel> marked;
    for (const auto& row : downloadDataArr_) {
        if (row->checking) marked.push_back(*row);
    }
    if (marked.empty()) {
        CLMsgBox::sharedInstance().showHUDTextOnly("请选择需要开始下载的漫画", 1, view());
        return;
    }
    std::weak_ptr<VDownloadViewController> weak = self();
    platform::GlobalQueue::async([weak, marked] {
        auto s = weak.lock();
        if (!s) return;
        // The false picks the start message if the change was not stored.
        s->sayWhenNotStored(startBooks(marked), false);
    });
    if (operationFinishBlock) operationFinishBlock();
}

void VDownloadViewController::deleteDownloads() {
    std::vector<std::shared_ptr<DBookModel>> marked;
    for (const auto& row : downloadDataArr_) {
        if (row->checking) marked.push_back(row);
    }
    if (marked.empty()) {
        CLMsgBox::sharedInstance().showHUDTextOnly("请选择需要删除的漫画", 1, view());
        // With no rows left there is nothing to mark, so the bar is hidden and the host is told
        // instead of leaving the user in an empty edit mode.
        if (downloadDataArr_.empty()) {
            if (auto bar = operationBar_.lock()) bar->setHidden(true);
            if (operationFinishBlock) operationFinishBlock();
        }
        reloadItemsAndRefresh();
        return;
    }
    // The marks end here and the host leaves edit mode; the rows leave the list once their
    // removal is stored.
    for (auto& row : downloadDataArr_) row->checking = false;
    selectedBooks_.clear();
    copyMarks();
    if (auto table = tableView_.lock()) table->reloadData();
    if (operationFinishBlock) operationFinishBlock();
    // Passes false because the host was told just above; true would report the end a second time
    // if the list became empty. `marked` holds its own references, so clearing the selection does
    // not affect it.
    removeBooks(marked, false);
}

// --- per comic ---

void VDownloadViewController::removeBooks(const std::vector<std::shared_ptr<DBookModel>>& books, bool finishWhenEmpty) {
    std::vector<DBookModel> copies;
    for (const auto& book : books) copies.push_back(*book);
    // The loading display stays up until deletionFinished hides it, so the removal has to report
    // back on failure as well as on success.
    CLMsgBox::sharedInstance().showHUDLoading(view());
    std::weak_ptr<VDownloadViewController> weak = self();
    platform::GlobalQueue::async([weak, copies, finishWhenEmpty] {
        deleteBooks(copies, [weak, finishWhenEmpty](bool removed) {
            if (auto s = weak.lock()) s->deletionFinished(removed, finishWhenEmpty);
        });
    });
}

bool VDownloadViewController::pauseSingleBook(const DBookModel& book) { return pauseBooks({book}); }

bool VDownloadViewController::startSingleBook(const DBookModel& book) { return startBooks({book}); }

namespace {
// Keeps the order and any duplicates; an empty list gives an empty list.
std::vector<long long> idsOf(const std::vector<DBookModel>& books) {
    std::vector<long long> ids;
    for (const auto& book : books) ids.push_back(book.bookID);
    return ids;
}
}  // namespace

bool VDownloadViewController::pauseBooks(const std::vector<DBookModel>& books) {
    // Every unfinished chapter of each comic stops, whether it waits for its list or its pages, and
    // is stored paused (4) with its comic's state, in one change.
    return DEradazManager::getInstance().pauseBooks(idsOf(books));
}

// The result says whether the change was stored, and callers hand it to sayWhenNotStored.
bool VDownloadViewController::startBooks(const std::vector<DBookModel>& books) {
    return DEradazManager::getInstance().resumeBooks(idsOf(books));
}

void VDownloadViewController::deleteBooks(const std::vector<DBookModel>& books, std::function<void(bool removed)> done) {
    // Every marked comic's rows in one removal, its book row with them (also one without chapter
    // rows), and the files only once they have gone.
    DownloadDataProvider::instance().removeDownloadsOfBooks(idsOf(books), std::move(done));
}

void VDownloadViewController::deletionFinished(bool removed, bool finishWhenEmpty) {
    // Hidden before the failure message is shown, because hiding afterwards on the same view could
    // take that message away too.
    CLMsgBox::sharedInstance().hideHUDInView(view());
    // The list shows what is stored: the comics removed are gone, the others kept as they are.
    if (!removed)
        CLMsgBox::sharedInstance().showHUDTextOnly(DownloadDataProvider::kRemovalFailedMessage,
                                                   DownloadDataProvider::kRemovalFailedSeconds, view());
    // Must run before the emptiness check below, which would otherwise look at the list from
    // before the removal.
    reloadItemsAndRefresh();
    if (!removed || !downloadDataArr_.empty()) return;
    // The list is now empty: its bar goes, and a swipe's removal reports the end to the host (the
    // bar's own deletion reported it at the tap).
    if (auto bar = operationBar_.lock()) bar->setHidden(true);
    if (finishWhenEmpty && operationFinishBlock) operationFinishBlock();
}
