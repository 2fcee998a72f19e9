/*
 * Runs a two-tab picture board. loadDataFormDBCache shows cached or kept rows and, when none are
 * kept, asks for page 1; the footer asks for the pages after it, and both end in requestPage's
 * answer block, which replaces or extends `data`. `category`, `data`, `currentPage` and `pages_`
 * describe one list and have to change together, so tab switches, resets and finished posts all
 * lead back to the load step. Rows, last page and offset go to WallPaperOrDIYManager when an
 * answer changes the rows and when a scroll ends. Praise changes the shared record first and takes
 * it back on failure.
 */
#include "diy/boards/WallPaperOrDIYVC.h"

#include <algorithm>
#include <cmath>

#include "core/net/CommunityNotifications.h"
#include "core/net/NetworkService.h"
#include "core/net/PostNewTopicRequest.h"
#include "core/store/GlobalUserInfo.h"
#include "core/util/CLMsgBox.h"
#include "core/util/M2DeviceHelper.h"
#include "core/util/Tool.h"
#include "core/util/UIControlBlock.h"
#include "diy/boards/BoardCategory.h"
#include "diy/boards/CircleCollectionCell.h"
#include "diy/boards/WallPaperOrDIYManager.h"
#include "diy/boards/WallPaperReusableView.h"
#include "frame/AdvertisementJumpHelper.h"
#include "frame/PicturePostRouter.h"
#include "frame/PostTopicRouter.h"
#include "frame/ScreenRegistry.h"
#include "frame/TarnAdvertiseCollectionView.h"
#include "platform/device/Screen.h"
#include "platform/graphics/Image.h"
#include "platform/sdk/AnalyticsSDK.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/LoadMoreFooter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace ui = platform::ui;
using platform::Value;

namespace {

constexpr const char* kEventId = "circle_related";

const platform::Color kChosenTabTitle = platform::Color::rgb(231, 55, 12);

// A template picture is drawn in the tint colour of the view that shows it, which initViews sets
// to white for the tabs.
platform::Image tinted(const std::string& picture) {
    return platform::Image::named(picture).withRenderingMode(platform::Image::RenderingMode::AlwaysTemplate);
}

// Used for the layout and for the cell sizes, which have to agree: with two different counts the
// heights would be worked out for a column of another width.
int columnCount() { return M2DeviceHelper::isIpadSeries() ? 3 : 2; }

// Does nothing when the router or registry gave no screen, or when `from` stands in no navigation
// controller, so callers can pass on what they got untested.
void pushScreen(const std::shared_ptr<ui::ViewController>& from, const std::shared_ptr<ui::ViewController>& screen) {
    if (!from || !screen) return;
    if (auto nav = from->navigationController()) nav->pushViewController(screen, true);
}

}  // namespace

WallPaperOrDIYVC::Services WallPaperOrDIYVC::Services::network() {
    Services s;
    s.recordsPage = [](int category, long long page, RecordsBlock block) {
        NetworkService::getWallPaperOrComicDIYRecordsWithCategory(category, page, std::move(block));
    };
    s.advertiseList = [](const std::string& platformId, const std::string& groupId, AdsBlock block) {
        NetworkService::advertiseListWithPlatform(platformId, groupId, std::move(block));
    };
    // The reply's value is dropped and just the error passed on: the record's count has already
    // been changed by the time the answer comes.
    s.praise = [](bool like, const std::string& discussId, DoneBlock block) {
        NetworkService::discussLikeOrUnlike(like, discussId, [block = std::move(block)](const Value&, const ErrorText& error) {
            if (block) block(error);
        });
    };
    return s;
}

WallPaperOrDIYVC::WallPaperOrDIYVC() = default;

WallPaperOrDIYVC::~WallPaperOrDIYVC() {
    // Null on a screen whose view was never loaded, since initViews makes the grid.
    if (collectionView) {
        collectionView->setDataSource({});
        collectionView->setDelegate({});
    }
}

// shared_from_this needs a living shared_ptr owner and throws in the constructor or destructor.
// That is why the grid and the tabs are wired in initViews, and why the screen has to be made with
// make_shared.
std::shared_ptr<WallPaperOrDIYVC> WallPaperOrDIYVC::self() {
    return std::static_pointer_cast<WallPaperOrDIYVC>(shared_from_this());
}

void WallPaperOrDIYVC::setRightNavigationBarItem() {
    auto button = ui::make<ui::Button>(ui::Rect{0, 0, 40, 40});
    const auto image = platform::Image::named("v3_post_topic_sel");
    button->setImage(image, ui::ControlStates::Normal);
    button->setImage(image, ui::ControlStates::Highlighted);
    button->setTitleColor(platform::Color::black(), ui::ControlStates::Normal);
    // The button ends up in this screen's own navigation item, so a strong capture would let the
    // screen keep itself alive.
    std::weak_ptr<WallPaperOrDIYVC> weak = self();
    handleControlEvent(*button, ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto s = weak.lock()) s->uploadButtonClick();
    });
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withCustomView(button));
}

void WallPaperOrDIYVC::viewDidLoad() {
    BaseVC::viewDidLoad();
    // The grid has to exist before the load step touches it. The footer is added after that step,
    // which therefore tests for a missing footer.
    initViews();
    loadDataFormDBCache(true);
    loadMoreData();
    // Held weakly by the three observers: the center is shared by the whole process, and a strong
    // capture there would keep the screen alive after it was closed.
    std::weak_ptr<WallPaperOrDIYVC> weak = self();
    auto& center = platform::NotificationCenter::defaultCenter();
    observers_.push_back(center.addObserver(community::kNotificationCircleAddGood, [weak](const auto&) {
        if (auto s = weak.lock()) s->onCircleAddGood();
    }));
    observers_.push_back(center.addObserver(community::kNotificationCircleSendTop, [weak](const auto&) {
        if (auto s = weak.lock()) s->onCircleSendTop();
    }));
    observers_.push_back(center.addObserver(community::kNotificationCircleDelete, [weak](const auto&) {
        if (auto s = weak.lock()) s->onCircleDelete();
    }));
}

void WallPaperOrDIYVC::viewWillAppear(bool animated) {
    BaseVC::viewWillAppear(animated);
    platform::AnalyticsSDK::event(kEventId, category == 0 ? "壁纸精品" : "涂鸦精品");
}

void WallPaperOrDIYVC::initViews() {
    const auto screen = platform::Screen::bounds();
    view()->setBackgroundColor(platform::Color::rgb(247, 245, 248));

    navigationTitleView = ui::make<ui::View>(ui::Rect{0, 0, 160, 30});
    const auto tab = [&](double x, const std::string& caption, const platform::Image& normal, const platform::Image& selected) {
        auto button = ui::make<ui::Button>(ui::Rect{x, 0, 80, 30});
        button->setTitle(caption, ui::ControlStates::Normal);
        button->setTitleColor(platform::Color::white(), ui::ControlStates::Normal);
        // The chosen tab's picture is white: its title takes the accent colour to show on it.
        button->setTitleColor(kChosenTabTitle, ui::ControlStates::Selected);
        // Selected and Highlighted together count as a state of their own, that of the chosen tab
        // while it is pressed, so its title colour and picture are set for the pair as well.
        button->setTitleColor(kChosenTabTitle, ui::ControlStates::Selected | ui::ControlStates::Highlighted);
        button->titleLabel()->setFont(platform::Font::systemFontOfSize(14));
        button->setBackgroundImage(normal, ui::ControlStates::Normal);
        button->setBackgroundImage(selected, ui::ControlStates::Selected);
        button->setBackgroundImage(selected, ui::ControlStates::Selected | ui::ControlStates::Highlighted);
        button->setTintColor(platform::Color::white());
        navigationTitleView->addSubview(button);
        return button;
    };
    goodButton = tab(0, "精品", tinted("shelf_left_nor"), tinted("shelf_left_sel"));
    trendButton = tab(80, "动态", tinted("shelf_right_nor"), tinted("shelf_right_sel"));
    const bool good = board::isGood(category);
    goodButton->setSelected(good);
    trendButton->setSelected(!good);
    navigationItem().setTitleView(navigationTitleView);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);

    layout = std::make_shared<ui::WaterfallLayout>();
    // A placeholder height until applyAds sets the banner's. The banner is asked for in
    // configHeader, so nothing is requested until the grid wants a header.
    layout->headerHeight = 1;
    layout->minimumColumnSpacing = 10;
    layout->minimumInteritemSpacing = 10;
    layout->sectionInset = {10, 10, 10, 10};
    layout->columnCount = columnCount();
    // The grid starts 64 down and takes the rest of the screen; on a screen lower than that its
    // height is 0 and not negative.
    collectionView = ui::make<ui::CollectionView>(ui::Rect{0, 64, screen.width, std::max(0.0, screen.height - 64)}, layout);
    collectionView->setBackgroundColor(platform::Color::clear());
    collectionView->registerClassForCell<CircleCollectionCell>(CircleCollectionCell::kIdentifier);
    collectionView->registerClassForSupplementaryView<WallPaperReusableView>(ui::elementKindSectionHeader,
                                                                             WallPaperReusableView::kIdentifier);
    auto me = self();
    layout->setDelegate(me);
    collectionView->setDataSource(me);
    collectionView->setDelegate(me);
    view()->addSubview(collectionView);

    std::weak_ptr<WallPaperOrDIYVC> weak = me;
    handleControlEvent(*goodButton, ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto s = weak.lock()) s->goodButtonClick();
    });
    handleControlEvent(*trendButton, ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto s = weak.lock()) s->trendButtonClick();
    });
}

// ---- loading ----

void WallPaperOrDIYVC::loadDataFormDBCache(bool fromStart) {
    // A new load: answers of the list as it was are dropped, and a pull-up still on its way ends here.
    pages_.restart();
    if (auto footer = collectionView->loadMoreFooter()) footer->endRefreshing();
    if (fromStart || Tool::getNetWorkType() == 0) {
        data = board::cachedResultFromDB(category);
        collectionView->reloadData();
    }
    auto& manager = WallPaperOrDIYManager::sharedWallPaperOrDIYManager();
    if (manager.needReloadDataForCategory(category)) {
        // The tab's kept rows hold its pages up to the kept one: a pull-up asks the page after it.
        const auto* item = manager.itemWithCategory(category);
        currentPage = pages_.showTab(static_cast<long long>(item->currentPage));
        data = item->dataList;
        collectionView->reloadData();
        // Lays out the restored rows first, so that the offset is applied to their height and not
        // to that of the list shown before.
        collectionView->layoutIfNeeded();
        collectionView->setContentOffset(item->contentOffset, false);
        return;
    }
    // What the cache shows stands in until page 1 replaces it.
    pages_.setEndPage(0);
    // selectTab and resetAndReloadData clear `data` but leave the grid alone, so this reload is
    // what takes the old rows off it while page 1 is on its way.
    collectionView->reloadData();
    currentPage = 1;
    requestPage(1);
}

void WallPaperOrDIYVC::loadMoreData() {
    std::weak_ptr<WallPaperOrDIYVC> weak = self();
    collectionView->setLoadMoreFooter(ui::LoadMoreFooter::footerWithRefreshingBlock([weak] {
        auto s = weak.lock();
        if (!s) return;
        // The counter names the page being asked for, which may still fail. What gets saved is
        // pages_.endPage(), and the answer block sets the counter again from its outcome.
        s->currentPage = s->pages_.nextPage(s->currentPage);
        s->requestPage(s->currentPage);
    }));
}

void WallPaperOrDIYVC::requestPage(long long page) {
    if (!services.recordsPage) return;
    std::weak_ptr<WallPaperOrDIYVC> weak = self();
    const int askedCategory = category;
    // Taken before the call and captured by value along with the category: by the time the answer
    // comes, `category` and `pages_` may describe another list.
    const auto ticket = pages_.ticketFor(page);
    services.recordsPage(askedCategory, page, [weak, askedCategory, ticket](const std::optional<Records>& records,
                                                                            const ErrorText& error) {
        auto s = weak.lock();
        if (!s) return;
        // An answer for a tab left since, or for a list reset since, is dropped.
        if (s->category != askedCategory || !s->pages_.current(ticket)) return;
        // Placed after the check above, so that a dropped answer does not end a pull-up that
        // belongs to the newer list. The old list's pull-up was already ended by
        // loadDataFormDBCache.
        if (auto footer = s->collectionView->loadMoreFooter()) footer->endRefreshing();
        // A failure or a reply that is no list of records leaves the list as it is: the next pull-up
        // asks the same page.
        const auto outcome = s->pages_.answer(ticket, s->currentPage, !error && records.has_value());
        // Taken over ahead of the error return, because a failed answer settles the counter too.
        s->currentPage = outcome.counter;
        if (error || !records) {
            s->showHUD(kLoadFailed, 1.0);
            return;
        }
        if (outcome.use == PagedAnswers::Use::Replace) {
            // An empty first page changes nothing: the rows on show, the cached page and the kept
            // state all stay.
            if (records->empty()) return;
            // Stored under the category that was asked for. Later pages are appended below without
            // being cached, so a start from the cache shows the first page alone.
            board::cacheToDBWithResult(*records, askedCategory);
            s->data = *records;
            s->collectionView->setContentOffset({0, 0}, false);
            s->collectionView->reloadData();
            s->updateDataWithNewResult(s->data, s->pages_.endPage(), {0, 0});
            return;
        }
        if (outcome.use == PagedAnswers::Use::Drop) return;
        if (records->empty()) {
            s->showHUD(kNoMore, 1.0);
            return;
        }
        s->data.insert(s->data.end(), records->begin(), records->end());
        s->collectionView->reloadData();
        s->saveState();
    });
}

void WallPaperOrDIYVC::updateDataWithNewResult(const Records& result, long long page, platform::Point contentOffset) {
    WallPaperOrDIYItem item;
    // The kept page is unsigned, and a negative one cast as it stands would turn into a huge
    // number (-1 into 18446744073709551615), so it is held at 0 or above.
    item.currentPage = static_cast<unsigned long long>(std::max(0LL, page));
    // Copies the list but shares its records, so a praise made on the board afterwards shows in
    // the kept list too, without another save.
    item.dataList = result;
    item.contentOffset = contentOffset;
    WallPaperOrDIYManager::sharedWallPaperOrDIYManager().updateItemWithNewItem(item, category);
}

// Saves the tab's rows and the last page they hold, never a page still on its way (a drag that starts a
// pull-up ends before its answer comes, and that answer may fail or come after the tab was left).
void WallPaperOrDIYVC::saveState() { updateDataWithNewResult(data, pages_.endPage(), collectionView->contentOffset()); }

void WallPaperOrDIYVC::scrollViewDidEndDragging(ui::ScrollView&, bool) { saveState(); }

// A drag let go at speed rolls on, and the offset saved at its end is then out of date; this saves
// the place where the grid comes to rest.
void WallPaperOrDIYVC::scrollViewDidEndDecelerating(ui::ScrollView&) { saveState(); }

void WallPaperOrDIYVC::showHUD(const std::string& text, double duration) {
    CLMsgBox::sharedInstance().showHUDTextOnly(text, duration, view());
}

// ---- tabs and events ----

void WallPaperOrDIYVC::goodButtonClick() { selectTab(true); }

void WallPaperOrDIYVC::trendButtonClick() { selectTab(false); }

void WallPaperOrDIYVC::selectTab(bool good) {
    // A tap on the chosen tab is ignored and leaves its rows and scroll offset alone.
    if ((good ? goodButton : trendButton)->isSelected()) return;
    goodButton->setSelected(good);
    trendButton->setSelected(!good);
    // Setting the offset to its own value without animation halts a roll still under way. This
    // comes before `category` changes, so that the old list's movement does not run on into the
    // new tab.
    collectionView->setContentOffset(collectionView->contentOffset(), false);
    // The board stays and the tab changes: from 0 (wallpapers best) the newest tab is 1, from 2
    // (DIY best) it is 3.
    category = good ? board::goodOf(category) : board::trendOf(category);
    platform::AnalyticsSDK::event(kEventId, board::tabLabel(category));
    data.clear();
    loadDataFormDBCache(false);
}

void WallPaperOrDIYVC::resetAndReloadData() {
    data.clear();
    // Has to come before the load step, which would otherwise find the kept rows and restore the
    // old list instead of asking for page 1.
    WallPaperOrDIYManager::sharedWallPaperOrDIYManager().resetItemForCategory(category);
    loadDataFormDBCache(false);
}

void WallPaperOrDIYVC::uploadTopicSuccess() {
    showHUD(kUploaded, 1.2);
    // The buttons are set here and not through selectTab, which returns early when the newest tab
    // is already chosen and would then leave the new post unloaded.
    goodButton->setSelected(false);
    trendButton->setSelected(true);
    // Changed before the reset, which works on whatever `category` names at that moment.
    category = board::trendOf(category);
    resetAndReloadData();
}

void WallPaperOrDIYVC::onCircleAddGood() {
    // From the newest tab this moves to the best one; on the best tab the selection stays. Either
    // way the best list is reset and loaded again.
    if (!goodButton->isSelected()) {
        goodButton->setSelected(true);
        trendButton->setSelected(false);
        category = board::goodOf(category);
    }
    resetAndReloadData();
}

void WallPaperOrDIYVC::onCircleSendTop() { resetAndReloadData(); }

void WallPaperOrDIYVC::onCircleDelete() { resetAndReloadData(); }

void WallPaperOrDIYVC::uploadButtonClick() {
    // Without a login the tap ends at the login screen; the post is not taken up again afterwards,
    // so the user has to tap once more.
    if (!GlobalUserInfo::sharedInstance().isLogin()) {
        pushScreen(self(), ScreenRegistry::makeScreen(ScreenKind::Login, Value::object()));
        return;
    }
    auto request = std::make_shared<PostNewTopicRequest>();
    request->communityId = board::communityId(category);
    // The request carries this screen as its home, the role in which uploadTopicSuccess reports
    // the finished post and reloads the newest tab.
    request->homeVC = self();
    platform::AnalyticsSDK::event("post_topic_related", board::isWallPaper(category) ? "壁纸" : "DIY");
    PostTopicRouter::showPostTopicViewWithHomeVc(self(), request);
}

// ---- grid ----

platform::Size WallPaperOrDIYVC::itemSize(const CommunityItem& item, double screenWidth, int columns) {
    // A column count below 1 is taken as 1, which keeps the division below from dividing by zero.
    const int n = std::max(1, columns);
    // The 20 is the section inset on both sides and the 10 the gap between columns, so both have
    // to follow the layout set up in initViews. On a 320 wide screen with 2 columns a cell is (320
    // - 20 - 10) / 2 = 145 wide.
    const double w = (screenWidth - 20 - (n - 1) * 10) / n;
    const double pw = item.contentImageWidth;
    const double ph = item.contentImageHeight;
    // A width or height of 0 (or no usable size) has no ratio: the default one stands in.
    if (!(pw > 0) || !(ph > 0) || !std::isfinite(pw) || !std::isfinite(ph)) return {w, w * kDefaultRatio};
    // The ratio in single precision; sizes beyond it (a width that rounds to 0, a height that
    // overflows) give no ratio or an unbounded one: bounded, or the default when there is none.
    const float ratio = static_cast<float>(ph) / static_cast<float>(pw);
    // Caught before std::clamp, whose comparisons are all false for NaN and would let it through
    // as a height.
    if (std::isnan(ratio)) return {w, w * kDefaultRatio};
    // The bound holds for the picture, and the strip is added after it. At 145 wide, a 600 by 900
    // picture gives 145 * 1.5 + 30 = 247.5, while a 10 by 1000 one is held to 145 * 16 + 30 =
    // 2350.
    return {w, w * std::clamp(static_cast<double>(ratio), 0.0, kMaxPictureRatio) + CircleCollectionCell::kStripHeight};
}

// A 320 wide screen gives 320 * 21 / 64 = 105.
double WallPaperOrDIYVC::bannerHeight(double screenWidth) { return screenWidth * kBannerRatio; }

int WallPaperOrDIYVC::collectionViewNumberOfItemsInSection(ui::CollectionView&, int) { return static_cast<int>(data.size()); }

std::shared_ptr<ui::CollectionViewCell> WallPaperOrDIYVC::collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                                               ui::IndexPath path) {
    auto cell = std::dynamic_pointer_cast<CircleCollectionCell>(
        view.dequeueReusableCellWithReuseIdentifier(CircleCollectionCell::kIdentifier, path));
    if (!cell) return nullptr;
    cell->delegate = self();
    // A tab switch or reset clears `data` before the grid is reloaded, so a path may point past
    // its end. The size and tap callbacks make the same check.
    if (path.item() >= 0 && path.item() < static_cast<int>(data.size()))
        cell->configWithItem(data[static_cast<std::size_t>(path.item())]);
    return cell;
}

platform::Size WallPaperOrDIYVC::collectionViewWaterfallSizeForItemAtIndexPath(ui::CollectionView&, ui::WaterfallLayout&,
                                                                               ui::IndexPath path) {
    const double width = platform::Screen::bounds().width;
    if (path.item() < 0 || path.item() >= static_cast<int>(data.size()) || !data[static_cast<std::size_t>(path.item())])
        return itemSize(CommunityItem{}, width, columnCount());
    return itemSize(*data[static_cast<std::size_t>(path.item())], width, columnCount());
}

std::shared_ptr<ui::CollectionReusableView> WallPaperOrDIYVC::collectionViewViewForSupplementaryElementOfKind(
    ui::CollectionView& view, const std::string& kind, ui::IndexPath path) {
    if (kind != ui::elementKindSectionHeader) return nullptr;
    auto header = view.dequeueReusableSupplementaryViewOfKind(kind, WallPaperReusableView::kIdentifier, path);
    if (auto banner = std::dynamic_pointer_cast<WallPaperReusableView>(header)) configHeader(*banner);
    return header;
}

void WallPaperOrDIYVC::configHeader(WallPaperReusableView& header) {
    std::weak_ptr<WallPaperOrDIYVC> weak = self();
    // The block is handed the header that was tapped and reads its `advertise` then, so a reused
    // header opens the banner it holds at that time.
    header.tapBlock = [weak](WallPaperReusableView& tapped) {
        if (auto s = weak.lock()) s->tapEvent(tapped);
    };
    const int asked = category;
    // An empty list counts as an answer too: it is applied here and not asked for again.
    if (ads_.count(asked)) return applyAds(header, asked);
    // The banner group is asked for once per screen and category, not at every reload (again after
    // a failure).
    if (!adsAsked_.insert(asked).second || !services.advertiseList) return;
    services.advertiseList(M2DeviceHelper::isIpadSeries() ? "3" : "2", board::adGroupId(asked),
                           [weak, asked](const std::optional<std::vector<std::shared_ptr<AdvertiseItem>>>& list,
                                         const ErrorText& error) {
                               auto s = weak.lock();
                               if (!s) return;
                               if (error) {
                                   // Forgotten, so that the next header asks again.
                                   s->adsAsked_.erase(asked);
                                   s->showHUD(kAdNetworkError, 1.2);
                                   return;
                               }
                               // Stored even when the tab has been left, since the list belongs to
                               // the category asked for and is applied when that one is shown
                               // again. A missing list is kept as an empty one.
                               s->ads_[asked] = list.value_or(std::vector<std::shared_ptr<AdvertiseItem>>{});
                               if (s->category != asked) return;
                               // Looked up afresh, because the header that started the request may
                               // have been reused or released by now; a captured reference could
                               // dangle.
                               auto shown = std::dynamic_pointer_cast<WallPaperReusableView>(
                                   s->collectionView->supplementaryViewForElementKind(ui::elementKindSectionHeader, {0, 0}));
                               if (shown) s->applyAds(*shown, asked);
                               else if (s->ads_[asked].empty()) s->layout->headerHeight = 1;
                           });
}

void WallPaperOrDIYVC::applyAds(WallPaperReusableView& header, int forCategory) {
    const auto& list = ads_[forCategory];
    const double before = layout->headerHeight;
    if (list.empty()) {
        layout->headerHeight = 1;
        // Cleared so that a reused header does not open the banner of the category it showed
        // before.
        header.advertise.reset();
    } else {
        const double width = platform::Screen::bounds().width;
        const double h = bannerHeight(width);
        layout->headerHeight = h;
        auto frame = header.frame();
        // This header was laid out with the height before, so its frame is set at once and not
        // left to the next layout pass.
        frame.size.height = h;
        header.setFrame(frame);
        header.headerView->loadFocusImageWithData(list, {width, h});
        header.advertise = list.front();
    }
    // A new layout may bring the header back here through configHeader. The height is then
    // unchanged and the round ends, which an unconditional call would not ensure.
    if (layout->headerHeight != before) layout->invalidateLayout();
}

void WallPaperOrDIYVC::tapEvent(WallPaperReusableView& header) {
    if (header.advertise) AdvertisementJumpHelper::advertisementJumpWithItem(header.advertise, self());
}

void WallPaperOrDIYVC::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, ui::IndexPath path) {
    if (path.item() < 0 || path.item() >= static_cast<int>(data.size())) return;
    const auto& item = data[static_cast<std::size_t>(path.item())];
    if (!item) return;
    // The post page takes the record itself, so that its praise and saves show on the board; the
    // registry's page by id while the post page's slot is empty.
    const bool wallpaper = board::isWallPaper(category);
    auto page = PicturePostRouter::picturePostPage(item, wallpaper);
    if (!page)
        page = ScreenRegistry::makeScreen(ScreenKind::WallPaperDIYDetail,
                                          Value{{"idValue", std::to_string(item->identifer)}, {"circleWallPaper", wallpaper}});
    pushScreen(self(), page);
}

// ---- praise ----

int WallPaperOrDIYVC::indexOf(const std::shared_ptr<CommunityItem>& item) const {
    // Compares pointers and not ids: the same post loaded again is another record and is not
    // found.
    for (std::size_t i = 0; i < data.size(); ++i)
        if (data[i] == item) return static_cast<int>(i);
    return -1;
}

void WallPaperOrDIYVC::reloadRecord(const std::shared_ptr<CommunityItem>& item) {
    // Looked up at each call, since the rows may have been replaced between a tap and its answer;
    // a record no longer in the list reloads nothing.
    const int index = indexOf(item);
    if (index >= 0) collectionView->reloadItemsAtIndexPaths({ui::IndexPath{0, index}});
}

void WallPaperOrDIYVC::collectionCell(CircleCollectionCell&, const std::shared_ptr<CommunityItem>& item) {
    if (!item) return;
    if (!GlobalUserInfo::sharedInstance().isLogin()) {
        pushScreen(self(), ScreenRegistry::makeScreen(ScreenKind::Login, Value::object()));
        return;
    }
    // The new state is shown before the server answers, and `like` is kept for the request and for
    // the undo. An unpraised record with 5 praises goes to 6 at once and back to 5 if the call
    // fails.
    const bool like = !item->ispraised;
    item->ispraised = like;
    item->praisenum += like ? 1 : -1;
    reloadRecord(item);
    if (!services.praise) return;
    std::weak_ptr<WallPaperOrDIYVC> weak = self();
    // The record is captured strongly and the screen weakly: the undo has to reach the record even
    // after the screen has gone, because the kept state in WallPaperOrDIYManager may still hold
    // it.
    services.praise(like, std::to_string(item->identifer), [weak, item, like](const ErrorText& error) {
        // The message follows the server: a praise it did not take is not said to be made.
        if (!error) {
            if (auto s = weak.lock()) s->showHUD(like ? "已赞" : "赞已取消", 1.0);
            return;
        }
        // The shown change is taken back, unless the record has changed again since.
        if (item->ispraised == like) {
            item->ispraised = !like;
            item->praisenum += like ? -1 : 1;
        }
        auto s = weak.lock();
        if (!s) return;
        s->reloadRecord(item);
        s->showHUD(kNetworkError, 1.0);
    });
}
