/*
 * Runs the behaviour the control panels have in common: hiding on a touch of the middle area,
 * opening and closing the chapter grid, and turning slider and grid input into jump requests.
 * State is read through bookInfo, which a derived panel has to set; requests go to the manager's
 * delegate, and nothing here changes the current page or chapter itself. A derived panel calls
 * buildGridArea before setGridItems and setUpShared, since those look up the views it makes.
 * refreshPageAndGrid then brings the controls up to date whenever the reading state has moved.
 */
#include "reader/panels/ReaderSetupPanel.h"

#include <cmath>

#include "core/store/DBOperator_part_download_table.h"
#include "platform/foundation/DecimalText.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/Label.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "reader/panels/GridCollectionViewCell.h"
#include "reader/state/CurrentBookReadManager.h"
#include "reader/state/CurrentBookReaderManagerDelegate.h"

namespace ui = platform::ui;

namespace {

CurrentBookReadManager& manager() { return CurrentBookReadManager::shareCurrentBookReadManager(); }

// The panel a recogniser's or control's callback belongs to, while it lives.
template <class Panel>
std::shared_ptr<Panel> lockPanel(const std::weak_ptr<ui::View>& weak) {
    // Null both when the view is gone and when it is not a Panel, so callers need a single test.
    return std::dynamic_pointer_cast<Panel>(weak.lock());
}

}  // namespace

// The grid may be held elsewhere and outlive the panel, so its links back are cut while the
// panel's members still exist.
ReaderSetupPanel::~ReaderSetupPanel() {
    if (auto grid = gridCollectionView()) {
        grid->setDataSource({});
        grid->setDelegate({});
    }
}

void ReaderSetupPanel::setUpShared() {
    // The recognisers and controls belong to the panel's own views; a weak pointer in their
    // closures avoids an ownership cycle.
    std::weak_ptr<ui::View> weak = shared_from_this();
    auto hide = [weak](ui::GestureRecognizer&) {
        if (auto panel = lockPanel<ReaderSetupPanel>(weak)) panel->callHiddenBlock();
    };
    if (auto middle = middleView()) {
        middle->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(hide));
        middle->addGestureRecognizer(std::make_shared<ui::PanGestureRecognizer>(hide));
    }
    if (auto back = gridBackView()) {
        back->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
            if (auto panel = lockPanel<ReaderSetupPanel>(weak)) panel->closeGrid();
        }));
    }
    if (auto grid = gridView()) grid->setHidden(true);
    if (auto slider = pageSlider()) {
        // Both events ask for the jump, so dragging outside the slider's bounds counts as well as
        // lifting the finger inside them.
        slider->addAction(
            [weak](ui::Control&) {
                if (auto panel = lockPanel<ReaderSetupPanel>(weak)) panel->pageSliderReleased();
            },
            ui::ControlEvent::TouchUpInside | ui::ControlEvent::TouchDragOutside);
        slider->addAction(
            [weak](ui::Control&) {
                if (auto panel = lockPanel<ReaderSetupPanel>(weak)) panel->pageSliderValueChanged();
            },
            ui::ControlEvent::ValueChanged);
    }
    if (auto grid = gridCollectionView()) {
        GridCollectionViewCell::registerNib();
        grid->registerNibForCell(kGridCellNib, kGridCellId);
        auto self = std::dynamic_pointer_cast<ReaderSetupPanel>(shared_from_this());
        grid->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
        grid->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(self));
    }
}

// Without a block set, a touch on the middle area has no effect.
void ReaderSetupPanel::callHiddenBlock() {
    if (!hiddenBlock) return;
    auto block = hiddenBlock;  // the block may replace itself
    block();
}

void ReaderSetupPanel::buildGridArea(platform::Rect frame, double top, double bottom) {
    auto grid = ui::make(frame);
    addSubview(grid);
    gridView_ = grid;
    auto around = ui::make(ui::Rect{0, 0, grid->width(), grid->height()});
    around->setBackgroundColor(platform::Color{0, 0, 0, 0.4});
    // Added before the collection so that it lies beneath: touches on chapters go to the
    // collection, and those in the margin around it reach this view, whose tap closes the grid.
    grid->addSubview(around);
    gridBackView_ = around;
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    // With an area 375 by 453, top 10 and bottom 50, the collection is 335 by 393.
    auto collection =
        ui::make<ui::CollectionView>(ui::Rect{20, top, grid->width() - 40, grid->height() - top - bottom}, layout);
    collection->setBackgroundColor(platform::Color{0, 0, 0, 0.85});
    grid->addSubview(collection);
    gridCollectionView_ = collection;
}

void ReaderSetupPanel::setGridItems(platform::Size item, ui::EdgeInsets inset) {
    auto grid = gridCollectionView();
    auto flow = grid ? std::dynamic_pointer_cast<ui::CollectionViewFlowLayout>(grid->collectionViewLayout()) : nullptr;
    // Nothing is set if the grid has not been built yet or uses another kind of layout.
    if (!flow) return;
    flow->itemSize = item;
    flow->minimumInteritemSpacing = 5;
    flow->minimumLineSpacing = 5;
    flow->sectionInset = inset;
    flow->scrollDirection = ui::CollectionViewFlowLayout::ScrollDirection::Vertical;
}

// --- the grid ---

bool ReaderSetupPanel::isGridOpen() const {
    auto grid = gridView();
    return grid && !grid->isHidden();
}

std::optional<int> ReaderSetupPanel::currentGridIndex() const {
    if (!bookInfo || bookInfo->bookPartList.empty()) return std::nullopt;
    const auto& list = bookInfo->bookPartList;
    const auto& current = bookInfo->currentBookPart;
    if (current) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            // Null entries are skipped. The ids are optional values, so two missing ids also
            // compare equal.
            if (list[i] && list[i]->part_id == current->part_id) return static_cast<int>(i);
        }
    }
    // Reached when there is no current chapter or its id is not in the list; with 12 chapters this
    // gives index 11.
    return static_cast<int>(list.size() - 1);
}

void ReaderSetupPanel::showGrid() {
    const auto index = currentGridIndex();
    if (!index) return;
    auto grid = gridCollectionView();
    auto container = gridView();
    if (!grid || !container) return;
    // closeGrid hides the container and the collection separately, so both are shown again. The
    // layout pass comes before the scroll, which needs the cells' positions.
    container->setHidden(false);
    grid->setHidden(false);
    grid->layoutIfNeeded();
    grid->scrollToItemAtIndexPath(ui::IndexPath::forItem(*index, 0), ui::CollectionView::ScrollPosition::CenteredVertically,
                                  false);
    gridButtonsHidden(true);
}

void ReaderSetupPanel::closeGrid() {
    if (auto grid = gridCollectionView()) grid->setHidden(true);
    if (auto container = gridView()) container->setHidden(true);
    gridButtonsHidden(false);
}

// The current chapter wins over a downloaded one, so a chapter that is both is shown as current.
// The download table is asked again whenever a cell is filled, so a reload picks up finished
// downloads.
int ReaderSetupPanel::gridStatusOfPart(const BookPart& part) const {
    if (!bookInfo) return GridCollectionViewCell::kOrdinary;
    if (bookInfo->currentBookPart && part.part_id == bookInfo->currentBookPart->part_id)
        return GridCollectionViewCell::kCurrent;
    // Only ids made of decimal digits name a row of the download table.
    const auto book = platform::decimalValue(bookInfo->currentBookId.value_or(""));
    const auto partId = platform::decimalValue(part.part_id.value_or(""));
    if (book && partId && DBOperator_part_download_table::isPartFinishByBookID(*book, *partId))
        return GridCollectionViewCell::kDownloaded;
    return GridCollectionViewCell::kOrdinary;
}

int ReaderSetupPanel::collectionViewNumberOfItemsInSection(ui::CollectionView&, int) {
    return bookInfo ? static_cast<int>(bookInfo->bookPartList.size()) : 0;
}

std::shared_ptr<ui::CollectionViewCell> ReaderSetupPanel::collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                                              ui::IndexPath path) {
    auto cell = view.dequeueReusableCellWithReuseIdentifier(kGridCellId, path);
    auto grid = std::dynamic_pointer_cast<GridCollectionViewCell>(cell);
    if (!grid || !bookInfo) return cell;
    const auto index = static_cast<std::size_t>(path.item());
    // The sign is tested as well because a negative item turns into a huge index in the cast. A
    // stale path or a null entry still returns a cell, since the collection view needs one, but
    // without filling it.
    if (path.item() < 0 || index >= bookInfo->bookPartList.size() || !bookInfo->bookPartList[index]) return cell;
    const BookPart& part = *bookInfo->bookPartList[index];
    grid->refreshGridCellWithPartName(part.partName.value_or(""), gridStatusOfPart(part));
    return cell;
}

void ReaderSetupPanel::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, ui::IndexPath path) {
    if (!bookInfo) return;
    // A pick the list no longer has (it changed under the grid) is ignored.
    const auto index = static_cast<std::size_t>(path.item());
    if (path.item() < 0 || index >= bookInfo->bookPartList.size()) return;
    // This copy of the pointer keeps the chapter alive even if the delegate replaces the list
    // during the call.
    const auto part = bookInfo->bookPartList[index];
    if (!part) return;
    auto& m = manager();
    if (auto delegate = m.delegate.lock()) delegate->currentManagerAndChangeToNewBookPart(m, part);
    // The panel is hidden after the request has been made, and also when there is no delegate to
    // receive it.
    callHiddenBlock();
}

// --- the page slider ---

std::optional<long long> ReaderSetupPanel::sliderPage() const {
    auto slider = pageSlider();
    if (!slider) return std::nullopt;
    const double value = slider->value();
    // Converting a NaN or an infinity to an integer is undefined, so such a value yields no page.
    if (!std::isfinite(value)) return std::nullopt;
    long long page = static_cast<long long>(std::trunc(value));
    // Kept within the chapter, whatever the slider was given.
    const long long total = bookInfo && bookInfo->currentBookPart ? bookInfo->currentBookPart->totalpage : 0;
    // With 20 pages, 7.9 gives 7, 23.4 gives 20 and 0.4 gives 1. A total of 0 sets no upper limit,
    // and the lower limit is applied last so that the result is at least 1.
    if (total > 0 && page > total) page = total;
    if (page < 1) page = 1;
    return page;
}

std::string ReaderSetupPanel::pageText(long long page) const {
    const auto* part = bookInfo && bookInfo->currentBookPart ? bookInfo->currentBookPart.get() : nullptr;
    // With 20 pages known, page 7 reads "7/20"; otherwise the text is empty and the label goes
    // blank.
    if (!part || part->totalpageStandsIn || part->totalpage <= 0) return "";
    return std::to_string(page) + "/" + std::to_string(part->totalpage);
}

void ReaderSetupPanel::showPageLabel(long long page) {
    auto label = pageLabel();
    if (!label) return;
    label->setText(pageText(page));
}

void ReaderSetupPanel::pageSliderValueChanged() {
    // While the thumb moves, the label alone follows it; the jump waits for pageSliderReleased.
    if (const auto page = sliderPage()) showPageLabel(*page);
}

void ReaderSetupPanel::pageSliderReleased() {
    const auto page = sliderPage();
    if (!page) return;
    auto& m = manager();
    // The delegate is held weakly, so once it is gone the release does nothing.
    if (auto delegate = m.delegate.lock()) delegate->currentManagerAndChnagToPageNum(m, *page);
}

void ReaderSetupPanel::refreshPageAndGrid() {
    const auto* part = bookInfo && bookInfo->currentBookPart ? bookInfo->currentBookPart.get() : nullptr;
    // The stored page number is converted to one within the chapter when a chapter is known, used
    // as it stands when none is, and 0 without bookInfo.
    const long long page = !bookInfo ? 0 : part ? part->pageWithinChapter(bookInfo->currentPageNumber) : bookInfo->currentPageNumber;
    const long long total = part ? part->totalpage : 0;
    if (auto label = pageLabel()) label->setText(pageText(page));
    if (auto slider = pageSlider()) {
        // The range goes in before the value, so that the page is set against this chapter's range
        // and not the last one's.
        slider->setMaximumValue(static_cast<double>(total));
        slider->setMinimumValue(1);
        slider->setValue(static_cast<double>(page));
    }
    // Makes the grid ask again for its count and cells, which moves the current-chapter mark after
    // a jump.
    if (auto grid = gridCollectionView()) grid->reloadData();
}
