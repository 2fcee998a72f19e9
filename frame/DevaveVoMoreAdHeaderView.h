#pragma once
// The banner header of the reader's end page: the advertisement group's items in a carousel, a
// native-ad placeholder filled with an ad of the advertisement network, taps counted in the
// analytics service, own advertisements sent to the jump routing and native ones to the ad SDK.
#include <memory>
#include <vector>

#include "core/net/AdvertiseItem.h"
#include "frame/GDTAdManager.h"
#include "frame/TarnAdvertiseCollectionView.h"
#include "platform/ui/CollectionViewCell.h"

namespace platform::ui {
class ViewController;
}

class DevaveVoMoreAdHeaderView : public platform::ui::CollectionReusableView, public TarnAdvertiseCollectionViewDelegate {
public:
    using ItemList = std::vector<std::shared_ptr<AdvertiseItem>>;

    static constexpr const char* kReuseIdentifier = "SectionHeaderViewId";
    static constexpr const char* kEventId = "adversiment_bookReaderLastPage";

    using platform::ui::CollectionReusableView::CollectionReusableView;

    void setHomeVC(const std::shared_ptr<platform::ui::ViewController>& homeVC) { homeVC_ = homeVC; }
    std::shared_ptr<platform::ui::ViewController> homeVC() const { return homeVC_.lock(); }
    // Shows the list, shared with the end page. A list with the same items in the same order as the
    // one held changes nothing.
    void setAdItems(const std::shared_ptr<ItemList>& adItems);
    const std::shared_ptr<ItemList>& adItems() const { return adItems_; }
    // Reloads the carousel from the held list (the argument is not read) and fills placeholders.
    void loadAdDataInfoWithArray(const ItemList& array);

    const std::shared_ptr<TarnAdvertiseCollectionView>& adCollectionView() const { return adCollectionView_; }
    const std::shared_ptr<GDTAdManager>& gdtAdManager() const { return gdtAdManager_; }

    void advertiseCollectionView(TarnAdvertiseCollectionView& view, const std::shared_ptr<AdvertiseItem>& didSelectedItem) override;
    std::string className() const override { return "DevaveVoMoreAdHeaderView"; }

private:
    std::weak_ptr<platform::ui::ViewController> homeVC_;
    std::shared_ptr<ItemList> adItems_;
    std::shared_ptr<TarnAdvertiseCollectionView> adCollectionView_;
    std::shared_ptr<GDTAdManager> gdtAdManager_;
};
