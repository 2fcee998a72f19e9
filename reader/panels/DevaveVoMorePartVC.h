#pragma once
// The reader's end page, titled "没有更多章节了^_^", pushed by the reading screen after the last
// page of the newest chapter. A grid of two sections: the quick-option cell (the way back to the
// book city) under the advertisement carousel of group "53" as section header, then the comics
// the server recommends ("gltj_v2" from the comic's author and subject and the ids on the shelf),
// three to a row on a phone and five on an iPad. The book city button and a recommended comic end
// the reading through the host (the reading screen) and leave the reader for the book city, the
// comic's detail page opening over it. While the page shows, the back swipe is off.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame/BaseVC.h"
#include "frame/DevaveVoMoreAdHeaderView.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "reader/state/ReaderEndPageHost.h"

namespace platform::ui {
class CollectionView;
class Control;
}  // namespace platform::ui

class DevaveVoMorePartVC : public BaseVC,
                           public ReaderEndPage,
                           public platform::ui::CollectionViewDataSource,
                           public platform::ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr const char* kTitle = "没有更多章节了^_^";
    static constexpr const char* kNetworkError = "网络错误,请稍后再试";
    static constexpr double kErrorSeconds = 1.2;
    static constexpr const char* kComicCellId = "ComicCellId";
    static constexpr const char* kFastOptionCellId = "FastOptionCellId";
    static constexpr const char* kSectionHeaderViewId = "SectionHeaderViewId";
    static constexpr const char* kAction = "gltj_v2";
    static constexpr const char* kAdGroup = "53";
    static constexpr int kBookCityTab = 1;

    ~DevaveVoMorePartVC() override;

    std::weak_ptr<ReaderEndPageHost> homeVC;
    long long bigBookId = 0;
    std::weak_ptr<platform::ui::CollectionView> collectionView;
    // The recommended comics as the reply gives them ({"bigbook_id", "bigbook_name", "coverurl"}).
    std::vector<platform::Value> comicItems;
    // The advertisements; this same list object goes to the header each time it is provided.
    std::shared_ptr<DevaveVoMoreAdHeaderView::ItemList> adItems;

    void setBigBookId(long long id) { bigBookId = id; }
    void setHomeVC(std::weak_ptr<ReaderEndPageHost> host) override { homeVC = std::move(host); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The body of "gltj_v2" for the comic: the shelf's comic ids as texts in the shelf's order, the
    // stored comic's author trimmed and split at every single space, and its subject; a comic
    // without a stored row sends no author words and an empty subject.
    static platform::Value recommendationParams(long long bigBookId);
    // The size of a recommended comic's cell, and of the header, on this device and screen.
    static platform::Size comicCellSize();
    static platform::Size headerSize();

    // The two ways on.
    void bookCityButtonPressed();
    void openComic(const platform::Value& comic);

    int numberOfSectionsInCollectionView(platform::ui::CollectionView&) override { return 2; }
    int collectionViewNumberOfItemsInSection(platform::ui::CollectionView&, int section) override;
    std::shared_ptr<platform::ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(platform::ui::CollectionView&,
                                                                                          platform::ui::IndexPath) override;
    std::shared_ptr<platform::ui::CollectionReusableView> collectionViewViewForSupplementaryElementOfKind(
        platform::ui::CollectionView&, const std::string& kind, platform::ui::IndexPath) override;
    void collectionViewDidSelectItemAtIndexPath(platform::ui::CollectionView&, platform::ui::IndexPath) override;
    std::optional<platform::Size> collectionViewLayoutSizeForItemAtIndexPath(platform::ui::CollectionView&,
                                                                             platform::ui::CollectionViewLayout&,
                                                                             platform::ui::IndexPath) override;
    std::optional<platform::ui::EdgeInsets> collectionViewLayoutInsetForSectionAtIndex(platform::ui::CollectionView&,
                                                                                       platform::ui::CollectionViewLayout&,
                                                                                       int section) override;
    std::optional<double> collectionViewLayoutMinimumLineSpacingForSectionAtIndex(platform::ui::CollectionView&,
                                                                                  platform::ui::CollectionViewLayout&,
                                                                                  int section) override;
    std::optional<double> collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(platform::ui::CollectionView&,
                                                                                       platform::ui::CollectionViewLayout&,
                                                                                       int section) override;
    std::optional<platform::Size> collectionViewLayoutReferenceSizeForHeaderInSection(platform::ui::CollectionView&,
                                                                                      platform::ui::CollectionViewLayout&,
                                                                                      int section) override;

private:
    void requestRecommendation();
    void requestAdvertisements();
    void takeRecommendation(const platform::Value& info, const std::optional<std::string>& error);
    void showNetworkError();
    void setBackSwipeEnabled(bool enabled);
    // Ends the reading and goes back to the book city; the navigation controller it left on.
    std::shared_ptr<platform::ui::NavigationController> leaveReader();

    std::shared_ptr<platform::ui::CollectionView> grid_;
};

// Registers ScreenKind::ReaderEndPage: {"bigBookId": a whole number from 0 or its decimal text}
// makes the page; any other parameters make none.
void registerReaderEndPage();
