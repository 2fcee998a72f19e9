/*
 * Runs the chapter grid of a comic's detail page, with its sort and station buttons and the ways
 * from there into the reader and the download chooser. Three inputs arrive in no fixed order: the
 * stations, the comic's record and the word that the page has appeared. Each arrival tries
 * loadChaptersIfReady, which asks for chapters once all are there and the list is still empty. The
 * station index, the chapter list and the read position are shared by the grid, the buttons and
 * the reader calls, so a station change has to renew them together.
 */
#include "catalogue/ComicPartsView.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "catalogue/BookDetailSubviewScrollDelegate.h"
#include "catalogue/CatalogueIds.h"
#include "catalogue/ComicDetailNetworkHelper.h"
#include "catalogue/PushHelper.h"
#include "catalogue/VDetailSourcesCell.h"
#include "core/net/NetHTTPServer.h"
#include "core/store/ChapterPages.h"
#include "core/store/ComicCacheManager.h"
#include "core/store/DBOperator_bigbook_info.h"
#include "core/store/DBOperator_bigbook_readpart.h"
#include "core/store/DBOperator_book_info.h"
#include "core/store/DBOperator_part_download_table.h"
#include "core/store/DBOperator_read_history.h"
#include "core/util/M2DeviceHelper.h"
#include "core/util/Tool.h"
#include "core/util/UIControlBlock.h"
#include "core/util/ValuePath.h"
#include "frame/ComicSpotlightHelper.h"
#include "frame/ScreenRegistry.h"
#include "platform/device/Screen.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/sdk/PushSDK.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui = platform::ui;
using platform::Value;

namespace {

// The strip above the grid holding the sort and station buttons. It rides on the grid's content:
// its top is where the grid's content begins (the top inset, 9 points below the detail page's
// header), and the grid itself starts one strip lower, so its first row of tiles sits right under
// the strip and nothing of the strip lies under the header.
constexpr double kSortStripHeight = 30;
constexpr double kStripButtonWidth = 64;
constexpr double kStripButtonGap = 8;
const platform::Color kStripButtonTint = platform::Color::rgb(161, 199, 24);
const platform::Color kStripButtonPressedTint = platform::Color::rgb(120, 150, 18);

// Both buttons fill the strip's height and differ only in x and title; pictures are set later, in
// build and setSeriationOrder.
std::shared_ptr<ui::Button> stripButton(double x, const std::string& title) {
    auto button = ui::make<ui::Button>(ui::Rect{x, 0, kStripButtonWidth, kSortStripHeight});
    button->setTitle(title, ui::ControlStates::Normal);
    button->setTitleColor(kStripButtonTint, ui::ControlStates::Normal);
    button->setTitleColor(kStripButtonPressedTint, ui::ControlStates::Highlighted);
    button->titleLabel()->setFont(platform::Font::systemFontOfSize(13));
    button->imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
    // A little room between the picture and the title.
    button->setTitleEdgeInsets({0, 4, 0, 0});
    return button;
}

platform::Image templateImage(const std::string& name) {
    return platform::Image::named(name).withRenderingMode(platform::Image::RenderingMode::AlwaysTemplate);
}

// Station book ids are 64-bit: read whole, never through a 32-bit reading.
long long bookIdOf(const Value& station) { return longValue(station, "book_id"); }

}  // namespace

// Two steps are needed because build hands the panel to the grid through shared_from_this, which
// doesn't work inside a constructor. A panel made without build has no data source, delegate or
// button handlers.
std::shared_ptr<ComicPartsView> ComicPartsView::createWithXib() {
    auto view = ui::make<ComicPartsView>();
    view->build();
    return view;
}

ComicPartsView::ComicPartsView() {
    const auto screen = platform::Screen::bounds();
    setFrame({0, 0, screen.width, screen.height});
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    collectionView_ = ui::make<ui::CollectionView>(
        ui::Rect{0, kSortStripHeight, screen.width, screen.height - kSortStripHeight}, layout);
    addSubview(collectionView_);
    // The strip is added after the grid so that it lies above it. The buttons are placed from the
    // right edge: on a width of 375 the station button starts at 375 - 12 - 64 = 299 and the sort
    // button at 299 - 8 - 64 = 227. layoutSubviews repeats this sum, so the two must change
    // together.
    strip_ = ui::make<ui::View>(ui::Rect{0, 0, screen.width, kSortStripHeight});
    const double stationX = screen.width - 12 - kStripButtonWidth;
    sortButton_ = stripButton(stationX - kStripButtonGap - kStripButtonWidth, "逆序");
    sourceStationButton_ = stripButton(stationX, "换源");
    strip_->addSubview(sortButton_);
    strip_->addSubview(sourceStationButton_);
    addSubview(strip_);
}

// The grid must not call back into a panel that is going away, even if something else still holds
// the grid.
ComicPartsView::~ComicPartsView() {
    collectionView_->setDataSource({});
    collectionView_->setDelegate({});
}

void ComicPartsView::build() {
    lastSourceStationIndex_ = -1;
    setBackgroundColor(platform::Color::rgb(247, 245, 248));
    // Both buttons stay hidden until they have something to act on: the sort button until a
    // chapter list arrives, the station button until there is more than one station.
    sortButton_->setHidden(true);
    sourceStationButton_->setHidden(true);

    collectionView_->registerClassForCell<VDetailSourcesCell>(VDetailSourcesCell::kReuseIdentifier);
    collectionView_->setAlwaysBounceVertical(true);
    collectionView_->setScrollEnabled(true);
    collectionView_->setBackgroundColor(platform::Color::rgb(247, 245, 248));
    // The cast relies on the constructor having given the grid a flow layout; another layout class
    // there would break it without a compile error.
    auto layout = std::static_pointer_cast<ui::CollectionViewFlowLayout>(collectionView_->collectionViewLayout());
    const double width = platform::Screen::bounds().width;
    const int columns = M2DeviceHelper::isIpadSeries() ? 3 : 2;
    // The tiles share what is left after the 12-point margins and the 10-point gaps: two columns
    // on a width of 375 give (375 - 24 - 10) / 2 = 170.5 points each.
    layout->itemSize = {(width - 24 - (columns - 1) * 10.0) / columns, 35};
    layout->sectionInset = {0, 12, 0, 12};
    layout->minimumLineSpacing = 8;
    layout->minimumInteritemSpacing = 10;
    auto self = std::static_pointer_cast<ComicPartsView>(shared_from_this());
    collectionView_->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
    collectionView_->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(self));

    // The handlers hold the panel weakly because the panel owns the buttons; a strong reference
    // would tie the two together for good.
    std::weak_ptr<ComicPartsView> weak = self;
    handleControlEvent(*sortButton_, ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto s = weak.lock()) s->sortButtonTapped();
    });
    handleControlEvent(*sourceStationButton_, ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto s = weak.lock()) s->sourceStationButtonTapped();
    });
    sourceStationButton_->setImage(templateImage("comicDetail_changeSource"), ui::ControlStates::Normal);
    sortButton_->setImage(templateImage("comicDetail_sortList_up"), ui::ControlStates::Normal);
    sortButton_->setTitle("逆序", ui::ControlStates::Normal);
}

// The strip goes back to stripTop_, not to 0, so a layout pass in the middle of a scroll leaves it
// where the content is. The grid's height is held at 0 when the panel is shorter than the strip.
void ComicPartsView::layoutSubviews() {
    const ui::Rect b = bounds();
    collectionView_->setFrame({0, kSortStripHeight, b.size.width, std::max(0.0, b.size.height - kSortStripHeight)});
    strip_->setFrame({0, stripTop_, b.size.width, kSortStripHeight});
    const double stationX = b.size.width - 12 - kStripButtonWidth;
    sourceStationButton_->setX(stationX);
    sortButton_->setX(stationX - kStripButtonGap - kStripButtonWidth);
}

// An id that isn't a decimal number becomes 0 here, and the table calls below then get 0.
long long ComicPartsView::bigBookIdValue() const { return catalogue::decimalIdOf(bigBookId_).value_or(0); }

// The pointer leads into sourceInfoArray_ and holds only until that array is replaced, so methods
// that go on to other work copy the dictionary first. An index outside the array, such as -1,
// gives nullptr.
const Value* ComicPartsView::station(long long index) const {
    if (index < 0 || index >= static_cast<long long>(sourceInfoArray_.size())) return nullptr;
    return &sourceInfoArray_[static_cast<std::size_t>(index)];
}

// --- inputs ---

void ComicPartsView::setBigBookId(const std::string& bigBookId) {
    // An empty or unchanged id is ignored, so setting the same comic again sends no second
    // request.
    if (bigBookId.empty() || bigBookId == bigBookId_) return;
    bigBookId_ = bigBookId;
    // The stations' answer keeps the panel alive until it has run.
    auto self = std::static_pointer_cast<ComicPartsView>(shared_from_this());
    const std::string requested = bigBookId;
    ComicDetailNetworkHelper::getSourceStationInfoWithBigBookId(
        bigBookId, [self, requested](const Value& stations, const ComicDetailNetworkHelper::ErrorText&) {
            // The panel may have been given another comic while the request was out; stations of
            // the earlier one are dropped.
            if (self->bigBookId_ != requested) return;
            self->stationsArrived(stations);
        });
}

// The order matters: the history and the chapter request both read currentSourceStationIndex_, so
// the station is chosen first. An empty or malformed answer leaves the panel as it was.
void ComicPartsView::stationsArrived(const Value& stations) {
    if (!stations.is_array() || stations.empty()) return;
    sourceInfoArray_ = stations;
    currentSourceStationIndex_ = chooseSourceStation();
    readCurrentStationHistory();
    loadChaptersIfReady();
    if (sourceInfoArray_.size() > 1) sourceStationButton_->setHidden(false);
}

// Records are compared by pointer, so a changed record in the same object is not taken as new. The
// panel shares the object with the caller, and its later writes to read_bookid and ishistory are
// seen there too.
void ComicPartsView::setBigBookInfo(const std::shared_ptr<BigBook>& bigBookInfo) {
    if (bigBookInfo == bigBookInfo_) return;
    bigBookInfo_ = bigBookInfo;
    if (bigBookInfo_) lastReadBookId_ = bigBookInfo_->read_bookid;
    loadChaptersIfReady();
}

void ComicPartsView::setIsSuperVCDidAppear(bool appeared) {
    superVCDidAppear_ = appeared;
    loadChaptersIfReady();
}

// Gives the index of the station last read and, when there is none, marks the first one as read,
// so this is not a plain query. With book ids 11, 22, 33, a stored 22 gives 1; a stored 0 or 44
// gives 0 and stores 11. Callers must make sure that sourceInfoArray_ isn't empty.
long long ComicPartsView::chooseSourceStation() {
    const long long readBookId =
        bigBookInfo_ ? bigBookInfo_->read_bookid : DBOperator_bigbook_info::queryReadBookIdWithBigBookId(bigBookIdValue());
    if (readBookId != 0) {
        for (std::size_t i = 0; i < sourceInfoArray_.size(); ++i) {
            if (bookIdOf(sourceInfoArray_[i]) == readBookId) return static_cast<long long>(i);
        }
    }
    const long long first = bookIdOf(sourceInfoArray_[0]);
    if (bigBookInfo_) bigBookInfo_->read_bookid = first;
    // The first station is the one shown when none is stored; a mark not kept makes the next
    // opening choose it again the same way.
    (void)DBOperator_bigbook_info::tryUpdateBigBookReadBookId(first, bigBookIdValue());
    return 0;
}

// Refreshes the read position for the shown station. Without history both numbers become -1, so
// that the position of the station shown before isn't carried over to this one.
void ComicPartsView::readCurrentStationHistory() {
    const Value* current = station(currentSourceStationIndex_);
    const long long bookId = current ? bookIdOf(*current) : 0;
    readBook_ = DBOperator_read_history::isReadHistoryExistWithBookId(bookId);
    if (readBook_) {
        const Value row = DBOperator_read_history::getRecentReadHistoryWithBookID(bookId).value_or(Value::object());
        pageNumber_ = intValue(row, "page_number");
        partNumber_ = intValue(row, "part_number");
    } else {
        pageNumber_ = -1;
        partNumber_ = -1;
    }
}

void ComicPartsView::loadChaptersIfReady() {
    // A list already present also stops the load, which keeps repeated inputs from replacing it
    // and undoing the reader's sort order. Whoever wants a fresh list has to clear finalArray_
    // first, as the station change does.
    if (!superVCDidAppear_ || sourceInfoArray_.empty() || !bigBookInfo_ || !finalArray_.empty()) return;
    const Value* current = station(currentSourceStationIndex_);
    if (!current) return;
    const std::string bookId = std::to_string(bookIdOf(*current));
    // The downloaded chapters are read once per load; the tile marks and the Wi-Fi question both
    // go by this copy, while opening a chapter asks the table again.
    allDownloadPartArray_ = DBOperator_part_download_table::queryDownloadPartIDsByBookID(bookIdOf(*current))
                                .value_or(std::vector<std::string>{});
    std::weak_ptr<ComicPartsView> weak = std::static_pointer_cast<ComicPartsView>(shared_from_this());
    ComicDetailNetworkHelper::getSmallBookPartsListWithSmallBookId(
        bookId, [weak, bookId](const Value& list, const ComicDetailNetworkHelper::ErrorText&) {
            auto self = weak.lock();
            if (!self) return;
            // An answer for a station that is no longer shown is dropped.
            const Value* shown = self->station(self->currentSourceStationIndex_);
            // Stations are compared by book id, not by index, since an index may name a different
            // station once the array is replaced.
            if (!shown || std::to_string(bookIdOf(*shown)) != bookId) return;
            if (!list.is_object()) return;
            self->partVersion_ = strValue(list, "partVersion", "");
            self->finalArray_ = BookPart::bookPartArrayWithArray(list.value("bookPartList", Value()));
            // A new list comes in the server's order.
            self->setSeriationOrder(false);
            self->collectionView_->reloadData();
            if (self->sortButton_->isHidden()) self->sortButton_->setHidden(false);
        });
}

// Moves the last-read mark after the history has changed, without asking for the chapters again.
// Before a list has arrived there are no tiles to mark.
void ComicPartsView::refreshCellReadRecord() {
    if (finalArray_.empty()) return;
    readCurrentStationHistory();
    collectionView_->reloadData();
}

// --- order and stations ---

void ComicPartsView::setSeriationOrder(bool reversed) {
    // Sets only the flag and the button's look; the caller puts the list in the matching order.
    // The title names the order a tap would lead to, so \"逆序\" stands there while the list is in
    // the server's order.
    seriationOrder_ = reversed;
    sortButton_->setImage(templateImage(reversed ? "comicDetail_sortList_down" : "comicDetail_sortList_up"),
                          ui::ControlStates::Normal);
    sortButton_->setTitle(reversed ? "顺序" : "逆序", ui::ControlStates::Normal);
}

void ComicPartsView::sortButtonTapped() {
    // The list itself is turned round, so a tile's row is always the index into finalArray_,
    // whichever order is shown.
    std::reverse(finalArray_.begin(), finalArray_.end());
    collectionView_->reloadData();
    setSeriationOrder(!seriationOrder_);
}

void ComicPartsView::sourceStationButtonTapped() {
    auto picker = SourceStationView::create();
    picker->delegate = std::static_pointer_cast<SourceStationViewDelegate>(
        std::static_pointer_cast<ComicPartsView>(shared_from_this()));
    picker->createSourceStationViewWithSourceStationArr(sourceInfoArray_, currentSourceStationIndex_);
    // The picker covers the whole window, not just this panel; without a key window it is not
    // shown. Its choice comes back through SourceStationView_changeToIndex.
    if (auto window = ui::Application::shared().keyWindow()) window->addSubview(picker);
}

void ComicPartsView::SourceStationView_changeToIndex(SourceStationView&, long long changeToIndex) {
    const Value* chosen = station(changeToIndex);
    if (!chosen) return;
    // Choosing the station already shown keeps its chapters and history and sends no request.
    if (changeToIndex == currentSourceStationIndex_) {
        lastSourceStationIndex_ = currentSourceStationIndex_;
        return;
    }
    const long long bookId = bookIdOf(*chosen);
    // The station read is kept in the comic's row: one that can't be kept (no room) leaves the
    // page on the station stored, as the next opening finds it.
    if (!DBOperator_bigbook_info::tryUpdateBigBookReadBookId(bookId, bigBookIdValue())) return;
    lastSourceStationIndex_ = currentSourceStationIndex_;
    currentSourceStationIndex_ = changeToIndex;
    if (bigBookInfo_) bigBookInfo_->read_bookid = bookId;
    readCurrentStationHistory();
    // The list is emptied before loadChaptersIfReady, which would otherwise return at once. The
    // reload in between takes the former station's chapters off the screen while the new list is
    // on its way.
    finalArray_.clear();
    collectionView_->reloadData();
    loadChaptersIfReady();
}

// --- grid ---

int ComicPartsView::collectionViewNumberOfItemsInSection(ui::CollectionView&, int) {
    return static_cast<int>(finalArray_.size());
}

std::shared_ptr<ui::CollectionViewCell> ComicPartsView::collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                                              ui::IndexPath path) {
    auto cell = std::static_pointer_cast<VDetailSourcesCell>(
        view.dequeueReusableCellWithReuseIdentifier(VDetailSourcesCell::kReuseIdentifier, path));
    // A row beyond the list gets the dequeued cell without any setup, instead of reading past the
    // end.
    if (path.row < 0 || path.row >= static_cast<int>(finalArray_.size())) return cell;
    const BookPart& part = finalArray_[static_cast<std::size_t>(path.row)];
    const std::string partId = part.part_id.value_or("");
    const bool downloaded =
        std::find(allDownloadPartArray_.begin(), allDownloadPartArray_.end(), partId) != allDownloadPartArray_.end();
    // The last argument marks the chapter last read at this station, found by its part number, so
    // the mark stays with the chapter when the list is reversed.
    cell->setupCellWithTitle(part.partName.value_or(""),
                             downloaded ? VDetailSourcesCell::kStatusDownloadRow : VDetailSourcesCell::kStatusNoDownloadRow,
                             part.partnumber == partNumber_);
    return cell;
}

void ComicPartsView::collectionViewDidSelectItemAtIndexPath(ui::CollectionView& view, ui::IndexPath path) {
    view.deselectItemAtIndexPath(path, false);
    tapItemAtIndex(path.row);
}

void ComicPartsView::tapItemAtIndex(long long index) {
    // firstInReadVC_ lets one tap through, so that a quick second tap doesn't push a second
    // reader. It is taken only after the index has been checked, so a tap outside the list doesn't
    // use it up.
    if (!firstInReadVC_) return;
    if (index < 0 || index >= static_cast<long long>(finalArray_.size())) return;
    firstInReadVC_ = false;
    const BookPart& part = finalArray_[static_cast<std::size_t>(index)];
    const std::string partId = part.part_id.value_or("");
    const bool downloaded =
        std::find(allDownloadPartArray_.begin(), allDownloadPartArray_.end(), partId) != allDownloadPartArray_.end();
    // The question is asked only when all three hold: the user allows Wi-Fi only, the device is on
    // the mobile network and the chapter isn't downloaded. Cancelling frees the tap again.
    if (Tool::isWifiOnly() && NetHTTPServer::isWWAN() && !downloaded) {
        std::weak_ptr<ComicPartsView> weak = std::static_pointer_cast<ComicPartsView>(shared_from_this());
        auto alert = ui::AlertView::create(kWifiAlertTitle, kWifiAlertMessage, {}, std::nullopt);
        alert->addButtonWithTitle("取消", [weak] {
            if (auto s = weak.lock()) s->firstInReadVC_ = true;
        });
        alert->addButtonWithTitle("确定", [weak, index] {
            // openChapterAtIndex checks the index and the station afresh, since the list may have
            // changed while the alert was up.
            if (auto s = weak.lock()) s->openChapterAtIndex(index);
        });
        alert->show();
        return;
    }
    openChapterAtIndex(index);
}

// The push subscription follows the station being read: going from book 11 to 22 drops topic
// \"11\" and takes \"22\". Choosing a station doesn't move it; opening one of its chapters does.
// lastReadBookId_ must match the topic held, or the wrong one is dropped next time.
void ComicPartsView::switchPushTopic(long long bookId) {
    if (bookId == lastReadBookId_) return;
    platform::PushSDK::unsubscribe(std::to_string(lastReadBookId_));
    platform::PushSDK::subscribe(std::to_string(bookId));
    lastReadBookId_ = bookId;
}

void ComicPartsView::recordHistory(const Value& current, long long bookId) {
    // The history write changes only its own columns of a stored row (a collect or a station change
    // made on another screen since this page loaded stands); a comic without a row gets one from
    // the page's record.
    if (bigBookInfo_) {
        // The page's shared record is marked as well as the table, so that both agree without a
        // reload.
        bigBookInfo_->ishistory = true;
        // The reader opens either way. History rows not kept keep the chapter read before, which
        // the shelf's history shows now and at the next start; nothing here claims otherwise.
        (void)DBOperator_bigbook_info::updateHistoryBigBookInfo(*bigBookInfo_, strValue(current, "updatemessage"), bookId,
                                                                true);
    }
    (void)DBOperator_bigbook_info::tryUpdateHistoryWithBigBookId(bigBookIdValue());
    // The chapter's position is PushHelper's to hand to the chapter read's writer, with the count
    // the reader shows and the chapter's other records (the reader is pushed with saveReadPart).
}

void ComicPartsView::indexInSpotlight() {
    if (!bigBookInfo_) return;
    platform::Image cover;
    // The cover view is held weakly; once it is gone, an empty image is passed on.
    if (auto view = coverImageView.lock()) cover = view->image();
    ComicSpotlightHelper::addComicInSpotlightWithBigbookId(bigBookId_, bigBookInfo_->bigbook_name.value_or(""), bigBookInfo_->bigbook_brief,
                                   cover);
}

void ComicPartsView::openChapterAtIndex(long long index) {
    if (index < 0 || index >= static_cast<long long>(finalArray_.size())) return;
    const Value* current = station(currentSourceStationIndex_);
    if (!current || !bigBookInfo_) return;
    // Chapter and station are copied, so the calls below don't depend on references into arrays
    // that may be replaced.
    const BookPart part = finalArray_[static_cast<std::size_t>(index)];
    const Value currentStation = *current;
    const long long bookId = bookIdOf(currentStation);
    switchPushTopic(bookId);
    const bool local = DBOperator_part_download_table::isPartFinishByBookID(
        bookId, leadingInteger(part.part_id.value_or("")));
    // The position is read again because it may have moved since the list was loaded. With part
    // 12, page 7 stored, opening part 12 starts at page 7 and any other chapter at page 1.
    readCurrentStationHistory();
    const long long page = partNumber_ == part.partnumber ? pageNumber_ : 1;
    recordHistory(currentStation, bookId);
    PushHelper::push2BookReaderWithNav(homeVC.lock(), bigBookId_, std::to_string(bookId), bigBookInfo_->bigbook_name,
                                       part, page, local, true, partVersion_, part.partUrl,
                                       strValue(currentStation, "updatemessage"));
    indexInSpotlight();
}

// --- read and download buttons ---

void ComicPartsView::readComicHaveReadHistory(bool haveReadHistory, CompleteBlock completeBlock) {
    if (haveReadHistory) {
        continueReading();
    } else {
        startReading();
    }
    // Reported at once with true, even when no chapter could be opened or the Wi-Fi question is
    // still waiting for its answer.
    if (completeBlock) completeBlock(true);
}

void ComicPartsView::startReading() {
    if (sourceInfoArray_.empty()) {
        auto alert = ui::AlertView::create("Pellivar", kNoStationMessage, {}, std::string("返回"));
        alert->show();
        return;
    }
    // Before the chapter list has arrived there is no chapter to open.
    if (finalArray_.empty() || !bigBookInfo_) return;
    // Reading starts with the last chapter of the server's order, whichever way the grid is
    // sorted. For a server list 3, 2, 1 that is the back, chapter 1; once reversed to 1, 2, 3 it
    // is the front, again chapter 1.
    const BookPart part = seriationOrder_ ? finalArray_.front() : finalArray_.back();
    // The station comes from the stored mark, not from the shown index, and this call writes the
    // mark when none matches.
    const Value* chosen = station(chooseSourceStation());
    if (!chosen) return;
    const Value chosenStation = *chosen;
    const long long bookId = bookIdOf(chosenStation);
    switchPushTopic(bookId);
    const bool local = DBOperator_part_download_table::isPartFinishByBookID(
        bookId, leadingInteger(part.part_id.value_or("")));
    recordHistory(chosenStation, bookId);
    PushHelper::push2BookReaderWithNav(homeVC.lock(), bigBookId_, std::to_string(bookId), bigBookInfo_->bigbook_name,
                                       part, 1, local, true, partVersion_, part.partUrl,
                                       strValue(chosenStation, "updatemessage"));
    indexInSpotlight();
}

// Takes the chapter from the comic's stored read row, not from the grid, so it works before any
// list has arrived. Without such a row nothing opens.
void ComicPartsView::continueReading() {
    const auto row = DBOperator_bigbook_readpart::queryBigBookReadPartWithBigBookId(bigBookIdValue());
    if (!row) return;
    const long long bookId = longValue(*row, "book_id");
    const BookPart part = BookPart::initWithDictionay(*row);
    const std::string version = DBOperator_book_info::getPartVersionFromBookID(bookId).value_or("1");
    long long page = 1, historyPart = -1;
    if (DBOperator_read_history::isReadHistoryExistWithBookId(bookId)) {
        const Value history = DBOperator_read_history::getRecentReadHistoryWithBookID(bookId).value_or(Value::object());
        page = intValue(history, "page_number");
        historyPart = intValue(history, "part_number");
    }
    const bool local = DBOperator_part_download_table::isPartFinishByBookID(bookId, longValue(*row, "part_id"));
    // The text shown for the station's state: a progresstype other than 0 with the message
    // \"第12话\" gives \"最近更新：第12话\", and 0 gives \"已完结：第12话\". It stays unset when no loaded
    // station has this book id.
    std::optional<std::string> name;
    for (const auto& s : sourceInfoArray_) {
        if (bookIdOf(s) != bookId) continue;
        name = std::string(intValue(s, "progresstype") != 0 ? "最近更新" : "已完结") + "：" +
               strValue(s, "updatemessage", "");
        break;
    }
    const std::optional<std::string> comicName = bigBookInfo_ ? bigBookInfo_->bigbook_name : std::nullopt;
    // The stored page counts only for the chapter it was stored with: history at part 12, page 7
    // opens part 12 at page 7, but part 13 at page 1.
    const long long openPage = part.partnumber == historyPart ? page : 1;
    // The alert's answer keeps the panel alive until it has run.
    auto self = std::static_pointer_cast<ComicPartsView>(shared_from_this());
    auto open = [self, bookId, comicName, part, openPage, local, version, name] {
        PushHelper::push2BookReaderWithNav(self->homeVC.lock(), self->bigBookId_, std::to_string(bookId), comicName, part,
                                           openPage, local, false, version, std::nullopt, name);
    };
    if (Tool::isWifiOnly() && NetHTTPServer::isWWAN()) {
        auto alert = ui::AlertView::create(kWifiAlertTitle, kWifiAlertMessage, {}, std::nullopt);
        // Cancelling needs no handler here, since this path doesn't take the grid's one-tap flag.
        alert->addButtonWithTitle("取消");
        alert->addButtonWithTitle("确定", open);
        alert->show();
        return;
    }
    open();
}

void ComicPartsView::downloadComicBook(CompleteBlock completeBlock) {
    if (sourceInfoArray_.empty()) {
        // With no stations there is nothing to choose from; the caller still gets its answer, but
        // no screen is pushed.
        if (completeBlock) completeBlock(true);
        return;
    }
    const Value* chosen = station(chooseSourceStation());
    const Value chosenStation = chosen ? *chosen : Value::object();
    const std::string bookId = std::to_string(bookIdOf(chosenStation));
    // Without a stored chapter list the chooser opens with an empty one.
    const Value info = ComicCacheManager::cachedBookPartsListInfoWithBookId(bookId).value_or(Value::object());
    Value parts = Value::array();
    const std::vector<BookPart> list =
        BookPart::bookPartArrayWithArray(info.is_object() ? info.value("bookPartList", Value()) : Value());
    const std::optional<std::string> listVersion = strValue(info, "partVersion");
    // The first chapter decides for the whole list: if its address is missing or empty, each
    // chapter gets the text \"null\" as its address.
    const bool noUrls = !list.empty() && list.front().partUrl.value_or("").empty();
    for (BookPart part : list) {
        part.partVersion = listVersion;
        if (noUrls) part.partUrl = "null";
        parts.push_back(PushHelper::bookPartDictionary(part));
    }
    std::weak_ptr<ComicPartsView> weak = std::static_pointer_cast<ComicPartsView>(shared_from_this());
    // The chooser opens only after the station book has been answered, from the store or the
    // network. The chapter dictionaries are built beforehand and travel in the callback. If the
    // panel is gone by then, nothing is pushed and completeBlock isn't called.
    ComicDetailNetworkHelper::getSmallBookInfoWithSmallBookId(
        bookId, [weak, parts, chosenStation, completeBlock](const std::optional<std::string>& status,
                                                             const ComicDetailNetworkHelper::ErrorText&) {
            auto self = weak.lock();
            if (!self) return;
            if (!status) {
                if (completeBlock) completeBlock(false);
                return;
            }
            Value params = Value::object();
            params["bookPartList"] = parts;
            params["bigBookId"] = self->bigBookIdValue();
            // With a record present, chooseSourceStation has already set or matched read_bookid to
            // the chosen station. Without one, the id goes as 0 and the name as empty text.
            params["bookId"] = self->bigBookInfo_ ? self->bigBookInfo_->read_bookid : 0;
            params["bookName"] = self->bigBookInfo_ ? self->bigBookInfo_->bigbook_name.value_or("") : "";
            params["sourceName"] = SourceStationView::displayName(strValue(chosenStation, "source_name", ""));
            params["partVersion"] = self->partVersion_;
            params["updatePartName"] = strValue(chosenStation, "updatemessage", "");
            // A page that is gone or has no navigation controller means no push, yet completeBlock
            // still gets true.
            if (auto home = self->homeVC.lock()) {
                if (auto nav = home->navigationController()) {
                    nav->pushViewController(ScreenRegistry::makeScreen(ScreenKind::DetailDownload, params), true);
                }
            }
            if (completeBlock) completeBlock(true);
        });
}

// --- scrolling ---

void ComicPartsView::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // The strip moves against the offset. With a top inset of 200 the grid rests at offset -200
    // and the strip at 200; scrolling 50 points up gives -150 and 150.
    stripTop_ = -scrollView.contentOffset().y;
    strip_->setY(stripTop_);
    if (auto d = directionDelegate.lock()) d->subScrollViewDidScroll(scrollView);
}

void ComicPartsView::scrollViewWillBeginDragging(ui::ScrollView& scrollView) {
    beginDraggingOffsetY_ = scrollView.contentOffset().y;
}

void ComicPartsView::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    // True means the drag ended further down the content than it began; an unchanged offset counts
    // as false.
    if (auto d = directionDelegate.lock()) d->scrollView(*this, scrollView.contentOffset().y > beginDraggingOffsetY_);
}

// Changes the inset while keeping the distance scrolled from the top. Going from 200 to 240 at
// offset -150, which is 50 past the top, gives -190, again 50 past it. The old values are read
// first because both are needed after the inset has been replaced.
void ComicPartsView::resetScrollViewTopInsetHeight(double height) {
    const double oldTop = collectionView_->contentInset().top;
    const ui::Point old = collectionView_->contentOffset();
    collectionView_->setContentInset({height, 0, 0, 0});
    collectionView_->setContentOffset({old.x, old.y - (height - oldTop)});
    // Taken from the offset the grid really holds, which may differ from the one asked for, so
    // strip and tiles stay together.
    stripTop_ = -collectionView_->contentOffset().y;
    strip_->setY(stripTop_);
}

void ComicPartsView::resetScrollViewOffsetY(double offsetY) {
    // The offset counts from the content's start, so the top of the list is minus the inset, not
    // 0: with an inset of 200, -200 shows the first row in full below the strip.
    collectionView_->setContentOffset({0, offsetY});
}
