#pragma once
// The specials list, titled "专题": every special as a card in a grid (two columns on an iPad, one
// elsewhere); a tap opens the special's page. The list shown is the one cached by an earlier visit
// when there is one; the server's list is then only stored for the next visit.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/net/BookListModel.h"
#include "frame/BaseVC.h"
#include "platform/ui/CollectionViewDataSource.h"

namespace platform::ui {
class CollectionView;
class CollectionViewFlowLayout;
}  // namespace platform::ui

class SpecialListVC : public BaseVC,
                      public platform::ui::CollectionViewDataSource,
                      public platform::ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr const char* kTitle = "专题";
    static constexpr const char* kCellIdentifier = "SpecialListCollectionViewCell";
    static constexpr const char* kNetworkError = "网络错误,请稍后再试";

    ~SpecialListVC() override;

    std::weak_ptr<platform::ui::CollectionView> collectionView;
    std::vector<std::shared_ptr<BookListModel>> items;

    void viewDidLoad() override;
    // The cached list first, then "recommendspecial_sb" with "retype" "2".
    void getSpecialList();
    // The size of a card on this device.
    static platform::Size cardSize();

    int collectionViewNumberOfItemsInSection(platform::ui::CollectionView&, int section) override;
    std::shared_ptr<platform::ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(platform::ui::CollectionView&,
                                                                                          platform::ui::IndexPath) override;
    void collectionViewDidSelectItemAtIndexPath(platform::ui::CollectionView&, platform::ui::IndexPath) override;

private:
    void takeReply(const platform::Value& info, const std::optional<std::string>& error);
    std::shared_ptr<platform::ui::CollectionView> grid_;
};
