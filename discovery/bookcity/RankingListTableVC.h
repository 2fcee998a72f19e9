#pragma once
// Page 1 ("榜单") of the book city: a table of rankings (specials of the server, each with a cover
// and a description) under a banner carousel. The cached banners and rankings show first, then the
// server's answer replaces them. The page pushes nothing itself: ranking and banner taps go to the
// owner through `block` and `skipBlock`.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame/TarnAdvertiseCollectionView.h"
#include "platform/foundation/Value.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/ViewController.h"

namespace platform::ui {
class TableView;
}

class RankingListTableVC : public platform::ui::ViewController,
                           public platform::ui::TableViewDataSource,
                           public platform::ui::TableViewDelegate,
                           public TarnAdvertiseCollectionViewDelegate {
public:
    static constexpr const char* kNetworkError = "网络错误,请稍后再试";
    static constexpr double kHudDuration = 1.2;

    ~RankingListTableVC() override;

    // (title, special id) of a tapped ranking.
    std::function<void(const std::string& title, const std::string& specialId)> block;
    std::function<void(const std::shared_ptr<AdvertiseItem>& item)> skipBlock;
    std::shared_ptr<TarnAdvertiseCollectionView> customHeaderView;
    std::vector<std::shared_ptr<AdvertiseItem>> slidesArray;
    // The rankings as the server sent them (an array of dictionaries).
    platform::Value dataArray = platform::Value::array();

    std::shared_ptr<platform::ui::TableView> tableView() const { return table_; }

    void loadView() override;
    void viewDidLoad() override;
    void loadDataFromLocal();
    void doGetPageDataInfo();
    void doGetContentData();

    int tableViewNumberOfRowsInSection(platform::ui::TableView&, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                               platform::ui::IndexPath) override;
    double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override;
    void advertiseCollectionView(TarnAdvertiseCollectionView& view, const std::shared_ptr<AdvertiseItem>& item) override;

private:
    void setupTableView();
    void setupAdHeaderView();
    void takeBanners(const std::vector<std::shared_ptr<AdvertiseItem>>& items, bool failed);
    void takeRankings(const platform::Value& info, const std::optional<std::string>& error);
    platform::Size bannerSize() const;

    std::shared_ptr<platform::ui::TableView> table_;
};
