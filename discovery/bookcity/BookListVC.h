#pragma once
// The book lists as a grid of covers (four a row on an iPad, two elsewhere); a tap opens the list's
// page. Embedded as page 2 ("专题") of the book city it pushes through the tab (`homeVC`); opened
// alone it is the screen "书单" and pushes on its own stack. The cached lists show first; the
// server's lists replace them on screen only when nothing was cached, and are otherwise stored for
// the next time the page is built.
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

class BookListVC : public BaseVC,
                   public platform::ui::CollectionViewDataSource,
                   public platform::ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr const char* kTitle = "书单";
    static constexpr const char* kCellIdentifier = "bookListCellId";
    static constexpr const char* kNetworkError = "网络错误,请稍后再试";
    static constexpr const char* kNoData = "很遗憾没有获得数据";
    static constexpr double kHudDuration = 1.2;
    static constexpr double kSpacing = 12;

    ~BookListVC() override;

    std::weak_ptr<platform::ui::ViewController> homeVC;
    std::vector<std::shared_ptr<BookListModel>> bookList;

    std::shared_ptr<platform::ui::CollectionView> collectionView() const { return grid_; }
    // Columns and the item size of the grid on this device.
    static int columns();
    static platform::Size itemSize();

    void viewDidLoad() override;
    void createView();
    void getBookList();

    int collectionViewNumberOfItemsInSection(platform::ui::CollectionView&, int section) override;
    std::shared_ptr<platform::ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(platform::ui::CollectionView&,
                                                                                          platform::ui::IndexPath) override;
    void collectionViewDidSelectItemAtIndexPath(platform::ui::CollectionView&, platform::ui::IndexPath) override;

private:
    void takeReply(const platform::Value& info, const std::optional<std::string>& error, bool hadCache);
    std::shared_ptr<platform::ui::CollectionView> grid_;
};
