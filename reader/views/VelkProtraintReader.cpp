/*
 * Shows chapters as one horizontal run of pages and keeps page cells only near the current one. A
 * page's place, its index counted over all sections, times the page width plus the spring gives
 * its x, and the reverse sum turns an offset into a page. Moves set currentIndexPath to their
 * destination at once, without waiting for an animation, and then bring the cells into line with
 * it. Count changes and spring refills alter the spring that every x is based on, so content size
 * and cells have to follow. The counts come from the delegate through reloadData, so that has to
 * run before positions mean anything.
 */
#include "reader/views/VelkProtraintReader.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/device/Screen.h"
#include "reader/state/CurrentBookReadManager.h"
#include "reader/views/DirurePortraintCell.h"
#include "reader/views/PageCellLoading.h"

using platform::ui::IndexPath;

namespace {
double boundsWidth() { return platform::Screen::bounds().width; }
double boundsHeight() { return platform::Screen::bounds().height; }
}  // namespace

VelkProtraintReader::VelkProtraintReader() : ScrollView(platform::Rect{0, 0, boundsWidth(), boundsHeight()}) {}

std::shared_ptr<VelkProtraintReader> VelkProtraintReader::initWithIndexPath(IndexPath indexPath) {
    auto reader = std::make_shared<VelkProtraintReader>();
    reader->setBackgroundColor(platform::Color::black());
    reader->setShowsHorizontalScrollIndicator(false);
    reader->setShowsVerticalScrollIndicator(false);
    reader->setScrollEnabled(true);
    reader->setPagingEnabled(true);
    reader->setMinimumZoomScale(1.0);
    reader->setMaximumZoomScale(1.0);
    reader->currentIndexPath = indexPath;
    reader->collectReaderData();
    return reader;
}

void VelkProtraintReader::collectReaderData() {
    auto& manager = CurrentBookReadManager::shareCurrentBookReadManager();
    auto& bookInfo = manager.bookInfo();
    ReaderSections::reduceFarChapters(bookInfo);
    maxBackNum = manager.needSaveSystemMemory() ? 2 : 3;
    pageWidth_ = boundsWidth();
    springWidth_ = kSpringScreens * pageWidth_;
    setContentSize({springWidth_ + static_cast<double>(bookInfo.sumTotalPages) * pageWidth_, boundsHeight()});
}

// Replaces the counts with the delegate's; when the delegate is gone, the old ones stay. Content
// size and cells are left alone here.
void VelkProtraintReader::reloadData() {
    auto source = portraintDelegate.lock();
    if (!source) return;
    sectionCount = std::max(0LL, source->numberOfSectionsInVelkProtraintReader(*this));
    std::vector<long long> counts(static_cast<std::size_t>(sectionCount));
    for (long long s = 0; s < sectionCount; ++s) counts[static_cast<std::size_t>(s)] = source->VelkProtraintReader(*this, s);
    sections_.setCounts(counts);
}

IndexPath VelkProtraintReader::indexPathWithOffsetX(double x) const {
    // Without sections or a page width there is nothing to divide by or look up, so the first path
    // stands in.
    if (sectionCount < 1 || pageWidth_ <= 0) return {0, 0};
    // The 1-based page number over all sections, truncated toward zero.
    const long long n = static_cast<long long>(std::trunc((x - springWidth_) / pageWidth_ + 1));
    // Offsets inside the spring, a page or more before the first page or only just before it, all
    // give the first path. With pages 400 wide and a spring of 400000, x = 400800 gives n = 3 and
    // so place 2, while 400799 still gives place 1.
    if (n < 1) return {0, 0};
    return sections_.pathOfPlace(n - 1);
}

double VelkProtraintReader::itemXWithIndexPath(IndexPath indexPath) const {
    return springWidth_ + static_cast<double>(sections_.placeOf(indexPath)) * pageWidth_;
}

void VelkProtraintReader::scrollToOffsetX(double x, bool animated) { setContentOffset({x, 0}, animated); }

void VelkProtraintReader::scrollToItemAtIndexPath(IndexPath indexPath, int, bool animated) {
    // A direct jump is not a page step, so a later count change must anchor on the target and not
    // on an old starting page.
    stepFrom_.reset();
    scrollToOffsetX(itemXWithIndexPath(indexPath), animated);
    currentIndexPath = indexPath;
    downloadImagesByIndexPath(currentIndexPath);
}

void VelkProtraintReader::stepFromCurrentPage() { stepFrom_ = currentIndexPath; }

void VelkProtraintReader::scrollPortraintReaderToRightPage() {
    // Has to come before currentIndexPath is overwritten below, since it records the page being
    // left.
    stepFromCurrentPage();
    const double x = contentOffset().x + pageWidth_;
    scrollToOffsetX(x, true);
    currentIndexPath = indexPathWithOffsetX(x);
    downloadImagesByIndexPath(currentIndexPath);
}

void VelkProtraintReader::scrollPortraintReaderToLeftPage() {
    stepFromCurrentPage();
    const double x = contentOffset().x - pageWidth_;
    scrollToOffsetX(x, true);
    currentIndexPath = indexPathWithOffsetX(x);
    downloadImagesByIndexPath(currentIndexPath);
}

void VelkProtraintReader::changeToPageNum(long long pageNum) {
    // A jump keeps its target page in place through a count change.
    stepFrom_.reset();
    const long long k = sections_.count(currentIndexPath.section);
    const bool rightHand = CurrentBookReadManager::shareCurrentBookReadManager().readerSetup().isRightHand();
    // A page of the current chapter: never one of the chapter beside it.
    if (k > 0) pageNum = std::clamp(pageNum, 1LL, k);
    // Left-handed rows run backwards: page 3 of 10 is row 2 for the right hand and row 7 for the
    // left.
    const long long target = rightHand ? pageNum - 1 : k - pageNum;
    // From the current page's own place, so that a jump lands on a page even while a swipe settles.
    const double x = itemXWithIndexPath(currentIndexPath) + static_cast<double>(target - currentIndexPath.row) * pageWidth_;
    scrollToOffsetX(x, true);
    currentIndexPath = indexPathWithOffsetX(x);
    downloadImagesByIndexPath(currentIndexPath);
}

void VelkProtraintReader::changeItemCountInfoWithSection(long long section, long long andNewCount) {
    if (section < 0) return;
    auto& manager = CurrentBookReadManager::shareCurrentBookReadManager();
    const long long old = sections_.count(section);
    // The current page keeps its number within the new count and its place on screen. A page step
    // under way whose page the chapter no longer has goes on instead from the page it started from
    // (renumbered so), as many pages in its direction.
    const bool currentGone = currentIndexPath.section == section && old > 0 &&
                             manager.pageNumberOfItem(currentIndexPath.row, old) > andNewCount;
    // A scroll that runs by itself without decelerating is an animated one; after a fling the
    // starting page is no guide to direction.
    const bool fromStart = currentGone && stepFrom_ && isScrollingByItself() && !isDecelerating();
    const IndexPath anchor = fromStart ? *stepFrom_ : currentIndexPath;
    // Both places are taken before setCount, because the new count moves every later place.
    const long long anchorPlace = sections_.placeOf(anchor);
    // Zero when the current page is its own anchor, otherwise the signed number of pages the step
    // covers, put back on after the renumbering.
    const long long currentFromAnchor = sections_.placeOf(currentIndexPath) - anchorPlace;
    IndexPath anchorNow = anchor;
    if (anchor.section == section) {
        // Its chapter's last page when the chapter now ends before it.
        const long long page = old > 0 ? manager.pageNumberOfItem(anchor.row, old) : 1;
        anchorNow.row = static_cast<int>(manager.indexItemWithTotalPages(andNewCount, page));
    }
    sections_.setCount(section, andNewCount);
    if (section >= sectionCount) sectionCount = section + 1;
    // The spring before the anchored page takes up what changed before it.
    const double shift = static_cast<double>(sections_.placeOf(anchorNow) - anchorPlace) * pageWidth_;
    // If the chapter before the current one grows from 5 to 8 pages, row 2 moves from place 7 to
    // place 10. The spring loses three page widths, so the page's x and the scroll offset stay as
    // they were.
    springWidth_ -= shift;
    // The total width changes only by what was added or removed after the anchor: in the example
    // above, three pages more and three widths less of spring cancel out, while pages added behind
    // the anchor widen the content in full.
    setContentSize({contentSize().width + static_cast<double>(andNewCount - old) * pageWidth_ - shift, boundsHeight()});
    currentIndexPath = sections_.pathOfPlace(sections_.placeOf(anchorNow) + currentFromAnchor);
    // The page a step started from moved with its chapter: it stays known when it anchored.
    if (fromStart) stepFrom_ = anchorNow;
    else if (stepFrom_ && stepFrom_->section == section) stepFrom_.reset();
    refillSpringIfLow();
    // A page the chapter no longer has loses its cell; the others go where their pages now are.
    const double w = boundsWidth(), h = boundsHeight();
    for (const auto& cell : visibleCells()) {
        if (cell->indexPath.section == section && cell->indexPath.row >= andNewCount) cell->removeFromSuperview();
        else cell->setFrame({itemXWithIndexPath(cell->indexPath), 0, w, h});
    }
    downloadImagesByIndexPath(currentIndexPath);
}

// Content, cells and offset all move by the same amount, so nothing shifts on screen. With pages
// 400 wide the low mark is 40000; a spring of 39600 is refilled by 360400 to reach 400000.
void VelkProtraintReader::refillSpringIfLow() {
    if (springWidth_ >= kSpringLowScreens * pageWidth_) return;
    const double refill = kSpringScreens * pageWidth_ - springWidth_;
    springWidth_ += refill;
    // Widened before the offset moves, so that the new offset lies within the content.
    setContentSize({contentSize().width + refill, contentSize().height});
    for (const auto& cell : visibleCells()) cell->setX(cell->x() + refill);
    setContentOffset({contentOffset().x + refill, contentOffset().y}, false);
}

// Once a swipe has settled, the offset alone decides the current page, and any recorded step is
// over.
void VelkProtraintReader::myScrollViewDidEndDecelerating() {
    stepFrom_.reset();
    currentIndexPath = indexPathWithOffsetX(contentOffset().x);
    downloadImagesByIndexPath(currentIndexPath);
}

// Reads the cells from the subviews, which are the only record of them. The result is a separate
// vector holding shared pointers, so callers can remove cells from the view while looping over it.
std::vector<std::shared_ptr<DirurePortraintCell>> VelkProtraintReader::visibleCells() const {
    std::vector<std::shared_ptr<DirurePortraintCell>> cells;
    for (const auto& view : subviews()) {
        if (auto cell = std::dynamic_pointer_cast<DirurePortraintCell>(view)) cells.push_back(cell);
    }
    return cells;
}

std::shared_ptr<DirurePortraintCell> VelkProtraintReader::cellForIndexPath(IndexPath indexPath) const {
    for (const auto& cell : visibleCells()) {
        if (cell->indexPath == indexPath) return cell;
    }
    return nullptr;
}

void VelkProtraintReader::clearAllSubCells() {
    for (const auto& cell : visibleCells()) cell->removeFromSuperview();
}

// Brings the cells into line with the window around the given page: cells outside it go, those
// inside are kept, and missing ones are made. With maxBackNum 3 and the page at place 7, that is
// places 6 to 10.
void VelkProtraintReader::downloadImagesByIndexPath(IndexPath indexPath) {
    for (const auto& cell : visibleCells()) {
        const long long d = sections_.distance(indexPath, cell->indexPath);
        if (d > maxBackNum || d < -1) cell->removeFromSuperview();
    }
    const IndexPath first = sections_.previous(indexPath);
    IndexPath last = indexPath;
    for (long long n = 0; n < maxBackNum; ++n) last = sections_.next(last);
    auto& manager = CurrentBookReadManager::shareCurrentBookReadManager();
    const double w = boundsWidth(), h = boundsHeight();
    for (IndexPath path = first;;) {
        // Worked out again on every pass, for kept cells too, because the page that counts as
        // current changes with each move.
        const auto priority = PageCellLoading::decodingPriority(path == indexPath);
        if (auto cell = cellForIndexPath(path)) {
            if (path != indexPath) cell->recoverBiggerZoomScale();
            // A chapter without pages can still be met on the walk, and gets no cell.
            cell->imageRequest()->setDecodingPriority(priority);
        } else if (path.row < sections_.count(path.section)) {
            auto made = DirurePortraintCell::initWithFrame({0, 0, w, h});
            made->setFrame({itemXWithIndexPath(path), 0, w, h});
            made->imageRequest()->setDecodingPriority(priority);
            made->refreshCellWithModel(manager.getModelWithIndexPath(path), path);
            addSubview(made);
        }
        if (path == last) break;
        const IndexPath after = sections_.next(path);
        // When next has nowhere further to go and returns the same path, the walk ends here
        // instead of looping forever.
        if (after == path) break;
        path = after;
    }
}

void VelkProtraintReader::handModeChange() {
    const long long s = currentIndexPath.section;
    const long long k = sections_.count(s);
    // Mirrors chapter and row using the old order, so it must be computed before the reverse: with
    // 3 sections, row 2 of 10 in section 0 becomes row 7 in section 2.
    const IndexPath mirrored{static_cast<int>(sectionCount - 1 - s), static_cast<int>(k - 1 - currentIndexPath.row)};
    sections_.reverse();
    // The cells still carry paths of the old order and would be taken for the pages now at those
    // paths, so all of them go before the scroll builds the new window.
    clearAllSubCells();
    scrollToItemAtIndexPath(mirrored, 0, false);
}
