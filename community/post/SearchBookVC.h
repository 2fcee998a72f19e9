#pragma once
// The comic picker: searches comics by name or author as the user types ("searchbookauthor_v2", ten
// a page from page 0) and lists them in 81-point rows with a pull-up footer for further pages.
// Mode 0 (default, "选择书籍"): a tapped comic opens the book review composer with the picker's post.
// Mode 1 ("选择书籍"): a tapped comic's name goes out as "kGetBookNameNotification" {"BookName"} and
// the picker pops. Mode 2: the title and field show `bookName`, its first page is searched at once,
// and a tapped comic opens its detail page.
//
// Every edit that leaves text searches it from page 0; an emptied field empties the list without a
// request. A reply is applied only while its search is still the newest one (a late reply for an
// older keyword, or one arriving after the field was emptied, is dropped). A first page without
// items leaves the list as it was; a further page without items shows "没有更多了"; a failure
// "网络错误，请稍后再试". The page index is advanced before a further page and never taken back.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/net/SearchBookItem.h"
#include "core/net/PagedAnswers.h"
#include "frame/BaseVC.h"
#include "platform/foundation/Value.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TextField.h"

namespace platform::ui {
class LoadMoreFooter;
class TableView;
}  // namespace platform::ui
class PostNewTopicRequest;

class SearchBookVC : public BaseVC,
                     public platform::ui::TableViewDataSource,
                     public platform::ui::TableViewDelegate,
                     public platform::ui::TextFieldDelegate {
public:
    static constexpr const char* kBookNameNotification = "kGetBookNameNotification";
    static constexpr const char* kBookNameKey = "BookName";
    static constexpr const char* kPickTitle = "选择书籍";
    static constexpr const char* kNetworkError = "网络错误，请稍后再试";
    static constexpr const char* kNoMore = "没有更多了";

    ~SearchBookVC() override;

    long type = 0;
    std::string bookName;
    void setRequest(std::shared_ptr<PostNewTopicRequest> r) { request = std::move(r); }
    std::shared_ptr<PostNewTopicRequest> request;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // What an edit of the search field does.
    void textFieldEditChanged();
    // The footer's pull: the next page of the current keyword.
    void loadMore();
    const std::vector<std::shared_ptr<SearchBookItem>>& dataSource() const { return dataSource_; }
    long pageIndex() const { return pageIndex_; }
    const std::string& currentKeyWord() const { return currentKeyWord_; }

    int tableViewNumberOfRowsInSection(platform::ui::TableView&, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                                platform::ui::IndexPath) override;
    double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override;
    void scrollViewWillBeginDragging(platform::ui::ScrollView&) override;

    std::weak_ptr<platform::ui::View> containerView;
    std::weak_ptr<platform::ui::TextField> searchField;
    std::weak_ptr<platform::ui::TableView> tableView;
    std::weak_ptr<platform::ui::LoadMoreFooter> footer;

private:
    void buildViews();
    // Asks the keyword's page `pageIndex` (counted from 0); a search that is no pull-up starts the
    // list again.
    void search(long pageIndex, bool isLoadMore);
    void bookAuthorListWithPageIndex(const PagedAnswers::Ticket& ticket, bool isLoadMore, const platform::Value& info,
                                     const std::optional<std::string>& error);
    void reminderForReplyInfo(const std::string& text);
    void selectItem(const std::shared_ptr<SearchBookItem>& item);

    std::vector<std::shared_ptr<SearchBookItem>> dataSource_;
    long pageIndex_ = 0;
    std::string currentKeyWord_;
    // Every search started and every emptying of the field starts the list again: a reply counts only
    // for the newest; a failure or an answer that is no list of books is no page.
    PagedAnswers pages_;
    bool appeared_ = false;
};
