#pragma once
// The page of one special: its content blocks (a picture above a paragraph, each a link that follows
// an advertisement target), then a grid of its comics, three to a row, under "推荐作品". It is given
// a book-list record (`dataModel`) and loads everything else by its `specialid`; both requests go
// out when the view loads, and each reloads the page when it brings data. A record without an id
// (0, which is what an absent or non-decimal id reads as) sends nothing and leaves both sections
// empty.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/net/BookListModel.h"
#include "discovery/specials/SpecialComicModel.h"
#include "discovery/specials/SpecialContentModel.h"
#include "discovery/specials/SpecialContentModelDelegate.h"
#include "frame/BaseVC.h"
#include "platform/ui/CollectionViewDataSource.h"

namespace platform::ui {
class CollectionView;
}

class SpecialDetailVC : public BaseVC,
                        public platform::ui::CollectionViewDataSource,
                        public platform::ui::CollectionViewDelegateFlowLayout,
                        public SpecialContentModelDelegate {
public:
    static constexpr const char* kContentCellId = "specialContentCellId";
    static constexpr const char* kComicCellId = "specialComicCelId";
    static constexpr const char* kReusableViewId = "specialReusableView";
    static constexpr const char* kComicsHeader = "推荐作品";
    static constexpr const char* kNetworkError = "网络错误,请稍后再试";

    ~SpecialDetailVC() override;

    std::shared_ptr<BookListModel> dataModel;
    std::weak_ptr<platform::ui::CollectionView> collectionView;
    std::vector<std::shared_ptr<SpecialContentModel>> specialContents;  // section 0
    std::vector<std::shared_ptr<SpecialComicModel>> specialComics;      // section 1
    double comicsItemWidth = 0;
    double comicsItemHeight = 0;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void getSpecialdesc();
    void getComicsList();

    // --- collection view ---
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
    std::optional<platform::EdgeInsets> collectionViewLayoutInsetForSectionAtIndex(platform::ui::CollectionView&,
                                                                                   platform::ui::CollectionViewLayout&,
                                                                                   int section) override;
    std::optional<double> collectionViewLayoutMinimumLineSpacingForSectionAtIndex(platform::ui::CollectionView&,
                                                                                  platform::ui::CollectionViewLayout&,
                                                                                  int) override {
        return 0.0;
    }
    std::optional<double> collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(platform::ui::CollectionView&,
                                                                                       platform::ui::CollectionViewLayout&,
                                                                                       int) override {
        return 0.0;
    }
    std::optional<platform::Size> collectionViewLayoutReferenceSizeForHeaderInSection(platform::ui::CollectionView&,
                                                                                      platform::ui::CollectionViewLayout&,
                                                                                      int section) override;

    // --- a block's picture arrived: its item takes its new height ---
    void specialContentModel(SpecialContentModel& model, const platform::Image& imageDownloadFinished) override;

private:
    bool hasSpecialId() const { return dataModel && dataModel->specialid > 0; }
    void showNetworkError();
    std::shared_ptr<platform::ui::CollectionView> grid_;
};
