/*
 * Lays three pages side by side in one horizontal scroll view and keeps the title strip, the
 * banner timers and the built pages in step with its offset. A tap on the strip and a swipe both
 * end in pageDidEnd, which turns the resting offset into a page index and passes it on. The pages
 * are added to myScrollView, so it has to be set up before the first of them. This controller owns
 * the strip and the pages, so what they call back through refers to it weakly.
 */
#include "discovery/bookcity/VBooksCityVC.h"

#include <cmath>

#include "core/util/LargeTouchView.h"
#include "discovery/bookcity/BookCityNavgationV.h"
#include "discovery/bookcity/BookCityRecommendV.h"
#include "discovery/bookcity/BookListVC.h"
#include "discovery/bookcity/RankingListTableVC.h"
#include "frame/AdvertisementJumpHelper.h"
#include "frame/ScreenRegistry.h"
#include "platform/device/Screen.h"
#include "platform/sdk/AnalyticsSDK.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBarController.h"

namespace ui = platform::ui;
using platform::Value;

// The scroll view is shared and may outlive this controller, so its delegate is cleared here. It
// is null when viewDidLoad never ran.
VBooksCityVC::~VBooksCityVC() {
    if (myScrollView) myScrollView->setDelegate({});
}

void VBooksCityVC::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupNavigatonView();
    setupScrollView();
    setupRecommendView();
}

void VBooksCityVC::setupNavigatonView() {
    const double width = platform::Screen::bounds().width;
    navEmbeddedView = ui::make<LargeTouchView>(ui::Rect{0, 0, 10, 10});
    navEmbeddedView->setBackgroundColor(platform::Color::clear());
    // The title view is only 10 by 10 points, so clipping would cut off nearly the whole strip. At
    // a screen width of 375 the strip, centred on x = 5, runs from -182.5 to 192.5 in this view.
    navEmbeddedView->setClipsToBounds(false);
    navigationV = BookCityNavgationV::initWithFrame(ui::Rect{0, 0, width, BookCityNavgationV::kHeight});
    navigationV->setAutoresizesSubviews(true);
    // The strip hangs around the tiny title view, centred on it; the container passes touches on.
    navigationV->setCenter({5, 5});
    navEmbeddedView->addSubview(navigationV);
    std::weak_ptr<VBooksCityVC> weak = std::dynamic_pointer_cast<VBooksCityVC>(shared_from_this());
    // The strip keeps this block and the controller keeps the strip; a strong capture would close
    // a cycle and neither would be freed.
    navigationV->block = [weak](long index) {
        auto self = weak.lock();
        if (!self || !self->myScrollView) return;
        // The scroll is animated, so its end arrives in scrollViewDidEndScrollingAnimation, where
        // a page not yet built gets built. With a width of 375, index 2 scrolls to x = 750.
        self->myScrollView->setContentOffset({static_cast<double>(index) * self->myScrollView->width(), 0}, true);
        self->adTureStartOrStop(index);
    };
}

void VBooksCityVC::setupScrollView() {
    const auto screen = platform::Screen::bounds();
    myScrollView = ui::make<ui::ScrollView>(ui::Rect{0, 0, screen.width, screen.height - 50});
    // The content is lower than the pager, so it never scrolls vertically.
    myScrollView->setContentSize({screen.width * kPageCount, screen.height - 60});
    myScrollView->setBackgroundColor(platform::Color::clear());
    myScrollView->setShowsHorizontalScrollIndicator(false);
    myScrollView->setShowsVerticalScrollIndicator(false);
    // Paging makes the view rest at whole multiples of its width, which pageDidEnd relies on when
    // it divides the offset by that width.
    myScrollView->setPagingEnabled(true);
    myScrollView->setBounces(false);
    myScrollView->setClipsToBounds(false);
    myScrollView->setDelegate(std::dynamic_pointer_cast<VBooksCityVC>(shared_from_this()));
    view()->addSubview(myScrollView);
}

void VBooksCityVC::setupRecommendView() {
    const auto screen = platform::Screen::bounds();
    recommendV = BookCityRecommendV::initWithFrame(ui::Rect{0, 0, screen.width, screen.height});
    recommendV->homeVC = weak_from_this();
    std::weak_ptr<VBooksCityVC> weak = std::dynamic_pointer_cast<VBooksCityVC>(shared_from_this());
    recommendV->adTapBlock = [weak](const std::shared_ptr<AdvertiseItem>& item, TarnAdvertiseCollectionView&) {
        auto self = weak.lock();
        // An item carrying a gdtAdItem is left alone here: it is neither counted in the analytics
        // event nor sent to the jump helper.
        if (!self || !item || item->gdtAdItem) return;
        platform::AnalyticsSDK::event(kEventId, "自家");
        AdvertisementJumpHelper::advertisementJumpWithItem(item, self);
    };
    // Loading starts after the tap block and homeVC are set, so banners that show at once already
    // have somewhere to report a tap.
    recommendV->loadDataFromLocalAndUpdate();
    auto frame = recommendV->frame();
    frame.origin.x = 0;
    recommendV->setFrame(frame);
    myScrollView->addSubview(recommendV);
}

void VBooksCityVC::setupRankingListView() {
    const double width = platform::Screen::bounds().width;
    rankingTableVC = std::make_shared<RankingListTableVC>();
    std::weak_ptr<VBooksCityVC> weak = std::dynamic_pointer_cast<VBooksCityVC>(shared_from_this());
    // A ranking tap becomes a comic list screen made by the registry and pushed on this
    // controller's navigation stack; without a navigation controller nothing is pushed.
    rankingTableVC->block = [weak](const std::string& title, const std::string& specialId) {
        auto self = weak.lock();
        if (!self) return;
        auto list = ScreenRegistry::makeScreen(ScreenKind::BooksList,
                                               Value{{"titleStr", title}, {"specialId", specialId}, {"prePage", 2}});
        if (auto nav = self->navigationController()) nav->pushViewController(list, true);
    };
    rankingTableVC->skipBlock = [weak](const std::shared_ptr<AdvertiseItem>& item) {
        if (auto self = weak.lock()) AdvertisementJumpHelper::advertisementJumpWithItem(item, self);
    };
    // Both blocks are assigned before the page's view is first asked for, so no tap can come from
    // the page while they are unset.
    auto page = rankingTableVC->view();
    auto frame = page->frame();
    // Slot 1 of the pager: the page starts one screen width in, at x = 375 on a 375-point screen.
    frame.origin.x = width;
    frame.size.width = width;
    page->setFrame(frame);
    myScrollView->addSubview(page);
}

void VBooksCityVC::setupSpecialView() {
    bookListCollectionVC = std::make_shared<BookListVC>();
    bookListCollectionVC->homeVC = weak_from_this();
    auto page = bookListCollectionVC->view();
    auto frame = page->frame();
    // Slot 2 of the pager, so x = 750 on a 375-point screen.
    frame.origin.x = 2 * platform::Screen::bounds().width;
    page->setFrame(frame);
    myScrollView->addSubview(page);
}

void VBooksCityVC::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->navigationBar().setBarTintColor(platform::Color::clear());
    // The strip goes on the tab bar controller's navigation item, not on this controller's own,
    // and is set again at each appearance.
    if (auto tabs = tabBarController()) tabs->navigationItem().setTitleView(navEmbeddedView);
}

void VBooksCityVC::refreshNavigationV() {
    setRightNavigationBarItem();
    setLeftNavigationBarItem();
}

void VBooksCityVC::setRightNavigationBarItem() {
    if (auto tabs = tabBarController()) tabs->navigationItem().setRightBarButtonItem(nullptr);
}

void VBooksCityVC::setLeftNavigationBarItem() {
    if (auto tabs = tabBarController()) tabs->navigationItem().setLeftBarButtonItem(nullptr);
}

// The null checks make repeated calls harmless: a page is built once and then kept, with its
// state, for the controller's lifetime. An index outside 0 to 2 does nothing.
void VBooksCityVC::turnViewControler(long index) {
    switch (index) {
        case 0:
            if (!recommendV) setupRecommendView();
            break;
        case 1:
            if (!rankingTableVC) setupRankingListView();
            break;
        case 2:
            if (!bookListCollectionVC) setupSpecialView();
            break;
        default:
            break;
    }
}

void VBooksCityVC::adTureStartOrStop(long index) {
    // Both timers are removed before one is added, so two carousels never advance together and a
    // repeated call for the same index doesn't stack timers. Index 2 leaves both stopped.
    if (recommendV && recommendV->customHeaderView) recommendV->customHeaderView->removeTimer();
    if (rankingTableVC && rankingTableVC->customHeaderView) rankingTableVC->customHeaderView->removeTimer();
    if (index == 0 && recommendV && recommendV->customHeaderView) recommendV->customHeaderView->addTimer();
    if (index == 1 && rankingTableVC && rankingTableVC->customHeaderView) rankingTableVC->customHeaderView->addTimer();
}

void VBooksCityVC::pageDidEnd(ui::ScrollView& scrollView) {
    const double width = scrollView.width();
    // The cast drops the fraction: an offset of 750 at width 375 gives 2, and 700 would give 1. A
    // view without width counts as page 0 instead of dividing by zero.
    const long index = width > 0 ? static_cast<long>(scrollView.contentOffset().x / width) : 0;
    navigationV->updateNavigationLineView(index);
    adTureStartOrStop(index);
    turnViewControler(index);
}

// A swipe ends here and a scroll started by the strip ends in the method below; both are needed
// for the two ways of turning a page to have the same effect.
void VBooksCityVC::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) { pageDidEnd(scrollView); }

void VBooksCityVC::scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) { pageDidEnd(scrollView); }
