/*
 * Shows a book list as a table and runs the shelf change behind each row's button. Loading the
 * view builds the table, then sends two separate requests, one for the header picture and one for
 * the comics; their answers may come in either order, as each touches its own part of the table. A
 * button press stores its index path, `collectComicBook` turns that into a comic, `collect` finds
 * the book in storage or on the server, and `finish` passes it to the add or the cancel. From
 * `collect` on, the comic's pointer stands for the row, not its position. Request callbacks hold
 * the page weakly and do nothing once it is gone.
 */
#include "discovery/specials/BookListDetailVC.h"

#include "catalogue/ComicDetailManager.h"
#include "catalogue/ComicDetailNetworkHelper.h"
#include "catalogue/PushHelper.h"
#include "core/net/NetHTTPServer.h"
#include "core/store/DBOperator_bigbook_info.h"
#include "core/util/CLMsgBox.h"
#include "core/util/UIControlBlock.h"
#include "core/util/ValuePath.h"
#include "core/util/ViewUtils.h"
#include "discovery/specials/BookListDetailCell.h"
#include "discovery/specials/SpecialRequests.h"
#include "platform/device/Screen.h"
#include "platform/net/ImageViewWebCache.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

namespace ui = platform::ui;
using platform::Value;

// A table still held elsewhere must not ask a destroyed page for rows, so both links are cut
// first. `table_` is null if the view never loaded.
BookListDetailVC::~BookListDetailVC() {
    if (table_) {
        table_->setDataSource({});
        table_->setDelegate({});
    }
}

void BookListDetailVC::viewDidLoad() {
    BaseVC::viewDidLoad();
    setNavigationMarqueeLabel(bookListModel ? bookListModel->name : std::string());
    // `getComicsList` appends to `items`, so comics left from an earlier load of the view would
    // appear twice.
    items.clear();

    const auto box = view()->bounds();
    // The table starts 64 points down and is shortened by the same amount, so its bottom edge
    // meets the view's: a view 667 high gets a table 603 high.
    table_ = ui::make<ui::TableView>(ui::Rect{0, 64, box.size.width, box.size.height - 64});
    table_->setBackgroundColor(platform::Color::rgb(247, 245, 248));
    table_->setRowHeight(kRowHeight);
    table_->setSectionHeaderHeight(kSectionHeaderHeight);
    table_->setSectionFooterHeight(0);
    BookListDetailCell::registerNib();
    table_->registerNib(BookListDetailCell::kNibName, kCellId);
    auto self = std::dynamic_pointer_cast<BookListDetailVC>(shared_from_this());
    table_->setDataSource(self);
    table_->setDelegate(self);
    // An empty footer: no separators below the last comic.
    auto footer = ui::make<ui::View>(ui::Rect{0, 0, box.size.width, 0});
    footer->setBackgroundColor(platform::Color::rgb(247, 245, 248));
    table_->setTableFooterView(footer);
    view()->addSubview(table_);
    // `table_` owns the table; `tableView` is a weak handle on the same object.
    tableView = table_;

    getSpecialdesc();
    getComicsList();
}

void BookListDetailVC::viewWillAppear(bool animated) {
    BaseVC::viewWillAppear(animated);
    // The row tapped last stays selected: a shelf change made on the comic's page shows in its button.
    if (!table_) return;
    // The section number is the index into `items`, hence the check against its size. With three
    // comics, a selection in section 2 reloads and one in section 3 is left alone.
    if (auto selected = table_->indexPathForSelectedRow();
        selected && selected->section < static_cast<int>(items.size()))
        table_->reloadRowsAtIndexPaths({*selected}, ui::TableView::RowAnimation::Right);
}

void BookListDetailVC::showNetworkError() { CLMsgBox::sharedInstance().showHUDTextOnly(kNetworkError, 1.2, view()); }

void BookListDetailVC::hideLoading() { CLMsgBox::sharedInstance().hideHUDInView(view()); }

// Takes only the first element of the reply: its picture becomes the table's header. An empty
// reply leaves the table without one.
void BookListDetailVC::getSpecialdesc() {
    if (!hasSpecialId()) return;
    std::weak_ptr<BookListDetailVC> weak = std::dynamic_pointer_cast<BookListDetailVC>(shared_from_this());
    specials::getSpecialdesc(bookListModel->specialid, [weak](const Value& list, const std::optional<std::string>& error) {
        auto self = weak.lock();
        if (!self) return;
        if (error) {
            self->showNetworkError();
            return;
        }
        if (list.empty() || !self->table_) return;
        self->headerViewModel = SpecialContentModel::initWithJsonExcludeKeyWord(list.front());
        const double width = platform::Screen::bounds().width;
        // The height follows the width at 720 : 380, so a screen 360 wide gets a header 190 high.
        // `width` is a double, which keeps the division from being cut to a whole number.
        auto header = ui::make<ui::ImageView>(ui::Rect{0, 0, width, width * 380 / 720});
        header->setContentMode(ui::ContentMode::ScaleAspectFit);
        platform::net::setImageWithURL(header, self->headerViewModel->coverurl, platform::Image::named("place_hold_img_v"));
        self->table_->setTableHeaderView(header);
    });
}

void BookListDetailVC::getComicsList() {
    if (!hasSpecialId()) return;
    std::weak_ptr<BookListDetailVC> weak = std::dynamic_pointer_cast<BookListDetailVC>(shared_from_this());
    specials::getComicsList(bookListModel->specialid, [weak](const Value& list, const std::optional<std::string>& error) {
        auto self = weak.lock();
        if (!self) return;
        if (error) {
            self->showNetworkError();
            return;
        }
        if (list.empty()) return;
        // The new comics go after those already in `items`, and the table reloads once, when all
        // of them are in, so its section count and the list agree.
        for (const auto& element : list) self->items.push_back(SpecialComicModel::initWithJson(element));
        if (self->table_) self->table_->reloadData();
    });
}

std::shared_ptr<ui::TableViewCell> BookListDetailVC::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                   ui::IndexPath path) {
    auto cell = table.dequeueReusableCellWithIdentifier(kCellId, path);
    auto row = std::dynamic_pointer_cast<BookListDetailCell>(cell);
    // Each section has one row, so the section alone picks the comic. A path outside `items` gets
    // the cell back unfilled instead of reading past the end.
    if (!row || path.section < 0 || path.section >= static_cast<int>(items.size())) return cell;
    row->refreshBookListDetailCellWithModel(*items[path.section], path);
    std::weak_ptr<BookListDetailVC> weak = std::dynamic_pointer_cast<BookListDetailVC>(shared_from_this());
    // The page owns the table and so, through its cells, this handler; a strong pointer to the
    // page here would close a circle and keep them all alive. `path` is copied, so a press refers
    // to the row the cell was filled for.
    handleControlEvent(*row->collectButton, ui::ControlEvent::TouchUpInside, [weak, path](ui::Control& button) {
        auto self = weak.lock();
        if (!self) return;
        // The spinner goes up before the change starts, so each way the change can end while the
        // page lives has to call `hideLoading`, early returns included.
        CLMsgBox::sharedInstance().showHUDLoading(self->view());
        self->indexPathOfCollecting = path;
        // The button's selected state is the current one, and its opposite is what the press asks
        // for: a selected button sends false and takes the comic off the shelf.
        self->collectComicBook(!button.isSelected());
    });
    return cell;
}

void BookListDetailVC::tableViewDidSelectRowAtIndexPath(ui::TableView&, ui::IndexPath path) {
    if (path.section < 0 || path.section >= static_cast<int>(items.size())) return;
    // Only a decimal id reaches the detail page; a row naming no comic opens nothing.
    if (auto id = items[path.section]->bigbookIdText()) PushHelper::push2DetailVCWithNav(navigationController(), Value(*id));
}

// Needs `indexPathOfCollecting` to be set first, as the press handler does. With no path, or one
// outside `items`, it only removes the spinner.
void BookListDetailVC::collectComicBook(bool collectIt) {
    if (!indexPathOfCollecting || indexPathOfCollecting->section < 0 ||
        indexPathOfCollecting->section >= static_cast<int>(items.size())) {
        hideLoading();
        return;
    }
    // The comic is taken now: the change and its row reload follow this comic whatever is pressed
    // before the change ends.
    collect(items[indexPathOfCollecting->section], collectIt);
}

// Looks for the book in storage first and asks the server only when there is no stored row or the
// row can't be made into a `BigBook`. The stored case finishes within this call, the other one
// later in the callback.
void BookListDetailVC::collect(const std::shared_ptr<SpecialComicModel>& comic, bool collectIt) {
    const auto id = comic->bigbookIdValue();
    if (!id) {
        // A row that names no comic can't go on the shelf.
        hideLoading();
        ViewUtils::showToast(collectIt ? kCollectFailed : kUncollectFailed);
        return;
    }
    if (auto row = DBOperator_bigbook_info::queryBigbookInfoWithId(*id)) {
        if (auto book = BigBook::bookWithDictionary(*row)) {
            finish(*book, comic, collectIt);
            return;
        }
    }
    std::weak_ptr<BookListDetailVC> weak = std::dynamic_pointer_cast<BookListDetailVC>(shared_from_this());
    // `comic` is captured as a shared pointer, so it stays valid even if `items` changes during
    // the request. The id is captured as a plain number because the optional it comes from ends
    // with this call.
    NetHTTPServer::requestWithURLString(
        "comicsdetail_v2", Value{{"bigbookid", std::to_string(*id)}}, "POST", NetHTTPServer::kEncryptOptionSealed,
        [weak, comic, collectIt, id = *id](const Value& info, const std::optional<std::string>& error) {
            auto self = weak.lock();
            if (!self) return;
            // An error with an empty text doesn't count as a failure here; the reply itself then
            // decides.
            if (error && !error->empty()) {
                self->hideLoading();
                ViewUtils::showToast(kNetworkError);
                return;
            }
            std::shared_ptr<BigBook> fromServer;
            if (info.is_object() && !info.empty()) {
                if (auto list = arrayValue(info, "comicsdetail"); list && !list->empty())
                    fromServer = BigBook::bookWithDictionary(list->front());
            }
            // An empty reply, a missing or empty "comicsdetail" list and an element that makes no
            // book all end here, with the spinner removed and no toast.
            if (!fromServer) {
                self->hideLoading();
                return;
            }
            // Stored under the id asked for, with the fields this device owns taken from a row that
            // may have been stored while the request was out.
            fromServer->bigbook_id = id;
            BigBook merged = ComicDetailNetworkHelper::mergedWithStoredRow(*fromServer, id);
            // A row not kept makes the collect or cancel below answer false or act on the row
            // stored; its message says which.
            (void)DBOperator_bigbook_info::tryUpdateBigBookInfo(merged);
            self->finish(merged, comic, collectIt);
        });
}

// Stored and fetched books both pass through here, so the reload and the toast don't depend on
// where the book came from.
void BookListDetailVC::finish(const BigBook& bigBook, const std::shared_ptr<SpecialComicModel>& comic, bool collectIt) {
    if (collectIt) addComicBookCollection(bigBook, comic);
    else cancelComiBookCollection(bigBook, comic);
}

void BookListDetailVC::addComicBookCollection(const BigBook& bigBook, const std::shared_ptr<SpecialComicModel>& comic) {
    hideLoading();
    const bool ok = ComicDetailManager::addComicBookCollectionWithBigBookInfo(bigBook);
    // A failed change leaves the row as it is, and the toast alone tells of it.
    if (ok) reloadRowOf(comic);
    ViewUtils::showToast(ok ? kCollected : kCollectFailed);
}

void BookListDetailVC::cancelComiBookCollection(const BigBook& bigBook, const std::shared_ptr<SpecialComicModel>& comic) {
    hideLoading();
    const bool ok = ComicDetailManager::cancelComicBookCollectionWithBigBookId(bigBook);
    if (ok) reloadRowOf(comic);
    ViewUtils::showToast(ok ? kUncollected : kUncollectFailed);
}

// Compares pointers, not ids, so if a list names the same comic twice, the entry that was pressed
// is the one reloaded. The position is looked up anew: the third comic gives section 2, row 0. A
// comic no longer in `items` reloads nothing.
void BookListDetailVC::reloadRowOf(const std::shared_ptr<SpecialComicModel>& comic) {
    if (!table_) return;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i] == comic) {
            table_->reloadRowsAtIndexPaths({ui::IndexPath::forRow(0, static_cast<int>(i))}, ui::TableView::RowAnimation::Right);
            return;
        }
    }
}
