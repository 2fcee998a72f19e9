#pragma once
// The wallpaper board and the DIY board: the picture posts of one board in a two-tab waterfall (a
// best tab and a newest tab) under the board's banner. Its `category` names board and tab (see
// BoardCategory.h); each category's list, page and scroll offset are kept in
// WallPaperOrDIYManager, its first page in the object cache.
//
// Answers carry the category and PagedAnswers ticket they were asked for: one that comes back after
// the tab was left or the list was reset is dropped, and a failure or an answer that is no list of
// records leaves the page a tab holds as it was. The banner group is asked for once per screen
// and category; a failed request is forgotten, so the next header asks again. Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "community/post/PostHome.h"
#include "core/net/AdvertiseItem.h"
#include "core/net/CommunityItem.h"
#include "core/net/PagedAnswers.h"
#include "diy/boards/CircleCollectionCellDelegate.h"
#include "frame/BaseVC.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/WaterfallLayout.h"

namespace platform::ui {
class Button;
class CollectionView;
}  // namespace platform::ui

class PostNewTopicRequest;
class WallPaperReusableView;

class WallPaperOrDIYVC : public BaseVC,
                         public platform::ui::CollectionViewDataSource,
                         public platform::ui::CollectionViewDelegate,
                         public platform::ui::WaterfallLayoutDelegate,
                         public CircleCollectionCellDelegate,
                         public PictureUploadHome {
public:
    using Records = std::vector<std::shared_ptr<CommunityItem>>;
    using ErrorText = std::optional<std::string>;
    using RecordsBlock = std::function<void(const std::optional<Records>&, const ErrorText&)>;
    using AdsBlock = std::function<void(const std::optional<std::vector<std::shared_ptr<AdvertiseItem>>>&, const ErrorText&)>;
    using DoneBlock = std::function<void(const ErrorText&)>;

    // The server calls the board makes; NetworkService's by default.
    struct Services {
        std::function<void(int category, long long page, RecordsBlock)> recordsPage;
        std::function<void(const std::string& platform, const std::string& groupId, AdsBlock)> advertiseList;
        std::function<void(bool like, const std::string& discussId, DoneBlock)> praise;
        static Services network();
    };

    static constexpr const char* kLoadFailed = "加载数据失败，请稍后再试";
    static constexpr const char* kNoMore = "没有更多了";
    static constexpr const char* kNetworkError = "网络错误，请稍后再试";
    static constexpr const char* kAdNetworkError = "网络错误,请稍后再试";
    static constexpr const char* kUploaded = "上传成功";
    static constexpr double kBannerRatio = 21.0 / 64.0;
    // The tallest picture a cell takes, in column widths: a record's stated size may say anything.
    static constexpr double kMaxPictureRatio = 16;
    // A record whose picture size is unknown is shown this many column widths high.
    static constexpr double kDefaultRatio = 1.5;

    WallPaperOrDIYVC();
    ~WallPaperOrDIYVC() override;

    // Set by the opener before the view loads.
    int category = 0;
    Services services = Services::network();

    Records data;
    long long currentPage = 1;
    std::shared_ptr<platform::ui::Button> goodButton;
    std::shared_ptr<platform::ui::Button> trendButton;
    std::shared_ptr<platform::ui::View> navigationTitleView;
    std::shared_ptr<platform::ui::CollectionView> collectionView;
    std::shared_ptr<platform::ui::WaterfallLayout> layout;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void setRightNavigationBarItem() override;

    // The load step: the cache (at the start or offline), else the kept state, else page 1.
    void loadDataFormDBCache(bool fromStart);
    // The pull-up footer, whose action asks for the next page.
    void loadMoreData();
    void updateDataWithNewResult(const Records& result, long long page, platform::Point contentOffset);
    void resetAndReloadData();
    // After a post from this board: "上传成功", the newest tab from page 1.
    void uploadTopicSuccess() override;
    void onCircleAddGood();
    void onCircleSendTop();
    void onCircleDelete();
    void goodButtonClick();
    void trendButtonClick();
    void uploadButtonClick();

    // The size of the record's cell for a grid as wide as `screenWidth`.
    static platform::Size itemSize(const CommunityItem& item, double screenWidth, int columns);
    // The banner's height on a screen this wide.
    static double bannerHeight(double screenWidth);

    // --- grid ---
    int collectionViewNumberOfItemsInSection(platform::ui::CollectionView&, int section) override;
    std::shared_ptr<platform::ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(platform::ui::CollectionView&,
                                                                                          platform::ui::IndexPath) override;
    std::shared_ptr<platform::ui::CollectionReusableView> collectionViewViewForSupplementaryElementOfKind(
        platform::ui::CollectionView&, const std::string& kind, platform::ui::IndexPath) override;
    void collectionViewDidSelectItemAtIndexPath(platform::ui::CollectionView&, platform::ui::IndexPath) override;
    void scrollViewDidEndDragging(platform::ui::ScrollView&, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(platform::ui::ScrollView&) override;
    platform::Size collectionViewWaterfallSizeForItemAtIndexPath(platform::ui::CollectionView&, platform::ui::WaterfallLayout&,
                                                                 platform::ui::IndexPath) override;
    void collectionCell(CircleCollectionCell& cell, const std::shared_ptr<CommunityItem>& didClickedPraiseButton) override;


private:
    std::shared_ptr<WallPaperOrDIYVC> self();
    void initViews();
    void selectTab(bool good);
    void requestPage(long long page);
    void saveState();
    void showHUD(const std::string& text, double duration);
    void configHeader(WallPaperReusableView& header);
    void applyAds(WallPaperReusableView& header, int forCategory);
    void tapEvent(WallPaperReusableView& header);
    int indexOf(const std::shared_ptr<CommunityItem>& item) const;
    void reloadRecord(const std::shared_ptr<CommunityItem>& item);

    // The list's paging: every new load (tab switch, reset, first page) starts it again, so answers
    // of an older one are dropped; a tab shown again asks the page after the one its rows hold.
    PagedAnswers pages_;
    std::set<int> adsAsked_;
    std::map<int, std::vector<std::shared_ptr<AdvertiseItem>>> ads_;
    std::vector<std::unique_ptr<platform::NotificationCenter::Token>> observers_;
};

