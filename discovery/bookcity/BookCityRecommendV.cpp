/*
 * Shows a waterfall of advertisement cards under a banner carousel, first from the cache and then
 * from the server. Banners live in slidesArray and feed the carousel; cards live in imagesArr and
 * feed the collection view through its data source methods. Each list has its own request, and a
 * placeholder in it starts a native ad request whose answer fills that slot and refreshes the
 * display. Taps on native ads are reported and passed to the ad loader, while other taps open the
 * advertisement or go to the owner. The static creator must be used, since it builds the subviews
 * the other methods rely on.
 */
#include "discovery/bookcity/BookCityRecommendV.h"

#include <cmath>

#include "core/net/NetworkService.h"
#include "core/store/ComicCacheManager.h"
#include "core/util/CLMsgBox.h"
#include "core/util/M2DeviceHelper.h"
#include "discovery/bookcity/BannerCache.h"
#include "discovery/bookcity/WaterFallCell.h"
#include "discovery/bookcity/WaterFallFooterView.h"
#include "discovery/bookcity/WaterFallHeaderV.h"
#include "frame/AdvertisementJumpHelper.h"
#include "frame/WidgetData.h"
#include "platform/device/Screen.h"
#include "platform/sdk/AnalyticsSDK.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/LoadMoreFooter.h"
#include "platform/ui/ViewController.h"

namespace ui = platform::ui;

std::shared_ptr<BookCityRecommendV> BookCityRecommendV::initWithFrame(const ui::Rect& frame) {
    auto view = ui::make<BookCityRecommendV>(frame);
    view->setBackgroundColor(platform::Color::clear());
    view->slidesArray.clear();
    view->imagesArr.clear();
    // The setup steps call shared_from_this, so they can't run in the constructor. The load-more
    // step also needs the collection view that setupView makes.
    view->setupView();
    view->setupAdView();
    view->addMJLoadMoreCallback();
    return view;
}

BookCityRecommendV::BookCityRecommendV(const ui::Rect& frame) : ui::View(frame) {}

BookCityRecommendV::~BookCityRecommendV() {
    // The members are tested because a view made by the constructor alone has neither the carousel
    // nor the collection view.
    if (customHeaderView) customHeaderView->removeTimer();
    if (collectionView) {
        // Something else may still hold the collection view; detaching it here keeps it from
        // asking a destroyed view for cells.
        collectionView->setDataSource({});
        collectionView->setDelegate({});
    }
}

double BookCityRecommendV::headerHeight() {
    // The banner's height plus 10: 294 + 10 on an iPad, and 187.5 + 10 = 197.5 on a 375 wide
    // phone. A change to bannerHeight has to be made here too.
    return M2DeviceHelper::isIpadSeries() ? 304 : platform::Screen::bounds().width * 0.5 + 10;
}

double BookCityRecommendV::footerHeight() { return M2DeviceHelper::isIpadSeries() ? 60 : 30; }

void BookCityRecommendV::setupView() {
    const auto screen = platform::Screen::bounds();
    const bool pad = M2DeviceHelper::isIpadSeries();
    auto layout = std::make_shared<ui::WaterfallLayout>();
    if (pad) {
        layout->columnCount = 3;
        layout->minimumColumnSpacing = 30;
        layout->minimumInteritemSpacing = 20;
        layout->sectionInset = {0, 25, 0, 30};
    } else {
        layout->columnCount = 2;
        layout->minimumColumnSpacing = 10;
        layout->minimumInteritemSpacing = 10;
        layout->sectionInset = {0, 5, 0, 15};
    }
    // On a phone the 30 is the two side insets (5 and 15) plus the column gap of 10: a 375 wide
    // screen gives 172.5, and the cast cuts it to 172. The size method scales pictures to this
    // width, so it has to follow any change to the insets, the spacing or the column count.
    cellItemWidth = static_cast<long>(pad ? (screen.width - 120) / 3 : (screen.width - 30) / 2);
    // Leaves 64 points above and 49 below: a screen height of 667 gives 554. The view's own frame
    // takes the same height further down and starts at 64, which overrides the origin and height
    // passed by the caller.
    const double height = screen.height - 64 - 49;
    collectionView = ui::make<ui::CollectionView>(ui::Rect{0, 0, screen.width, height}, layout);
    collectionView->setBackgroundColor(platform::Color::rgb(247, 245, 248));
    collectionView->setClipsToBounds(false);
    // Cells, headers and footers are dequeued later under these same identifiers, so the classes
    // must be registered before the first layout.
    collectionView->registerClassForCell<WaterFallCell>(WaterFallCell::kIdentifier);
    collectionView->registerClassForSupplementaryView<WaterFallHeaderV>(ui::elementKindSectionHeader, WaterFallHeaderV::kIdentifier);
    collectionView->registerClassForSupplementaryView<WaterFallFooterView>(ui::elementKindSectionFooter,
                                                                           WaterFallFooterView::kIdentifier);
    auto self = std::static_pointer_cast<BookCityRecommendV>(shared_from_this());
    layout->setDelegate(self);
    collectionView->setDataSource(self);
    collectionView->setDelegate(self);
    addSubview(collectionView);
    auto frame = this->frame();
    frame.size.height = height;
    frame.origin.y = 64;
    setFrame(frame);
    refreshNum = 0;
}

void BookCityRecommendV::setupAdView() {
    // Made here but attached to no view yet; the header method adds it once the collection view
    // asks for a header.
    customHeaderView = TarnAdvertiseCollectionView::initWithFrame(
        ui::Rect{0, 0, platform::Screen::bounds().width, bookcity::bannerHeight()});
    customHeaderView->setAdvertiseDelegate(std::static_pointer_cast<BookCityRecommendV>(shared_from_this()));
    customHeaderView->setHiddenTitleView(false);
}

void BookCityRecommendV::addMJLoadMoreCallback() {
    // The footer belongs to the collection view, which this view holds, so a strong reference in
    // its block would keep the whole chain alive.
    std::weak_ptr<BookCityRecommendV> weak = std::static_pointer_cast<BookCityRecommendV>(shared_from_this());
    collectionView->setLoadMoreFooter(ui::LoadMoreFooter::footerWithRefreshingBlock([weak] {
        auto self = weak.lock();
        if (!self) return;
        ++self->refreshNum;
        self->doGetItemDataWithPageIndex(self->refreshNum);
    }));
}

void BookCityRecommendV::doGetItemDataWithPageIndex(long) {
    // The card list has a single page: nothing is asked for.
    if (auto footer = collectionView->loadMoreFooter()) footer->endRefreshing();
    CLMsgBox::sharedInstance().showHUDTextOnly(kNoMore, kHudDuration, shared_from_this());
}

void BookCityRecommendV::loadCarousel() {
    // Hands over the whole list, so this has to follow every change to slidesArray that should
    // become visible.
    customHeaderView->loadFocusImageWithData(slidesArray, {platform::Screen::bounds().width, bookcity::bannerHeight()});
}

void BookCityRecommendV::loadDataFromLocalAndUpdate() {
    // Comes first so that cached content is on show while the two requests run. They are
    // independent, and either may fail without holding up the other.
    loadDataFromLocal();
    doGetAdDataInfo();
    doGetFirstPageItemData();
}

void BookCityRecommendV::loadDataFromLocal() {
    slidesArray.clear();
    if (auto cached = bookcity::readCachedBanners(ComicCacheManager::cachedBookCityRecommendAD())) {
        // An empty cached list also lands here and clears the carousel.
        slidesArray = *cached;
        loadCarousel();
    } else {
        // A list stored in an older format: dropped, no banner until the server answers.
        ComicCacheManager::deleteBookCityRecommendAD();
    }
    // Without cached cards the grid becomes empty. The reload below is needed in that case too,
    // because the item count has changed.
    imagesArr.clear();
    if (auto cards = ComicCacheManager::cachedBookCityRecommendDataInfo())
        imagesArr = unarchiveModels<AdvertiseItem>(*cards);
    collectionView->reloadData();
}

void BookCityRecommendV::doGetAdDataInfo() {
    std::weak_ptr<BookCityRecommendV> weak = std::static_pointer_cast<BookCityRecommendV>(shared_from_this());
    NetworkService::advertiseListWithPlatform(
        bookcity::advertisePlatform(), "80",
        [weak](const std::optional<NetworkService::ModelList<AdvertiseItem>>& items, const NetworkService::ErrorText& error) {
            auto self = weak.lock();
            if (!self) return;
            if (error && !error->empty()) {
                // The message is held back while cached banners exist, since the user then still
                // has something to look at. An unreadable cache counts as having none.
                auto cached = bookcity::readCachedBanners(ComicCacheManager::cachedBookCityRecommendAD());
                if (!cached || cached->empty())
                    CLMsgBox::sharedInstance().showHUDTextOnly(kNetworkError, kHudDuration, self);
                return;
            }
            // An empty answer leaves the banners on show and the cached list as they are.
            if (!items || items->empty()) return;
            // loadAdDataInfoWithArray appends, so the old banners have to go first or they would
            // stay in front of the new ones.
            self->slidesArray.clear();
            self->loadAdDataInfoWithArray(*items);
            ComicCacheManager::cachedBookCityRecommendAD(archiveModels(*items));
        });
}

// Finds one placeholder per list, the first; null items are skipped and -1 means there is none.
int BookCityRecommendV::firstPlaceholder(const Items& items) {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] && items[i]->isNativeAdPlaceholder()) return static_cast<int>(i);
    return -1;
}

void BookCityRecommendV::loadAdDataInfoWithArray(const Items& items) {
    // The slot found below is an index into items. It fits slidesArray only when that was empty
    // before this append: a placeholder at 2 after three older banners would sit at 5.
    slidesArray.insert(slidesArray.end(), items.begin(), items.end());
    loadCarousel();
    const int slot = firstPlaceholder(items);
    if (slot < 0) return;
    // The member keeps the manager alive until its answer arrives, because the block holds it
    // weakly. Starting another banner request replaces it.
    gdtManager = GDTAdManager::initWithCurrentVC(homeVC.lock(), GDTAdManager::kTypeBookCity);
    std::weak_ptr<BookCityRecommendV> weak = std::static_pointer_cast<BookCityRecommendV>(shared_from_this());
    // The manager stores the block, so a strong reference to the manager inside it would be a
    // cycle.
    std::weak_ptr<GDTAdManager> weakManager = gdtManager;
    const auto item = items[static_cast<std::size_t>(slot)];
    gdtManager->setGdtAdBlock([weak, weakManager, item, slot](const GDTAdManager::Batch& batch) {
        auto self = weak.lock();
        auto manager = weakManager.lock();
        if (!self || !manager) return;
        // When the batch can't fill the item, the carousel stays as it is.
        if (!GDTAdManager::fillPlaceholder(*item, batch, manager->nativeAd)) return;
        // The item was filled in place; the bounds test covers a list that has become shorter
        // while the ad was loading.
        if (slot < static_cast<int>(self->slidesArray.size())) self->slidesArray[static_cast<std::size_t>(slot)] = item;
        self->loadCarousel();
    });
}

void BookCityRecommendV::doGetFirstPageItemData() {
    std::weak_ptr<BookCityRecommendV> weak = std::static_pointer_cast<BookCityRecommendV>(shared_from_this());
    NetworkService::advertiseListWithPlatform(
        bookcity::advertisePlatform(), "81",
        [weak](const std::optional<NetworkService::ModelList<AdvertiseItem>>& items, const NetworkService::ErrorText& error) {
            auto self = weak.lock();
            if (!self) return;
            // Unlike the banner request, a failure here is shown even when cached cards are on
            // screen.
            if (error && !error->empty()) {
                CLMsgBox::sharedInstance().showHUDTextOnly(kNetworkError, kHudDuration, self);
                return;
            }
            if (!items || items->empty()) return;
            // Replaces the list instead of appending, so the placeholder's index in items is also
            // its index in imagesArr.
            self->imagesArr = *items;
            // Shows the cards right away; a native ad fills its card later through a reload of its
            // own.
            self->collectionView->reloadData();
            self->replaceGDTItemsWithArray(*items);
            ComicCacheManager::cachedBookCityRecommendDataInfo(archiveModels(*items));
            // The widget shows them from now on, not from the next time the application goes to
            // the background.
            (void)WidgetData::writeWidgetData();
            self->collectionView->reloadData();
        });
}

void BookCityRecommendV::replaceGDTItemsWithArray(const Items& items) {
    const int slot = firstPlaceholder(items);
    if (slot < 0) return;
    // A manager apart from the banners' one: sharing a single member would let one request drop
    // the other's manager before its answer came.
    waterfallGdtManager = GDTAdManager::initWithCurrentVC(homeVC.lock(), GDTAdManager::kTypeBookCity);
    std::weak_ptr<BookCityRecommendV> weak = std::static_pointer_cast<BookCityRecommendV>(shared_from_this());
    std::weak_ptr<GDTAdManager> weakManager = waterfallGdtManager;
    const auto item = items[static_cast<std::size_t>(slot)];
    waterfallGdtManager->setGdtAdBlock([weak, weakManager, item, slot](const GDTAdManager::Batch& batch) {
        auto self = weak.lock();
        auto manager = weakManager.lock();
        if (!self || !manager) return;
        if (!GDTAdManager::fillPlaceholder(*item, batch, manager->nativeAd)) return;
        if (slot < static_cast<int>(self->imagesArr.size())) self->imagesArr[static_cast<std::size_t>(slot)] = item;
        // The reload also asks for the sizes again, which matters when the filled item has a
        // picture of another size.
        self->collectionView->reloadData();
    });
}

int BookCityRecommendV::collectionViewNumberOfItemsInSection(ui::CollectionView&, int) { return static_cast<int>(imagesArr.size()); }

std::shared_ptr<ui::CollectionViewCell> BookCityRecommendV::collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                                                ui::IndexPath path) {
    auto cell = view.dequeueReusableCellWithReuseIdentifier(WaterFallCell::kIdentifier, path);
    // The cell gets the whole list and the path, so the list must still match the count last
    // reported to the collection view.
    if (auto card = std::dynamic_pointer_cast<WaterFallCell>(cell)) card->refreshCellWithData(imagesArr, path);
    return cell;
}

std::shared_ptr<ui::CollectionReusableView> BookCityRecommendV::collectionViewViewForSupplementaryElementOfKind(
    ui::CollectionView& view, const std::string& kind, ui::IndexPath path) {
    if (kind == ui::elementKindSectionHeader) {
        auto header = view.dequeueReusableSupplementaryViewOfKind(kind, WaterFallHeaderV::kIdentifier, path);
        if (header) {
            // The one carousel moves into whichever header is current.
            header->addSubview(customHeaderView);
            header->setUserInteractionEnabled(true);
        }
        return header;
    }
    return view.dequeueReusableSupplementaryViewOfKind(kind, WaterFallFooterView::kIdentifier, path);
}

platform::Size BookCityRecommendV::collectionViewWaterfallSizeForItemAtIndexPath(ui::CollectionView&, ui::WaterfallLayout&,
                                                                                 ui::IndexPath path) {
    // An index outside the list or a null item still gets a size: the column's width and the
    // caption's height, with no picture area.
    if (path.item() < 0 || path.item() >= static_cast<int>(imagesArr.size()) || !imagesArr[static_cast<std::size_t>(path.item())])
        return {static_cast<double>(cellItemWidth), kCaptionHeight};
    auto& item = *imagesArr[static_cast<std::size_t>(path.item())];
    // A missing, zero or unusable size reads as the default picture size.
    const double w = std::isfinite(item.width) && item.width > 0 ? item.width : kDefaultWidth;
    const double h = std::isfinite(item.height) && item.height > 0 ? item.height : kDefaultHeight;
    const double width = static_cast<double>(cellItemWidth);
    // The picture keeps its proportions at the column's width: 400 by 200 in a 172 wide column
    // gives 200 * 172 / 400 = 86, plus the caption. The size is also stored in the item.
    item.itemSize = {width, h * width / w + kCaptionHeight};
    return item.itemSize;
}

std::optional<double> BookCityRecommendV::collectionViewWaterfallHeightForHeaderInSection(ui::CollectionView&, ui::WaterfallLayout&,
                                                                                          int) {
    return headerHeight();
}

std::optional<double> BookCityRecommendV::collectionViewWaterfallHeightForFooterInSection(ui::CollectionView&, ui::WaterfallLayout&,
                                                                                          int) {
    return footerHeight();
}

void BookCityRecommendV::reportNativeClick(const std::shared_ptr<AdvertiseItem>& item, const std::shared_ptr<GDTAdManager>& manager) {
    platform::AnalyticsSDK::event(kEventId, "广点通");
    NetworkService::advertiseClickLogWithADPositionid(item->identifer);
    // The loader of the manager that filled the list is preferred; the item's own is used when
    // there is no manager. With neither, the click is still logged but no ad is opened.
    auto loader = manager ? manager->nativeAd : item->nativeAd;
    if (loader) loader->clickAd(item->gdtAdItem);
}

void BookCityRecommendV::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, ui::IndexPath path) {
    if (path.item() < 0 || path.item() >= static_cast<int>(imagesArr.size())) return;
    // Copies the pointer, so the card stays alive even if the list is replaced while the tap is
    // handled.
    const auto item = imagesArr[static_cast<std::size_t>(path.item())];
    if (!item) return;
    // A filled native ad has to be opened by its loader, so it never reaches the ordinary jump.
    if (item->gdtAdItem) {
        reportNativeClick(item, waterfallGdtManager);
        return;
    }
    AdvertisementJumpHelper::advertisementJumpWithItem(item, homeVC.lock());
}

// Banner taps use the banners' manager, not the cards' one. Ordinary banners go to the owner's
// block, whereas ordinary cards are opened by this view itself; without a block the tap has no
// effect.
void BookCityRecommendV::advertiseCollectionView(TarnAdvertiseCollectionView& view, const std::shared_ptr<AdvertiseItem>& item) {
    if (!item) return;
    if (item->gdtAdItem) {
        reportNativeClick(item, gdtManager);
        return;
    }
    if (adTapBlock) adTapBlock(item, view);
}
