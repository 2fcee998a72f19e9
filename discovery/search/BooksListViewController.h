#pragma once
// The paged list of comics in a BookListTableView, for three sources chosen by `prePage` before
// the screen is shown: 0 the results of a keyword search whose first page the search screen hands
// in, 1 the comics of an author (asked by name), 2 the comics of a special (asked by id, its first
// page shown from the object cache first). A pull-up asks for the next page; a tapped row opens the
// comic's detail page; each return to the screen shows the top of the list again.
//
// Replies carry the number of further pages appended when they were asked for: a first page
// answered after a further page was appended is not shown (in mode 2 it still refreshes the cache).
#include <memory>
#include <optional>
#include <string>

#include "discovery/search/BookListTableViewDelegate.h"
#include "core/net/PagedAnswers.h"
#include "frame/BaseVC.h"
#include "platform/foundation/Value.h"

class BookListTableView;

class BooksListViewController : public BaseVC, public BookListTableViewDelegate {
public:
    static constexpr const char* kNoData = "暂无数据";
    static constexpr const char* kNetworkError = "网络错误,请稍后再试";
    static constexpr double kMessageSeconds = 1.2;
    static constexpr const char* kCacheKeyPrefix = "kCachedBookListDataInfoKey_";
    static constexpr const char* kPageSize = "20";

    BooksListViewController();

    void setPrePage(int prePage) { prePage_ = prePage; }
    int prePage() const { return prePage_; }
    void setSpecialId(const std::string& specialId) { specialId_ = specialId; }
    const std::string& specialId() const { return specialId_; }
    void setTitleStr(const std::string& titleStr) { titleStr_ = titleStr; }
    const std::string& titleStr() const { return titleStr_; }
    long long pageNum() const { return pageNum_; }
    const platform::Value& dataMutableArray() const { return dataMutableArray_; }
    std::shared_ptr<BookListTableView> booksListTableView() const { return booksListTableView_; }

    // The object-cache key of a special's first page; empty when the id is not a decimal number
    // (such an id names no request and no entry).
    static std::string cacheKeyForSpecial(const std::string& specialId);

    // A non-empty array becomes the rows (shown now, or when the screen is about to appear if its
    // view is not loaded yet); anything else shows "暂无数据" and changes nothing.
    void refreshData(const platform::Value& rows);
    // An array's rows are added after the rows shown; the pull-up footer then ends loading.
    void appendToCurrentDataAndRefresh(const platform::Value& rows);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void bookListTableView(BookListTableView& tableView, platform::ui::IndexPath didSelectedRowAtIndexPath) override;

private:
    std::shared_ptr<BooksListViewController> self();
    void loadFirstPage();
    void loadMore();
    void endLoadingMore();
    void showMessage(const std::string& text);
    // The parameters of the author or keyword request for a page.
    platform::Value searchParams(const std::string& name, long long page) const;
    platform::Value specialParams(long long page) const;
    void onFirstPage(const platform::Value& info, const std::optional<std::string>& error, unsigned long long generation,
                     const PagedAnswers::Ticket& ticket);
    void onFurtherPage(const platform::Value& info, const std::optional<std::string>& error, const PagedAnswers::Ticket& ticket);
    // The page number a request carries for a list page (pages count from 1): a search's "pindex"
    // counts from 0, a special's "pageno" from 1.
    long long requestPage(long long page) const;

    int prePage_ = 0;
    std::string specialId_;
    std::string titleStr_;
    long long pageNum_ = 0;  // the page number the last request carried
    long long page_ = 1;     // the list page it asked, counted from 1
    // Which answer is a page and which page the next pull asks: a failure or an answer that is no
    // list of records is no page.
    PagedAnswers pages_;
    platform::Value dataMutableArray_ = platform::Value::array();
    std::shared_ptr<BookListTableView> booksListTableView_;
    // Further pages appended so far: the generation a first-page reply must still match.
    unsigned long long appendedPages_ = 0;
};

// Registers the screen for ScreenKind::BooksList: {"specialId": text, "titleStr": text, "prePage": integer}.
void registerBooksListScreen();
