/*
 * Runs an endless banner pager by repeating the same list in many sections and returning to the
 * middle one at every automatic step. A load stores the list, reloads the pager and, for two or
 * more banners, starts the timer, whose ticks call `unlimitedScrollFirstLoad(false)`. Dragging
 * stops the timer and letting go starts a new one. The pager asks this object for its cells, and
 * filling a cell also updates the title and the page indicator. `innerData_` is what all these
 * paths share, so each checks its index or size against it.
 */
#include "frame/TarnAdvertiseCollectionView.h"

#include <algorithm>

#include "core/util/UIViewConstraint.h"
#include "frame/TarnAdvertiseCell.h"
#include "platform/device/Screen.h"

namespace ui = platform::ui;

// The two steps cannot be merged into the constructor: `build` needs `shared_from_this`, which
// works only once a shared pointer owns the object.
std::shared_ptr<TarnAdvertiseCollectionView> TarnAdvertiseCollectionView::initWithFrame(const platform::Rect& frame) {
    auto view = ui::make<TarnAdvertiseCollectionView>(frame);
    view->build();
    return view;
}

std::shared_ptr<TarnAdvertiseCollectionView> TarnAdvertiseCollectionView::initWithCoder(
    const platform::Rect& describedFrame) {
    return initWithFrame(describedFrame);
}

TarnAdvertiseCollectionView::TarnAdvertiseCollectionView(const platform::Rect& frame) : ui::View(frame) {
    setBackgroundColor(platform::Color::white());
    double screenWidth = platform::Screen::bounds().width;

    layout_ = std::make_shared<ui::CollectionViewFlowLayout>();
    layout_->scrollDirection = ui::CollectionViewFlowLayout::ScrollDirection::Horizontal;
    layout_->sectionInset = {};
    layout_->minimumInteritemSpacing = 0;
    layout_->minimumLineSpacing = 0;
    collectionView_ = ui::make<ui::CollectionView>(ui::Rect{0, 0, screenWidth, frame.size.height}, layout_);
    collectionView_->setPagingEnabled(true);
    collectionView_->setShowsHorizontalScrollIndicator(false);
    collectionView_->setBackgroundColor(platform::Color::white());
    TarnAdvertiseCell::registerNib();
    collectionView_->registerNibForCell(TarnAdvertiseCell::kNibName, kCellIdentifier);
    addSubview(collectionView_);

    titleBgView_ = ui::make<ui::View>(ui::Rect{0, frame.size.height - kTitleStripHeight, screenWidth, kTitleStripHeight});
    titleBgView_->setBackgroundColor(platform::Color::rgb(161, 199, 24));
    titleBgView_->setOpaque(true);
    slideTitleLabel_ = ui::make<ui::Label>(ui::Rect{10, 0, screenWidth - 20, kTitleStripHeight});
    slideTitleLabel_->setBackgroundColor(platform::Color::clear());
    slideTitleLabel_->setTextColor(platform::Color::white());
    slideTitleLabel_->setFont(platform::Font::systemFontOfSize(13));
    titleBgView_->addSubview(slideTitleLabel_);
    // The page indicator shows the thumbs "bookcity_ad_sel" (current) and "bookcity_ad_nor", 6 apart.
    pageControl_ = ui::make<ui::PageControl>(ui::Rect{0, kTitleStripHeight - 22, 0, 18});
    pageControl_->setThumbImages("bookcity_ad_sel", "bookcity_ad_nor", 6);
    pageControl_->setCurrentPage(0);
    titleBgView_->addSubview(pageControl_);
    titleBgView_->setHidden(hiddenTitleView_);
    addSubview(titleBgView_);
}

TarnAdvertiseCollectionView::~TarnAdvertiseCollectionView() {
    // The timer repeats, so it is stopped along with the view.
    if (timer_) timer_->invalidate();
}

void TarnAdvertiseCollectionView::build() {
    auto self = std::static_pointer_cast<TarnAdvertiseCollectionView>(shared_from_this());
    collectionView_->setDataSource(self);
    collectionView_->setDelegate(self);
}

void TarnAdvertiseCollectionView::setFrame(const platform::Rect& frame) {
    ui::View::setFrame(frame);
    // Only the height follows; the pager keeps the screen width it was built with.
    if (collectionView_) collectionView_->setHeight(frame.size.height);
}

void TarnAdvertiseCollectionView::setConstraintHeight(double height) {
    ::setConstraintHeight(*this, height);
    if (collectionView_) collectionView_->setHeight(height);
}

void TarnAdvertiseCollectionView::loadFocusImageWithData(const std::vector<std::shared_ptr<AdvertiseItem>>& data,
                                                         platform::Size itemSize) {
    titleBgView_->setHidden(hiddenTitleView_);
    // Stopped before the list changes, also for an empty list. The old banners then stand still
    // until a drag ends, which starts the timer again if there are at least two.
    if (timer_) removeTimer();
    layout_->itemSize = itemSize;
    collectionView_->collectionViewLayout()->invalidateLayout();
    if (!data.empty()) {
        innerData_ = data;
        if (innerData_.size() == 1) {
            // A single banner has nowhere to go, so it gets neither scrolling nor a timer.
            collectionView_->setScrollEnabled(false);
            collectionView_->reloadData();
        } else {
            collectionView_->setScrollEnabled(true);
            collectionView_->reloadData();
            addTimer();
            // Comes after the reload, since it works out the position from the new list.
            unlimitedScrollFirstLoad(true);
        }
    }
    layoutTitleStrip();
}

void TarnAdvertiseCollectionView::layoutTitleStrip() {
    int n = static_cast<int>(innerData_.size());
    double screenWidth = platform::Screen::bounds().width;
    pageControl_->setNumberOfPages(n);
    // Allows 11 points per page and keeps 5 free at the right edge. With 3 banners on a 320-point
    // screen the indicator is 33 wide and starts at 282; the title is 267 wide from x = 10 and
    // ends at 277, 5 points before it.
    double pageWidth = 11.0 * n;
    pageControl_->setFrame(ui::Rect{screenWidth - pageWidth - 5, titleBgView_->height() - 22, pageWidth, 18});
    slideTitleLabel_->setWidth(screenWidth - pageWidth - 20);
    pageControl_->setHidden(n == 1);
}

void TarnAdvertiseCollectionView::addTimer() {
    if (innerData_.size() <= 1) return;
    // Any running timer is replaced, so repeated calls never leave two advancing the pager, and
    // the full interval starts over.
    if (timer_) timer_->invalidate();
    // Held weakly, so that the timer does not keep the carousel alive; a tick after its end does
    // nothing.
    std::weak_ptr<ui::View> weak = weak_from_this();
    timer_ = platform::Timer::scheduled(kInterval, true, [weak] {
        if (auto self = std::static_pointer_cast<TarnAdvertiseCollectionView>(weak.lock())) self->unlimitedScrollFirstLoad(false);
    });
}

void TarnAdvertiseCollectionView::removeTimer() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

ui::IndexPath TarnAdvertiseCollectionView::currentIndexPath() {
    // Brings the layout up to date first, as the visible items may otherwise date from before a
    // reload or scroll.
    collectionView_->layoutIfNeeded();
    auto visible = collectionView_->indexPathsForVisibleItems();
    if (visible.empty()) return {0, 0};
    auto bounds = collectionView_->bounds();
    ui::Point centre{bounds.midX(), bounds.midY()};
    // During a swipe two banners can be visible, and the one under the centre counts. With pages
    // 320 wide and the pager at 640, the centre is 800, inside the third page (640 to 960).
    for (const auto& path : visible) {
        auto attributes = collectionView_->layoutAttributesForItemAtIndexPath(path);
        if (attributes && attributes->frame.contains(centre)) return path;
    }
    return visible.back();
}

void TarnAdvertiseCollectionView::unlimitedScrollFirstLoad(bool first) {
    int n = static_cast<int>(innerData_.size());
    if (n == 0) return;
    int i = currentIndexPath().row;
    // After a shorter list replaced the one on show, the banner index on show may lie beyond it.
    if (i >= n) i = 0;
    // Jumps without animation to the same banner in the middle section, which looks unchanged but
    // restores the room for paging on both sides. Only the second scroll below is animated.
    collectionView_->scrollToItemAtIndexPath(ui::IndexPath::forItem(i, kMiddleSection), ui::CollectionView::ScrollPosition::Left,
                                             false);
    ui::IndexPath target = ui::IndexPath::forItem(0, kMiddleSection);
    // After the last banner the step goes on to the next section instead of running back through
    // the list. With 3 banners, index 2 leads to item 0 of section 51; the next tick first returns
    // to item 0 of section 50 and then moves to item 1.
    if (!first) target = i + 1 == n ? ui::IndexPath::forItem(0, kMiddleSection + 1) : ui::IndexPath::forItem(i + 1, kMiddleSection);
    collectionView_->scrollToItemAtIndexPath(target, ui::CollectionView::ScrollPosition::Left, true);
}

// With 100 sections, 50 lie before the middle one and 49 after it; 3 banners give 150 pages before
// it.
int TarnAdvertiseCollectionView::numberOfSectionsInCollectionView(ui::CollectionView&) { return kSections; }

int TarnAdvertiseCollectionView::collectionViewNumberOfItemsInSection(ui::CollectionView&, int) {
    return static_cast<int>(innerData_.size());
}

std::shared_ptr<ui::CollectionViewCell> TarnAdvertiseCollectionView::collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                                                         ui::IndexPath path) {
    auto cell = view.dequeueReusableCellWithReuseIdentifier(kCellIdentifier, path);
    auto banner = std::dynamic_pointer_cast<TarnAdvertiseCell>(cell);
    if (!banner) return cell;
    banner->setY(0);
    // Uses the carousel's present height, which may differ from the item size given at the last
    // load.
    banner->setHeight(height());
    int i = path.item();
    if (i >= 0 && i < static_cast<int>(innerData_.size())) {
        banner->setAdvertise(innerData_[i]);
        // The strip is one view shared by all banners, so it takes the title and page of the cell
        // filled last. While it is hidden, both updates are skipped.
        if (!hiddenTitleView_) {
            slideTitleLabel_->setText(innerData_[i]->title);
            pageControl_->setCurrentPage(i);
        }
    }
    return cell;
}

void TarnAdvertiseCollectionView::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, ui::IndexPath path) {
    int i = path.item();
    // A path outside the present list is dropped before it is used as an index.
    if (i < 0 || i >= static_cast<int>(innerData_.size())) return;
    if (auto delegate = advertiseDelegate_.lock()) delegate->advertiseCollectionView(*this, innerData_[i]);
}

// Keeps an automatic step from moving the pager under the finger.
void TarnAdvertiseCollectionView::scrollViewWillBeginDragging(ui::ScrollView&) { removeTimer(); }

// Starts a full interval from the moment of release, whether or not the pager is still gliding;
// `addTimer` itself declines for fewer than two banners.
void TarnAdvertiseCollectionView::scrollViewDidEndDragging(ui::ScrollView&, bool) { addTimer(); }
