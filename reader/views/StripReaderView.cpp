/*
 * Shows the pages as one tall zoomable strip and keeps cells only around the current page,
 * `lastIndexPath`. Page positions come from `ratios_`, below an empty stretch, the spring, whose
 * height is `springHeight_`. When pages above the current one change height, the spring gives up
 * or takes the difference, so the current page stays put without touching the scroll offset;
 * `refillSpringIfLow` restores it when it runs short. Scroll endings, steps and jumps each settle
 * `lastIndexPath` and then call `downloadImagesByIndexPath`, which drops and adds cells. `setUp`
 * must run first, as it creates the content view that holds them.
 */
#include "reader/views/StripReaderView.h"

#include <algorithm>
#include <cmath>

#include "core/util/UIViewCO.h"
#include "platform/device/Screen.h"
#include "reader/state/CurrentBookReadManager.h"
#include "reader/views/DirureLandscapeCollectionCell.h"
#include "reader/views/PageCellLoading.h"
#include "reader/views/ReaderSections.h"

using platform::ui::IndexPath;

namespace {
double screenHeight() { return platform::Screen::bounds().height; }
// Offsets that land exactly on a page's top select that page despite rounding.
constexpr double kEdgeSlack = 1e-9;
}  // namespace

StripReaderView::StripReaderView(const platform::Rect& frame, Shape shape)
    : ScrollView(frame), shape_(shape), ratios_(shape.initialRatio) {}

StripReaderView::~StripReaderView() {
    // A picture that arrives later reports to nobody.
    for (const auto& cell : visibleCells()) cell->setDelegate({});
}

void StripReaderView::setUp(bool bounces) {
    setBackgroundColor(platform::Color::black());
    setShowsHorizontalScrollIndicator(false);
    setShowsVerticalScrollIndicator(false);
    setMinimumZoomScale(0.8);
    setMaximumZoomScale(2.0);
    setBouncesZoom(false);
    setBounces(bounces);

    auto& manager = CurrentBookReadManager::shareCurrentBookReadManager();
    auto& bookInfo = manager.bookInfo();
    // Has to run before `sumTotalPages` is read below, because it recomputes that sum.
    const auto counts = ReaderSections::reduceFarChapters(bookInfo);
    ratios_.setCounts(counts);
    maxBackNum = manager.needSaveSystemMemory() ? 2 : 3;
    springHeight_ = kSpringScreens * screenHeight();
    // A first estimate of one screen per page; `resetScrollViewAndScrollContentViewHeight` later
    // replaces it with the height from the ratios.
    const platform::Size size{shape_.pageWidth, springHeight_ + static_cast<double>(bookInfo.sumTotalPages) * screenHeight()};
    setContentSize(size);
    contentView_ = std::make_shared<platform::ui::View>(platform::Rect{0, 0, size.width, size.height});
    contentView_->setBackgroundColor(platform::Color::black());
    addSubview(contentView_);
}

double StripReaderView::unzoomedHeight() const { return springHeight_ + shape_.pageWidth * ratios_.totalRatio(); }

// The result is in unzoomed units, so callers multiply by the zoom scale to get a scroll offset.
double StripReaderView::itemYWithIndexPath(IndexPath indexPath) const {
    return springHeight_ + shape_.pageWidth * ratios_.ratiosBefore(indexPath);
}

// Undoes the zoom, the spring and the page width in turn. With zoom 2, spring 1000 and width 400,
// an offset of 3200 gives (1600 - 1000) / 400 = 1.5, the top of the second page when the first has
// ratio 1.5. An offset within the spring gives the first page.
IndexPath StripReaderView::indexPathWithOffsetY(double y) const {
    const double zoom = zoomScale() > 0 ? zoomScale() : 1.0;
    const double r = (y / zoom - springHeight_) / shape_.pageWidth;
    if (r < 0) return {0, 0};
    return ratios_.pathAtRatio(r + kEdgeSlack);
}

void StripReaderView::scrollToOffsetY(double y) { setContentOffset({contentOffset().x, y}, true); }

// The page is recorded from the argument, not from the offset, which an animated scroll has not
// reached yet. The unnamed argument is ignored.
void StripReaderView::scrollToItemAtIndexPath(IndexPath indexPath, int, bool animated) {
    step_.reset();
    tapScrolling = true;
    setContentOffset({contentOffset().x, zoomScale() * itemYWithIndexPath(indexPath)}, animated);
    lastIndexPath = indexPath;
    downloadImagesByIndexPath(lastIndexPath);
}

void StripReaderView::stepTo(double y) {
    // Keeps the page the step leaves before `lastIndexPath` moves on;
    // `changeItemCountInfoWithSection` may need to anchor on it.
    step_ = Step{lastIndexPath, y};
    tapScrolling = true;
    scrollToOffsetY(y);
    // Taken from the target offset, so the cells there are made while the scroll is still under
    // way.
    lastIndexPath = indexPathWithOffsetY(y);
    downloadImagesByIndexPath(lastIndexPath);
}

// A step is one visible height less the margin, so a strip of the old view stays on screen: 800
// with a margin of 50 moves 750.
void StripReaderView::scrollLandscapeReaderToUpPage() {
    stepTo(contentOffset().y - shape_.visibleHeight + shape_.stepMargin);
}

void StripReaderView::scrollLandscapeReaderToDownPage() {
    stepTo(contentOffset().y + shape_.visibleHeight - shape_.stepMargin);
}

// The top is the end of the spring, not offset 0.
void StripReaderView::scrollLandscapeReaderToTop() { stepTo(springHeight_ * zoomScale()); }

void StripReaderView::scrollLandscapeReaderToBottom() { stepTo(contentSize().height - shape_.visibleHeight); }

void StripReaderView::changeToPageNum(long long pageNum) {
    // A page of the current chapter: never one of the chapter beside it.
    const long long count = ratios_.count(lastIndexPath.section);
    // Page numbers start at 1 and rows at 0. A section with no pages skips the clamp, whose upper
    // bound would lie below its lower one.
    if (count > 0) pageNum = std::clamp(pageNum, 1LL, count);
    const IndexPath target{lastIndexPath.section, static_cast<int>(pageNum - 1)};
    // A jump keeps its target page in place through a count change.
    step_.reset();
    scrollToOffsetY(zoomScale() * itemYWithIndexPath(target));
    lastIndexPath = target;
    downloadImagesByIndexPath(lastIndexPath);
}

// Picks an anchor page, changes the count, moves the spring so the anchor's top stays where it
// was, then lays everything out again. If section 0 grows from 1 to 20 pages of ratio 1.5 at width
// 400 while section 1 is shown, the sum above goes from 1.5 to 30 and the spring gives up 28.5 *
// 400 = 11400.
void StripReaderView::changeItemCountInfoWithSection(long long section, long long andNewCount) {
    if (section < 0) return;
    auto& manager = CurrentBookReadManager::shareCurrentBookReadManager();
    const long long old = ratios_.count(section);
    // The current page keeps its number within the new count and its place on screen. A step under
    // way whose page the chapter no longer has goes on instead from the page it started from
    // (renumbered so) to its offset, which now lies as far from that page.
    const bool currentGone = lastIndexPath.section == section && old > 0 &&
                             manager.pageNumberOfItem(lastIndexPath.row, old) > andNewCount;
    const bool fromStart = currentGone && step_ && isScrollingByItself() && !isDecelerating();
    const IndexPath anchor = fromStart ? step_->from : lastIndexPath;
    // Must be read before `setCount` changes the sums.
    const double anchorTop = ratios_.ratiosBefore(anchor);
    IndexPath anchorNow = anchor;
    if (anchor.section == section) {
        // Its chapter's last page when the chapter now ends before it.
        const long long page = old > 0 ? manager.pageNumberOfItem(anchor.row, old) : 1;
        anchorNow.row = static_cast<int>(manager.indexItemWithTotalPages(andNewCount, page));
    }
    ratios_.setCount(section, andNewCount);
    // New pages take the ratios already in their slots (the initial one when never set); the spring
    // takes up what changed above the anchored page.
    springHeight_ -= (ratios_.ratiosBefore(anchorNow) - anchorTop) * shape_.pageWidth;
    // A page the chapter no longer has loses its cell.
    for (const auto& cell : visibleCells()) {
        // These cells go before the layout: a row past the count is clamped to the section's end,
        // which would put them over the next section's first page.
        if (cell->indexPath.section != section || cell->indexPath.row < andNewCount) continue;
        cell->setDelegate({});
        cell->removeFromSuperview();
    }
    resetCellsPosition();
    resetScrollViewAndScrollContentViewHeight();
    if (fromStart) {
        step_->from = anchorNow;
        // Looked up before the refill below, which pushes the pages down and would make the same
        // offset mean an earlier place.
        lastIndexPath = indexPathWithOffsetY(step_->toY);
    } else {
        // The page a step started from moved with its chapter: it stays known when it anchored.
        if (step_ && step_->from.section == section) step_.reset();
        lastIndexPath = anchorNow;
    }
    refillSpringIfLow();
    downloadImagesByIndexPath(lastIndexPath);
}

// During a long glide the current page is updated only near whole screen distances from the
// target. With a visible height of 800, a target of 4000 and an offset of 1600, 3 screens remain
// and the page is taken; within the last screen the end handlers do it.
void StripReaderView::myScrollViewDidScroll() {
    const double q = (targetContentOffset.y - contentOffset().y) / shape_.visibleHeight;
    if (std::fabs(q) < 1) return;
    if (std::fabs(q - std::trunc(q)) > shape_.tolerance) return;
    const IndexPath p = indexPathWithOffsetY(contentOffset().y);
    if (p == lastIndexPath) return;
    lastIndexPath = p;
    downloadImagesByIndexPath(lastIndexPath);
}

void StripReaderView::myScrollViewDidEndDraggingWithNoDecelerate() {
    step_.reset();
    const IndexPath p = indexPathWithOffsetY(contentOffset().y);
    if (p == lastIndexPath) return;
    lastIndexPath = p;
    downloadImagesByIndexPath(lastIndexPath);
}

void StripReaderView::myScrollViewDidEndDecelerating() {
    step_.reset();
    // The offset marks the top of the screen, which may still lie on an earlier page when the
    // strip has reached its end.
    const IndexPath p = endsOnLastPage() ? ratios_.lastPath() : indexPathWithOffsetY(contentOffset().y);
    if (p == lastIndexPath) return;
    lastIndexPath = p;
    downloadImagesByIndexPath(lastIndexPath);
}

// Returns the cells attached to the content view, on screen or not. The list is a separate copy,
// so callers can remove cells while walking it.
std::vector<std::shared_ptr<DirureLandscapeCollectionCell>> StripReaderView::visibleCells() const {
    std::vector<std::shared_ptr<DirureLandscapeCollectionCell>> cells;
    if (!contentView_) return cells;
    for (const auto& view : contentView_->subviews()) {
        if (auto cell = std::dynamic_pointer_cast<DirureLandscapeCollectionCell>(view)) cells.push_back(cell);
    }
    return cells;
}

std::shared_ptr<DirureLandscapeCollectionCell> StripReaderView::cellForItemAtIndexPath(IndexPath indexPath) const {
    for (const auto& cell : visibleCells()) {
        if (cell->indexPath == indexPath) return cell;
    }
    return nullptr;
}

void StripReaderView::clearAllSubCells() {
    for (const auto& cell : visibleCells()) {
        cell->setDelegate({});
        cell->removeFromSuperview();
    }
}

double StripReaderView::imageRatioWithIndexPath(IndexPath indexPath) { return ratios_.ratio(indexPath); }

// Only the table changes here; cells and heights follow when the layout is next reset.
void StripReaderView::refreshImageRatioWithIndexPath(IndexPath indexPath, double andNewRatio) {
    ratios_.setRatio(indexPath, andNewRatio);
}

void StripReaderView::dirureLandscapeCollectionCell(DirureLandscapeCollectionCell& cell, double andOldRatio,
                                                    double andNewRatio) {
    // Only a page before the current one shifts it. At width 400, growth from 1.4 to 1.9 takes 200
    // from the spring; the current page and later ones grow downwards. The layout below reads
    // `ratios_`, so the new ratio has to be in the table by now.
    if (cell.indexPath < lastIndexPath) springHeight_ -= (andNewRatio - andOldRatio) * shape_.pageWidth;
    resetCellsPosition();
    resetScrollViewAndScrollContentViewHeight();
    refillSpringIfLow();
}

void StripReaderView::resetCellsPosition() {
    const double p = shape_.pageWidth;
    for (const auto& cell : visibleCells())
        cell->setFrame({0, itemYWithIndexPath(cell->indexPath), p, ratios_.ratio(cell->indexPath) * p});
}

// Bounds stay unzoomed while centre and content size are zoomed. A strip of 400 by 10000 at zoom 2
// is centred at (400, 10000) in content of 800 by 20000, so its scaled top left corner sits at the
// origin.
void StripReaderView::resetScrollViewAndScrollContentViewHeight() {
    const double zoom = zoomScale();
    const double height = unzoomedHeight();
    contentView_->setBounds({0, 0, shape_.pageWidth, height});
    contentView_->setCenter({shape_.pageWidth * zoom / 2, height * zoom / 2});
    setContentSize({shape_.pageWidth * zoom, height * zoom});
}

void StripReaderView::refillSpringIfLow() {
    if (springHeight_ >= kSpringLowScreens * screenHeight()) return;
    const double refill = kSpringScreens * screenHeight() - springHeight_;
    springHeight_ += refill;
    resetCellsPosition();
    resetScrollViewAndScrollContentViewHeight();
    // The offset moves by the same amount, in zoomed units and without animation, so the picture
    // on screen does not jump. It comes after the content has grown to make room for it.
    setContentOffset({contentOffset().x, contentOffset().y + refill * zoomScale()}, false);
}

// Keeps one page before the given page and up to `maxBackNum` after it. With 3, page (0, 4) as the
// last of its section and a longer section next, the range is (0, 3) to (1, 2).
void StripReaderView::downloadImagesByIndexPath(IndexPath indexPath) {
    for (const auto& cell : visibleCells()) {
        const long long d = ratios_.distance(indexPath, cell->indexPath);
        if (d > maxBackNum || d < -1) {
            cell->setDelegate({});
            cell->removeFromSuperview();
        }
    }
    const IndexPath first = ratios_.previous(indexPath);
    IndexPath last = indexPath;
    for (long long n = 0; n < maxBackNum; ++n) last = ratios_.next(last);
    auto& manager = CurrentBookReadManager::shareCurrentBookReadManager();
    const double p = shape_.pageWidth;
    // Needs the view to be owned by a shared pointer already. The weak pointer keeps a cell from
    // holding alive the view that holds it.
    std::weak_ptr<LandscapeCollectionCellDelegate> self =
        std::static_pointer_cast<StripReaderView>(shared_from_this());
    for (IndexPath path = first;;) {
        const auto priority = PageCellLoading::decodingPriority(path == indexPath);
        if (auto shown = cellForItemAtIndexPath(path)) {
            // A cell already there is not loaded again; it only gets its new turn, as the current
            // page may have changed.
            shown->imageRequest()->setDecodingPriority(priority);
        } else if (path.section < ratios_.sectionCount() && path.row < ratios_.count(path.section)) {
            if (auto cell = createWithXib<DirureLandscapeCollectionCell>()) {
                // Turn, delegate and frame are in place before the model is handed over, so
                // whatever that starts finds them set.
                cell->imageRequest()->setDecodingPriority(priority);
                cell->setDelegate(self);
                cell->setVisibleHeight(shape_.visibleHeight);
                cell->setFrame({0, itemYWithIndexPath(path), p, ratios_.ratio(path) * p});
                contentView_->addSubview(cell);
                cell->refreshCellWithModel(manager.getModelWithIndexPath(path), path);
            }
        }
        if (path == last) break;
        const IndexPath after = ratios_.next(path);
        // `next` returns the same path at the end of the book, which would otherwise loop for
        // ever.
        if (after == path) break;
        path = after;
    }
}
