/*
 * Shows the shelf's comics in one table, as a cover grid or a list, and falls back to recommended
 * comics when there are none. Rows read from the local store are kept raw in two arrays;
 * refreshDataInfoWithCurrentSelectedStatus turns the one the host has selected into dataInfoArray,
 * has advertisements added for the collection, informs the host and reloads. The table callbacks
 * then read dataInfoArray, or recommendArr when it is empty. Status and edit mode belong to the
 * host and are asked for through the weak delegate each time, and taps go back the same way.
 */
#include "library/shelf/CollectionAndHistoryVC.h"

#include <algorithm>

#include "core/store/DBOperator_bigbook_info.h"
#include "core/util/CLMsgBox.h"
#include "core/util/M2DeviceHelper.h"
#include "core/util/Tool.h"
#include "core/util/ValuePath.h"
#include "frame/GDTAdManager.h"
#include "library/shelf/BookShelfStyleCell.h"
#include "library/shelf/HistoryCell.h"
#include "library/shelf/SpecialDetailCell.h"
#include "platform/device/Screen.h"
#include "platform/net/HttpTask.h"
#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/TableView.h"

namespace ui = platform::ui;
using platform::Value;

namespace {

// Screens 480 or 568 points high get the shorter rows.
bool shortScreen() { return M2DeviceHelper::isIphone4Screen() || M2DeviceHelper::isIphone5Screen(); }

// Marks a list cell that already has its long press, since cells are reused and would collect one
// more at each fill.
const char* const kRowLongPressKey = "CollectionAndHistoryVC.rowLongPress";

}  // namespace

CollectionAndHistoryVC::~CollectionAndHistoryVC() {
    // An answer to the advertisement request is of no use once the screen is gone.
    if (ADRequest) ADRequest->cancel();
    // The table may be held elsewhere a little longer, so it is cut off from this object first. It
    // is null when the view was never loaded.
    if (myTableView) {
        myTableView->setDataSource({});
        myTableView->setDelegate({});
    }
}

// Needs the controller to be owned by a shared_ptr; it cannot be used in the constructor or the
// destructor.
std::shared_ptr<CollectionAndHistoryVC> CollectionAndHistoryVC::self() {
    return std::static_pointer_cast<CollectionAndHistoryVC>(shared_from_this());
}

// Row counts and slices are cut by this number, so it must stay equal to
// BookShelfStyleCell::itemsPerRow.
int CollectionAndHistoryVC::itemsPerRow() { return M2DeviceHelper::isIpadSeries() ? 4 : 3; }

void CollectionAndHistoryVC::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    const auto screen = platform::Screen::bounds();
    view()->setBackgroundColor(platform::Color::rgb(247, 245, 248));

    // Leaves 64 points free above and 49 below: a screen 568 high gives a table 455 high.
    myTableView = ui::make<ui::TableView>(ui::Rect{0, 64, screen.width, screen.height - 64 - 49}, ui::TableView::Style::Plain);
    myTableView->setBackgroundColor(platform::Color::clear());
    // A footer without height is the usual way to keep a plain table from drawing separator lines
    // below its last row.
    myTableView->setTableFooterView(ui::make<ui::View>(ui::Rect{0, 0, screen.width, 0}));
    myTableView->setClipsToBounds(false);
    myTableView->registerMaker(kGridCellIdentifier, [] {
        return std::static_pointer_cast<ui::TableViewCell>(BookShelfStyleCell::initWithStyle(ui::TableViewCell::Style::Default,
                                                                                             kGridCellIdentifier));
    });
    HistoryCell::registerNib();
    myTableView->registerNib(HistoryCell::kNibName, kListCellIdentifier);
    myTableView->registerMaker(kRecommendCellIdentifier, [] {
        return std::static_pointer_cast<ui::TableViewCell>(SpecialDetailCell::initWithStyle(ui::TableViewCell::Style::Default,
                                                                                            kRecommendCellIdentifier));
    });
    // Set here rather than in the constructor, because self() works only once a shared_ptr owns
    // the controller.
    myTableView->setDataSource(self());
    myTableView->setDelegate(self());
    view()->addSubview(myTableView);

    // The empty shelf's header: what is missing, and where to find comics.
    headerView = ui::make<ui::View>(ui::Rect{0, 0, screen.width, 90});
    headerView->setBackgroundColor(platform::Color::clear());
    titleLabel = ui::make<ui::Label>(ui::Rect{0, 22, screen.width, 22});
    titleLabel->setTextAlignment(ui::TextAlignment::Center);
    titleLabel->setFont(platform::Font::systemFontOfSize(16));
    titleLabel->setTextColor(platform::Color::rgb(110, 110, 110));
    titleLabel->setText("书架空空如也");
    headerView->addSubview(titleLabel);
    allReadLable = ui::make<ui::Label>(ui::Rect{0, 54, screen.width, 20});
    allReadLable->setTextAlignment(ui::TextAlignment::Center);
    allReadLable->setFont(platform::Font::systemFontOfSize(14));
    allReadLable->setTextColor(platform::Color::rgb(150, 150, 150));
    allReadLable->setText("大家都在看");
    headerView->addSubview(allReadLable);
}

// Without a host the screen behaves as the history list, and isEditingMode answers false.
int CollectionAndHistoryVC::bookShelfSelectedStatus() {
    auto host = delegate.lock();
    return host ? host->bookShelfStatusForCollectionAndHistoryVC(*this) : kStatusHistory;
}

bool CollectionAndHistoryVC::isEditingMode() {
    auto host = delegate.lock();
    return host && host->bookShelfIsEditModeForCollectionAndHistoryVC(*this);
}

// The cover setting counts for the history and collection lists only; under another status this is
// false even when covers are chosen.
bool CollectionAndHistoryVC::showsCoverGrid() {
    const int status = bookShelfSelectedStatus();
    return Tool::isBookShelfModeCover() && (status == kStatusHistory || status == kStatusCollection);
}

// Reads both lists at once, so a later change of status needs only the refresh and not the store.
void CollectionAndHistoryVC::loadLocalHistoryAndCollectData() {
    historyArray = DBOperator_bigbook_info::getCollectedBigBooks(true);
    collectArray = DBOperator_bigbook_info::getCollectedBigBooks(false);
    refreshDataInfoWithCurrentSelectedStatus();
}

// Rows that name no comic are dropped, so the result can be shorter than the input. The items are
// new objects on each call, with their marks cleared.
CollectionAndHistoryVC::Items CollectionAndHistoryVC::updateTableViewDataWithArray(const std::vector<Value>& rows) {
    Items items;
    for (const auto& row : rows)
        if (auto item = BookShelfBookItem::comicItemWithRow(row)) items.push_back(std::move(item));
    return items;
}

// Rebuilds the shown list from the raw arrays. It asks for the view first, which loads it if
// needed, because the table used below is created in viewDidLoad. A running advertisement request
// is cancelled before the list is cleared, so that it does not deliver into a list it was not made
// for.
void CollectionAndHistoryVC::refreshDataInfoWithCurrentSelectedStatus() {
    (void)view();
    if (ADRequest) {
        ADRequest->cancel();
        ADRequest.reset();
    }
    dataInfoArray.clear();
    const int status = bookShelfSelectedStatus();
    // A status that is neither collection nor history reads this empty list and so takes the
    // empty-shelf branch.
    static const std::vector<Value> none;
    const auto& source = status == kStatusCollection ? collectArray : status == kStatusHistory ? historyArray : none;
    if (!source.empty()) {
        myTableView->setTableHeaderView(nullptr);
        dataInfoArray = updateTableViewDataWithArray(source);
        // Advertisements go into a collection that has comics, never into the history. A list kept
        // in originAdDataArray is used again, and a request is made only when there is none.
        if (status == kStatusCollection && !dataInfoArray.empty()) {
            if (!originAdDataArray.empty()) loadAdDataWithArray(originAdDataArray);
            else doGetADInfo();
        }
    } else {
        showEmptyHeader();
        if (recommendArr.empty()) doGetAllReadDataInfo();
        // With no comics left there is nothing to mark, so the marked items are let go and the
        // host is asked to leave edit mode.
        selectDeleteArray.clear();
        if (auto host = delegate.lock()) host->bookShelfNeedExitEditModeForCollectionAndHistoryVC(*this);
    }
    // The host learns of the new list before the rows are drawn. The reload comes last because the
    // cells ask the host for edit mode, which the empty branch may just have ended.
    refreshBookShelfBtnState();
    myTableView->reloadData();
}

// The header is created in viewDidLoad and held by the controller, so it can be taken off the
// table and put back later.
void CollectionAndHistoryVC::showEmptyHeader() { myTableView->setTableHeaderView(headerView); }

void CollectionAndHistoryVC::refreshBookShelfBtnState() {
    if (auto host = delegate.lock()) host->collectionAndHistoryVC(*this, dataInfoArray);
}

// Redraws the list as it stands, without rebuilding it from the raw arrays, so the items keep
// their marks.
void CollectionAndHistoryVC::tableViewReload() {
    refreshBookShelfBtnState();
    if (myTableView) myTableView->reloadData();
}

// Writes the mark into the items and not into the cells, so rows that are off screen show it too
// when they are filled later.
void CollectionAndHistoryVC::refreshAllItemState(bool selected) {
    isAllSelected = selected;
    for (const auto& item : dataInfoArray)
        if (item) item->checked = selected;
    if (myTableView) myTableView->reloadData();
}

void CollectionAndHistoryVC::doGetAllReadDataInfo() {
    // The recommendations are fetched until a list arrives and are then kept for the life of the
    // screen.
    if (!recommendArr.empty()) return;
    std::weak_ptr<CollectionAndHistoryVC> weak = self();
    NetHTTPServer::requestWithURLString(
        "gltj_v2", Value::object(), "POST", NetHTTPServer::kEncryptOptionPlain,
        [weak](const Value& info, const std::optional<std::string>& error) {
            auto me = weak.lock();
            if (!me) return;
            // After an error, or an answer that is empty or not an object, recommendArr stays as
            // it was; if it is still empty, the next refresh of an empty shelf asks again.
            if (error) {
                CLMsgBox::sharedInstance().showHUDTextOnly(kNetworkError, kNetworkErrorSeconds, me->view());
                return;
            }
            if (!info.is_object() || info.empty()) return;
            // Two refreshes before the first answer send two requests, since the guard above sees
            // only a list that has arrived. Clearing makes the second answer replace the first
            // instead of doubling it.
            me->recommendArr.clear();
            if (auto list = arrayValue(info, "topBigBooks"))
                for (const auto& comic : *list)
                    if (comic.is_object()) me->recommendArr.push_back(comic);
            me->myTableView->setSeparatorStyle(ui::TableView::SeparatorStyle::None);
            me->myTableView->reloadData();
        });
}

// ---- table ----

int CollectionAndHistoryVC::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    // (n - 1) / k + 1 rounds up: 7 items at 3 per row give 6 / 3 + 1 = 3 rows. For recommendations
    // n may be 0; -1 / 3 truncates to 0, so one row is reported and its slice is empty.
    const int k = itemsPerRow();
    if (!dataInfoArray.empty()) {
        if (showsCoverGrid()) return (static_cast<int>(dataInfoArray.size()) - 1) / k + 1;
        return static_cast<int>(dataInfoArray.size());
    }
    return (static_cast<int>(recommendArr.size()) - 1) / k + 1;
}

// Takes the same branches as the row count and the cell method; the three must change together. On
// a screen 375 wide with 3 covers, a cover is 325 / 3 = 108.3 wide, which gives about 165.8 for a
// grid row and 155.8 for a recommendation row.
double CollectionAndHistoryVC::tableViewHeightForRowAtIndexPath(ui::TableView&, ui::IndexPath) {
    const double width = platform::Screen::bounds().width;
    const double k = itemsPerRow();
    if (!dataInfoArray.empty()) {
        if (showsCoverGrid()) return shortScreen() ? 140 : (width - 50) / k * 1.3 + 25;
        return shortScreen() ? 115 : 125;
    }
    return (width - 50) / k * 1.3 + 15;
}

// Serves one of three cell kinds: grid row, list row or recommendation row. The action blocks are
// set again at each fill and hold the controller weakly, because the controller owns the table and
// the table its cells, so a strong capture would close a cycle.
std::shared_ptr<ui::TableViewCell> CollectionAndHistoryVC::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                         ui::IndexPath indexPath) {
    const long row = indexPath.row;
    const int k = itemsPerRow();
    std::weak_ptr<CollectionAndHistoryVC> weak = self();
    if (!dataInfoArray.empty() && showsCoverGrid()) {
        table.setSeparatorStyle(ui::TableView::SeparatorStyle::None);
        auto cell = std::dynamic_pointer_cast<BookShelfStyleCell>(table.dequeueReusableCellWithIdentifier(kGridCellIdentifier, indexPath));
        // A cell of an unexpected kind gives a null cast; the table then gets a blank cell instead
        // of a null one.
        if (!cell) return std::make_shared<ui::TableViewCell>();
        cell->setBackgroundColor(platform::Color::clear());
        // Must come before setCell, which decides from this flag whether the covers show their
        // overlay and marks.
        cell->setIsSelectDelete(isEditingMode());
        cell->isAllSelected = isAllSelected;
        // Row 2 at 3 per row starts at item 6. With 8 items the slice holds items 6 and 7, and the
        // row hides its third cover.
        const std::size_t first = static_cast<std::size_t>(row) * static_cast<std::size_t>(k);
        Items slice;
        for (std::size_t i = first; i < dataInfoArray.size() && slice.size() < static_cast<std::size_t>(k); ++i)
            slice.push_back(dataInfoArray[i]);
        cell->itemTapBlock = [weak](const std::string& id) {
            auto me = weak.lock();
            if (!me) return;
            if (auto host = me->delegate.lock()) host->collectionAndHistoryVC(*me, id);
        };
        cell->ADBlock = [weak](const std::shared_ptr<AdvertiseItem>& item) {
            if (auto me = weak.lock()) me->gridAdTapped(item);
        };
        cell->gdtAdBlock = [weak](const std::shared_ptr<platform::NativeAdLoader>& loader,
                                  const std::shared_ptr<platform::NativeAdRecord>& adData) {
            if (auto me = weak.lock()) me->gridNativeAdTapped(loader, adData);
        };
        cell->deleteBlock = [weak](const std::shared_ptr<BookShelfBookItem>& item, long) {
            auto me = weak.lock();
            if (!me) return;
            // The cover's own item, wherever it stands in the list now.
            const auto found = std::find(me->dataInfoArray.begin(), me->dataInfoArray.end(), item);
            if (found == me->dataInfoArray.end()) return;
            me->deleteBookWithItem(item, found - me->dataInfoArray.begin());
        };
        cell->editModeSelectBlock = [weak](const std::shared_ptr<BookShelfBookItem>& item) {
            if (auto me = weak.lock()) me->toggleSelection(item);
        };
        cell->setCell(static_cast<long>(first), slice, bookShelfSelectedStatus());
        return cell;
    }
    if (!dataInfoArray.empty()) {
        table.setSeparatorStyle(ui::TableView::SeparatorStyle::SingleLine);
        auto cell = std::dynamic_pointer_cast<HistoryCell>(table.dequeueReusableCellWithIdentifier(kListCellIdentifier, indexPath));
        if (!cell) return std::make_shared<ui::TableViewCell>();
        cell->contentView()->setBackgroundColor(platform::Color::white());
        auto selectedBackground = ui::make<ui::View>();
        selectedBackground->setBackgroundColor(platform::Color::rgb(237, 237, 237));
        cell->setSelectedBackgroundView(selectedBackground);
        cell->setIsEditMode(isEditingMode());
        if (row >= 0 && row < static_cast<long>(dataInfoArray.size()))
            cell->contentItem(dataInfoArray[static_cast<std::size_t>(row)], indexPath, bookShelfSelectedStatus());
        // The long press and the button read the row from this tag when they fire, so it has to be
        // renewed at each fill or a reused cell would act on the row it showed before.
        cell->setTag(row);
        // The long press is added once per cell and removes the row the cell shows then.
        if (!cell->hasAssociated(kRowLongPressKey)) {
            cell->associated(kRowLongPressKey) = true;
            std::weak_ptr<HistoryCell> weakCell = cell;
            auto press = std::make_shared<ui::LongPressGestureRecognizer>([weak, weakCell](ui::GestureRecognizer& g) {
                if (g.state() != ui::GestureRecognizer::State::Began) return;
                auto me = weak.lock();
                auto shown = weakCell.lock();
                if (me && shown) me->listRowLongPressed(shown->tag());
            });
            press->setMinimumPressDuration(kRowLongPressSeconds);
            cell->addGestureRecognizer(press);
        }
        std::weak_ptr<HistoryCell> weakCell = cell;
        // The text the cell passes is ignored; the row number in the tag decides which item is
        // meant.
        cell->buttonClickBlock = [weak, weakCell](const std::string&, bool editMode) {
            auto me = weak.lock();
            auto shown = weakCell.lock();
            if (me && shown) me->listRowButton(shown->tag(), editMode);
        };
        return cell;
    }
    table.setSeparatorStyle(ui::TableView::SeparatorStyle::None);
    auto cell = std::dynamic_pointer_cast<SpecialDetailCell>(table.dequeueReusableCellWithIdentifier(kRecommendCellIdentifier, indexPath));
    if (!cell) return std::make_shared<ui::TableViewCell>();
    cell->setBackgroundColor(platform::Color::clear());
    // A negative row is raised to 0 before the cast, which would otherwise turn it into a huge
    // unsigned index.
    const std::size_t first = static_cast<std::size_t>(std::max(0L, row)) * static_cast<std::size_t>(k);
    std::vector<Value> slice;
    for (std::size_t i = first; i < recommendArr.size() && slice.size() < static_cast<std::size_t>(k); ++i)
        slice.push_back(recommendArr[i]);
    cell->skipBlock = [weak](const std::string& id) {
        auto me = weak.lock();
        if (!me) return;
        if (auto host = me->delegate.lock()) host->collectionAndHistoryVC(*me, id);
    };
    cell->setCell(static_cast<long>(first), slice);
    return cell;
}

void CollectionAndHistoryVC::tableViewDidSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) {
    // Done before the tests, so the highlight goes away even when the tap is then ignored.
    table.deselectRowAtIndexPath(indexPath, true);
    // Covers in the grid and in the recommendation rows report their own taps through the cells'
    // blocks, so a tap on the row itself counts only in the list outside edit mode.
    if (isEditingMode() || showsCoverGrid() || dataInfoArray.empty()) return;
    const long row = indexPath.row;
    if (row < 0 || row >= static_cast<long>(dataInfoArray.size())) return;
    const auto& item = dataInfoArray[static_cast<std::size_t>(row)];
    if (item->itemType == BookShelfBookItem::kTypeComic) chooseComic(item);
    else didTapAdRow(item);
}

void CollectionAndHistoryVC::chooseComic(const std::shared_ptr<BookShelfBookItem>& item) {
    if (auto host = delegate.lock()) host->collectionAndHistoryVC(*this, std::to_string(item->bigBookId));
}

// Swipe to delete is offered in the list layout only, and neither in edit mode nor on
// recommendation rows, which are not entries of the shelf.
bool CollectionAndHistoryVC::tableViewCanEditRowAtIndexPath(ui::TableView&, ui::IndexPath) {
    return !Tool::isBookShelfModeCover() && !isEditingMode() && !dataInfoArray.empty();
}

std::string CollectionAndHistoryVC::tableViewTitleForDeleteConfirmationButton(ui::TableView&, ui::IndexPath) { return "删除"; }

void CollectionAndHistoryVC::tableViewCommitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle style, ui::IndexPath indexPath) {
    if (style != ui::TableViewCellEditingStyle::Delete) return;
    const long row = indexPath.row;
    // The row number comes from the table, so it is checked against the list as it is now before
    // it is used as an index.
    if (row < 0 || row >= static_cast<long>(dataInfoArray.size())) return;
    deleteIndex = row;
    deleteBookItem(dataInfoArray[static_cast<std::size_t>(row)]);
}

// Takes the same path as the swipe, with the row read from the cell's tag when the press begins.
void CollectionAndHistoryVC::listRowLongPressed(long row) {
    if (row < 0 || row >= static_cast<long>(dataInfoArray.size())) return;
    deleteIndex = row;
    deleteBookItem(dataInfoArray[static_cast<std::size_t>(row)]);
}

void CollectionAndHistoryVC::listRowButton(long row, bool editMode) {
    if (row < 0 || row >= static_cast<long>(dataInfoArray.size())) return;
    // Held by value, not by reference, so the item outlives a change to dataInfoArray made during
    // the calls below.
    const auto item = dataInfoArray[static_cast<std::size_t>(row)];
    // The same button has two jobs: in edit mode it leads to the deletion of this row's item,
    // otherwise it hands the comic's id, name and updated part to the host.
    if (editMode) {
        deleteBookWithItem(item, row);
        return;
    }
    if (auto host = delegate.lock())
        host->collectionAndHistoryVC(*this, std::to_string(item->bigBookId), item->bigbookName, item->updatePartName);
}

// Compares pointers, not comic ids, so the caller must pass the object that stands in the list; a
// second call with the same item undoes the first.
void CollectionAndHistoryVC::toggleSelection(const std::shared_ptr<BookShelfBookItem>& item) {
    const auto found = std::find(selectDeleteArray.begin(), selectDeleteArray.end(), item);
    if (found != selectDeleteArray.end()) selectDeleteArray.erase(found);
    else selectDeleteArray.push_back(item);
}
