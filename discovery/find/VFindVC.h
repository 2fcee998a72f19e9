#pragma once
// The find tab: a grid of advertisement entries (group "63"), each a picture with a short caption,
// under a search box in the navigation bar and a filter button on its left. The grid shows the
// cached entries at once and then the server's list, which replaces them on screen and in the
// cache. A tap on an entry follows its target; the search box opens the search screen; the filter
// button opens the classification results with no subject chosen.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/net/AdvertiseItem.h"
#include "frame/BaseVC.h"
#include "frame/TabScreens.h"
#include "platform/ui/CollectionViewDataSource.h"

class LargeTouchView;
namespace platform::ui {
class BarButtonItem;
class CollectionView;
}  // namespace platform::ui

class VFindVC : public BaseVC,
               public TabScreen,
               public platform::ui::CollectionViewDataSource,
               public platform::ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr const char* kCellIdentifier = "FindCell";
    static constexpr const char* kSearchPlaceholder = "漫画名 | 作者 ^_^";
    static constexpr const char* kNetworkError = "网络错误,请稍后再试";
    static constexpr double kNetworkErrorSeconds = 1.2;
    static constexpr double kCaptionHeight = 30;

    ~VFindVC() override;

    std::weak_ptr<platform::ui::CollectionView> collectionView;
    std::vector<std::shared_ptr<AdvertiseItem>> items;
    std::shared_ptr<platform::ui::View> customNavigationView;
    std::shared_ptr<LargeTouchView> navEmbbedView;
    std::shared_ptr<platform::ui::BarButtonItem> leftBarButtonItem;

    // The size of a grid cell on this device: 5 columns on an iPad, 3 elsewhere, 25 points apart
    // inside 20-point margins, each a square picture and a 30-point caption.
    static platform::Size cellSize();
    static int columns();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // The filter button on the left of the tab bar's item, nothing on the right, the bar's colour and
    // the search box as the title view.
    void refreshNavigationV() override;
    void setLeftNavigationBarItem() override;
    void setRightNavigationBarItem() override;

    // The cached entries, then the server's list.
    void loadData();

    int collectionViewNumberOfItemsInSection(platform::ui::CollectionView&, int section) override;
    std::shared_ptr<platform::ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(platform::ui::CollectionView&,
                                                                                          platform::ui::IndexPath) override;
    void collectionViewDidSelectItemAtIndexPath(platform::ui::CollectionView&, platform::ui::IndexPath) override;
    std::optional<platform::Size> collectionViewLayoutSizeForItemAtIndexPath(platform::ui::CollectionView&,
                                                                            platform::ui::CollectionViewLayout&,
                                                                            platform::ui::IndexPath) override;

private:
    void setupCustomNavigationView();
    void createView();
    void colourBar();
    void openSearch();
    void openClassify();
    void takeList(const std::vector<std::shared_ptr<AdvertiseItem>>& list, bool failed);

    std::shared_ptr<platform::ui::CollectionView> grid_;
};
