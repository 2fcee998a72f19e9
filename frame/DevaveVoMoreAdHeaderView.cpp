/*
 * Shows an advertisement list in a carousel and routes the taps on it. Setting a different list
 * builds a new carousel and loads it, and a loader is started for a native placeholder in the
 * list. When a batch arrives, the placeholder record is filled in place and the carousel is
 * reloaded on the main loop. The list is shared with its giver, so a filled record is visible
 * there too.
 */
#include "frame/DevaveVoMoreAdHeaderView.h"

#include "core/net/NetworkService.h"
#include "frame/AdvertisementJumpHelper.h"
#include "platform/runtime/MainLoop.h"
#include "platform/sdk/AnalyticsSDK.h"

namespace ui = platform::ui;

void DevaveVoMoreAdHeaderView::setAdItems(const std::shared_ptr<ItemList>& adItems) {
    // The lists are compared by item pointers, not by what the items hold, so an equal list keeps
    // the running carousel and its loaded ads.
    if (adItems_ == adItems || (adItems_ && adItems && *adItems_ == *adItems)) return;
    adItems_ = adItems;
    // A different list replaces the carousel (the end page hands the header one list).
    if (adCollectionView_) {
        // The timer is stopped before the old carousel is let go, so that it doesn't go on driving
        // a view that is off the screen.
        adCollectionView_->removeTimer();
        adCollectionView_->removeFromSuperview();
    }
    adCollectionView_ = TarnAdvertiseCollectionView::initWithFrame(frame());
    adCollectionView_->setAdvertiseDelegate(
        std::static_pointer_cast<DevaveVoMoreAdHeaderView>(shared_from_this()));
    addSubview(adCollectionView_);
    loadAdDataInfoWithArray(adItems_ ? *adItems_ : ItemList{});
}

void DevaveVoMoreAdHeaderView::loadAdDataInfoWithArray(const ItemList& array) {
    (void)array;
    if (!adCollectionView_) return;
    ItemList items = adItems_ ? *adItems_ : ItemList{};
    adCollectionView_->loadFocusImageWithData(items, size());
    std::weak_ptr<DevaveVoMoreAdHeaderView> weak = std::static_pointer_cast<DevaveVoMoreAdHeaderView>(shared_from_this());
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!items[i] || !items[i]->isNativeAdPlaceholder()) continue;
        gdtAdManager_ = GDTAdManager::initWithCurrentVC(homeVC(), GDTAdManager::kTypeEndPage);
        // The manager owns the callback, so a strong pointer to it in there would keep it alive
        // for good.
        std::weak_ptr<GDTAdManager> weakManager = gdtAdManager_;
        std::weak_ptr<ItemList> weakList = adItems_;
        std::shared_ptr<AdvertiseItem> item = items[i];
        gdtAdManager_->setGdtAdBlock([weak, weakManager, weakList, item, i](const GDTAdManager::Batch& batch) {
            auto manager = weakManager.lock();
            // The record is reported through the loader that loaded it.
            if (!GDTAdManager::fillPlaceholder(*item, batch, manager ? manager->nativeAd : nullptr)) return;
            // The list may have been dropped or shortened while the ads were loading, hence the
            // lock and the index check.
            if (auto list = weakList.lock(); list && i < list->size()) (*list)[i] = item;
            platform::MainLoop::instance().post([weak] {
                auto self = weak.lock();
                if (!self || !self->adCollectionView_) return;
                // Reads the list held at this moment, which may be another one than when the load
                // began.
                self->adCollectionView_->loadFocusImageWithData(self->adItems_ ? *self->adItems_ : ItemList{}, self->size());
            });
        });
    }
}

void DevaveVoMoreAdHeaderView::advertiseCollectionView(TarnAdvertiseCollectionView& view,
                                                       const std::shared_ptr<AdvertiseItem>& item) {
    (void)view;
    if (!item) return;
    if (item->gdtAdItem) {
        platform::AnalyticsSDK::event(kEventId, "广点通");
        NetworkService::advertiseClickLogWithADPositionid(item->identifer);
        // A click has to go through the loader that brought the record; the manager's present
        // loader serves only when the item names none.
        auto loader = item->nativeAd ? item->nativeAd : (gdtAdManager_ ? gdtAdManager_->nativeAd : nullptr);
        if (loader) loader->clickAd(item->gdtAdItem);
        return;
    }
    platform::AnalyticsSDK::event(kEventId, "自家");
    AdvertisementJumpHelper::advertisementJumpWithItem(item, homeVC());
}
