#pragma once
// Page 0 ("推荐") of the book city: a banner carousel (advertisement group "80") as the header of a
// waterfall of picture cards (group "81"). Both lists show from the cache first and are then
// replaced by the server's answer; the card list is a single page. The first native-ad placeholder
// ("gdt|001") of each list is filled from the native-ad loader; every other record is followed
// through the advertisement jump router.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame/GDTAdManager.h"
#include "frame/TarnAdvertiseCollectionView.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/WaterfallLayout.h"

namespace platform::ui {
class CollectionView;
class ViewController;
}  // namespace platform::ui

class BookCityRecommendV : public platform::ui::View,
                           public platform::ui::CollectionViewDataSource,
                           public platform::ui::CollectionViewDelegate,
                           public platform::ui::WaterfallLayoutDelegate,
                           public TarnAdvertiseCollectionViewDelegate {
public:
    using Items = std::vector<std::shared_ptr<AdvertiseItem>>;
    static constexpr const char* kNetworkError = "网络错误,请稍后再试";
    static constexpr const char* kNoMore = "没有更多了";
    static constexpr double kHudDuration = 1.2;
    static constexpr const char* kEventId = "adversiment_bookCity";
    static constexpr double kCaptionHeight = 36;
    // The size a card without a usable picture size is laid out with.
    static constexpr double kDefaultWidth = 352;
    static constexpr double kDefaultHeight = 180;

    // Builds the waterfall, the carousel and the pull-up footer (use this, not the constructor).
    static std::shared_ptr<BookCityRecommendV> initWithFrame(const platform::ui::Rect& frame);
    explicit BookCityRecommendV(const platform::ui::Rect& frame);
    ~BookCityRecommendV() override;

    std::weak_ptr<platform::ui::ViewController> homeVC;
    // A tap on a banner that is no native ad.
    std::function<void(const std::shared_ptr<AdvertiseItem>&, TarnAdvertiseCollectionView&)> adTapBlock;
    std::shared_ptr<TarnAdvertiseCollectionView> customHeaderView;
    std::shared_ptr<platform::ui::CollectionView> collectionView;
    Items slidesArray;
    Items imagesArr;
    long refreshNum = 0;
    std::shared_ptr<GDTAdManager> gdtManager;
    std::shared_ptr<GDTAdManager> waterfallGdtManager;
    long cellItemWidth = 0;

    // The header's and footer's heights on this device.
    static double headerHeight();
    static double footerHeight();

    // The cached lists, then the banner and card requests.
    void loadDataFromLocalAndUpdate();
    void loadDataFromLocal();
    void doGetAdDataInfo();
    void doGetFirstPageItemData();
    void doGetItemDataWithPageIndex(long pageIndex);
    void loadAdDataInfoWithArray(const Items& items);
    void replaceGDTItemsWithArray(const Items& items);

    // --- collection view and waterfall ---
    int collectionViewNumberOfItemsInSection(platform::ui::CollectionView&, int section) override;
    std::shared_ptr<platform::ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(platform::ui::CollectionView&,
                                                                                          platform::ui::IndexPath) override;
    std::shared_ptr<platform::ui::CollectionReusableView> collectionViewViewForSupplementaryElementOfKind(
        platform::ui::CollectionView&, const std::string& kind, platform::ui::IndexPath) override;
    void collectionViewDidSelectItemAtIndexPath(platform::ui::CollectionView&, platform::ui::IndexPath) override;
    // The card's size: the column's width and the picture scaled to it plus the caption; also kept
    // in the record's `itemSize`.
    platform::Size collectionViewWaterfallSizeForItemAtIndexPath(platform::ui::CollectionView&, platform::ui::WaterfallLayout&,
                                                                 platform::ui::IndexPath) override;
    std::optional<double> collectionViewWaterfallHeightForHeaderInSection(platform::ui::CollectionView&,
                                                                          platform::ui::WaterfallLayout&, int) override;
    std::optional<double> collectionViewWaterfallHeightForFooterInSection(platform::ui::CollectionView&,
                                                                          platform::ui::WaterfallLayout&, int) override;
    void advertiseCollectionView(TarnAdvertiseCollectionView& view, const std::shared_ptr<AdvertiseItem>& item) override;

    std::string className() const override { return "BookCityRecommendV"; }

private:
    void setupView();
    void setupAdView();
    void addMJLoadMoreCallback();
    void loadCarousel();
    void reportNativeClick(const std::shared_ptr<AdvertiseItem>& item, const std::shared_ptr<GDTAdManager>& manager);
    static int firstPlaceholder(const Items& items);
};
