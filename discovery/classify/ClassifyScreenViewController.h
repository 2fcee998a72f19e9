#pragma once
// The comics that match a classification filter (subject, area, progress, length, update time), 20
// a page from "comicsfilterlist_v2", with a pull-up for further pages and the filter sheet over the
// list. Opened from the find tab's filter button (`isClassifyBtn`: the saved choice is restored and
// the sheet opens by itself) or from an advertisement naming a subject (`titleStr`, `subjectId`: the
// sheet presets that subject and stays closed). The first page of each subject is kept in the
// object cache and shown before the network answers.
#include <memory>
#include <optional>
#include <string>

#include "discovery/classify/ClassifySiftViewDelegate.h"
#include "discovery/search/BookListTableViewDelegate.h"
#include "core/net/PagedAnswers.h"
#include "frame/BaseVC.h"
#include "platform/foundation/Value.h"

class BookListTableView;
class ClassifySiftView;
class M2NoDataView;

namespace platform::ui {
class Button;
}

class ClassifyScreenViewController : public BaseVC,
                                     public ClassifySiftViewDelegate,
                                     public BookListTableViewDelegate {
public:
    static constexpr const char* kNoData = "暂无数据！";
    static constexpr const char* kNetworkError = "网络错误,请稍后再试";
    static constexpr const char* kNoNetwork = "网络故障，请检查网络！";
    static constexpr const char* kDefaultTitle = "分类筛选";
    static constexpr double kMessageSeconds = 1.2;
    static constexpr const char* kCacheKeyPrefix = "kCachedClassifyScreenDataInfoKey_";
    static constexpr const char* kShowImage = "find_filter_show";
    static constexpr const char* kCloseImage = "find_filter_close";

    ClassifyScreenViewController();
    ~ClassifyScreenViewController() override;

    void setTitleStr(const std::string& titleStr) { titleStr_ = titleStr; }
    void setSubjectId(long long subjectId) { subjectId_ = subjectId; }
    void setIsClassifyBtn(bool isClassifyBtn) { isClassifyBtn_ = isClassifyBtn; }

    // The cache key of a first page: the prefix and the subject, "(null)" when there is none.
    static std::string cacheKeyForSubject(const std::optional<std::string>& subject);

    long long pageNum() const { return pageNum_; }
    bool isShowingClassifyComp() const { return isShowingClassifyComp_; }
    const platform::Value& dataMutableArray() const { return dataMutableArray_; }
    const platform::Value& refreshDic() const { return refreshDic_; }
    std::shared_ptr<ClassifySiftView> cscomponentView() const { return cscomponentView_; }
    std::shared_ptr<BookListTableView> booksListTableView() const { return booksListTableView_; }
    std::shared_ptr<M2NoDataView> noDataView() const { return noDataView_; }
    std::shared_ptr<platform::ui::Button> rightButton() const { return rightButton_; }
    // The picture name the right button shows.
    const std::string& rightButtonImageName() const { return rightButtonImageName_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void setRightNavigationBarItem() override;
    void rightButtonPressed();

    void classifyViewDidStartLoadData(ClassifySiftView& view, bool didStartLoadData) override;
    void classifyView(ClassifySiftView& view, const std::string& subid, const std::optional<std::string>& titleName,
                      bool didFinishedLoadDataSuccess) override;
    void classifyView(ClassifySiftView& view, const platform::Value& didSelectedItems,
                      const std::vector<std::string>& withNames, const std::optional<std::string>& withSubject) override;
    void classifyViewIsShowing(ClassifySiftView& view, bool isShowing) override;
    void bookListTableView(BookListTableView& tableView, platform::ui::IndexPath didSelectedRowAtIndexPath) override;

private:
    std::shared_ptr<ClassifyScreenViewController> self();
    void setIsShowingClassifyComp(bool showing);
    void getDataInfo(const platform::Value& dataDic);
    void loadMore();
    void onFirstPage(const platform::Value& info, const std::optional<std::string>& error, const std::string& key,
                     const PagedAnswers::Ticket& ticket);
    void onFurtherPage(const platform::Value& info, const std::optional<std::string>& error, const PagedAnswers::Ticket& ticket);
    void showNoData();
    void refreshData(const platform::Value& rows);
    void showList(const platform::Value& rows);
    platform::Value requestParams(const platform::Value& choice) const;
    void showMessage(const std::string& text);

    std::shared_ptr<ClassifySiftView> cscomponentView_;
    std::shared_ptr<BookListTableView> booksListTableView_;
    std::shared_ptr<M2NoDataView> noDataView_;
    std::shared_ptr<platform::ui::Button> rightButton_;
    std::string rightButtonImageName_;
    platform::Value dataMutableArray_ = platform::Value::array();
    platform::Value refreshDic_ = platform::Value::object();
    std::string titleStr_;
    long long subjectId_ = 0;
    long long pageNum_ = 1;
    bool isShowingClassifyComp_ = false;
    bool isClassifyBtn_ = false;
    // Every new choice starts the list again: a page answering for an older choice is dropped; a
    // failure or an answer that is no list of comics is no page.
    PagedAnswers pages_;
};

// Registers the screen for ScreenKind::ClassifyScreen: {"titleStr": text, "subjectId": integer,
// "isClassifyBtn": boolean}.
void registerClassifyScreen();
