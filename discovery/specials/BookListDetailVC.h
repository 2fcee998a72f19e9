#pragma once
// The page of one book list: its header picture across the top, then its comics, one per table
// section, each row with a shelf button; a row tap opens the comic's detail page. It is given a
// book-list record (`bookListModel`) and loads the rest by its `specialid` when the view loads (a
// record without an id sends nothing and shows no comics).
//
// A shelf-button press acts on the comic of the pressed row, kept with the press: the comic is read
// from storage or, without a stored row, fetched ("comicsdetail_v2") and stored (keeping the fields
// this device owns of a row stored meanwhile), then put on the shelf or taken off; the row of that
// comic is reloaded when the change succeeded. A loading spinner covers the page from the press to
// the end of the change.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/net/BookListModel.h"
#include "core/store/BigBook.h"
#include "discovery/specials/SpecialComicModel.h"
#include "discovery/specials/SpecialContentModel.h"
#include "frame/BaseVC.h"
#include "platform/ui/TableViewDataSource.h"

namespace platform::ui {
class TableView;
}

class BookListDetailVC : public BaseVC,
                         public platform::ui::TableViewDataSource,
                         public platform::ui::TableViewDelegate {
public:
    static constexpr const char* kCellId = "detailCellId";
    static constexpr const char* kNetworkError = "网络错误,请稍后再试";
    static constexpr const char* kCollected = "添加书架成功请点击书架查看";
    static constexpr const char* kCollectFailed = "加入收藏失败，请重试";
    static constexpr const char* kUncollected = "已从书架删除";
    static constexpr const char* kUncollectFailed = "取消收藏失败，请重试";
    static constexpr double kRowHeight = 110;
    static constexpr double kSectionHeaderHeight = 10;

    ~BookListDetailVC() override;

    void setBookListModel(std::shared_ptr<BookListModel> model) { bookListModel = std::move(model); }

    std::shared_ptr<BookListModel> bookListModel;
    std::weak_ptr<platform::ui::TableView> tableView;
    std::shared_ptr<SpecialContentModel> headerViewModel;
    std::vector<std::shared_ptr<SpecialComicModel>> items;
    std::optional<platform::ui::IndexPath> indexPathOfCollecting;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void getSpecialdesc();
    void getComicsList();
    // Puts the comic of `indexPathOfCollecting` on the shelf (true) or takes it off (false).
    void collectComicBook(bool collect);
    // Finish a change for the comic: the spinner goes, the shelf changes, the comic's row reloads on
    // success, and the toast of the outcome shows.
    void addComicBookCollection(const BigBook& bigBook, const std::shared_ptr<SpecialComicModel>& comic);
    void cancelComiBookCollection(const BigBook& bigBook, const std::shared_ptr<SpecialComicModel>& comic);

    // --- table ---
    int numberOfSectionsInTableView(platform::ui::TableView&) override { return static_cast<int>(items.size()); }
    int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override { return 1; }
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                               platform::ui::IndexPath) override;
    double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return kRowHeight; }
    double tableViewHeightForHeaderInSection(platform::ui::TableView&, int) override { return kSectionHeaderHeight; }
    double tableViewHeightForFooterInSection(platform::ui::TableView&, int) override { return 0; }
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override;

private:
    void collect(const std::shared_ptr<SpecialComicModel>& comic, bool collect);
    void finish(const BigBook& bigBook, const std::shared_ptr<SpecialComicModel>& comic, bool collect);
    void reloadRowOf(const std::shared_ptr<SpecialComicModel>& comic);
    void hideLoading();
    void showNetworkError();
    bool hasSpecialId() const { return bookListModel && bookListModel->specialid > 0; }
    std::shared_ptr<platform::ui::TableView> table_;
};
