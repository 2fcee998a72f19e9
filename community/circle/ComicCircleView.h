#pragma once
// The review tab of a comic's detail page: the comic review posts of the comic's circle, 20 a
// request, each further page appended by pulling up (there is no pull-down). From it a reader opens
// a post, praises or withdraws a praise (rolled back when the server refuses it), and opens an
// author's page. The detail page owns it and keeps its header in step through the scroll calls.
// Answers carry the reload they belong to; a failed page ends the footer and steps the page back.
// Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/net/PagedAnswers.h"
#include "community/circle/CircleTopicTable.h"
#include "community/circle/DiscussCellFrame.h"
#include "core/net/CommunityItem.h"
#include "core/net/RecommentCircleModel.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/View.h"

class BookDetailSubviewScrollDelegate;
namespace platform::ui {
class Button;
class TableView;
class ViewController;
}  // namespace platform::ui

class ComicCircleView : public platform::ui::View,
                        public CircleTopicTable {
public:
    static constexpr const char* kNetworkError = "网络错误，请稍后再试";
    static constexpr const char* kNoMore = "没有更多了";
    static constexpr const char* kPraised = "已赞";
    static constexpr const char* kPraiseWithdrawn = "赞已取消";

    ComicCircleView();
    ~ComicCircleView() override;
    static std::shared_ptr<ComicCircleView> createWithXib();
    void awakeFromNib();

    void setHomeVC(const std::shared_ptr<platform::ui::ViewController>& homeVC) { homeVC_ = homeVC; }
    void setCircleItem(std::optional<RecommentCircleModel> circleItem) { circleItem_ = std::move(circleItem); }
    void setDirectionDelegate(const std::shared_ptr<BookDetailSubviewScrollDelegate>& d) { directionDelegate_ = d; }

    void refreshComicCircleView();
    void resetScrollViewTopInsetHeight(double height);
    void resetScrollViewOffsetY(double offsetY);
    void pullUpRefreshDataInfo();
    void clickSupport(platform::ui::Button& button);

    // The parameters of the list request for the current page.
    platform::Value listParams() const;
    long long pageNum() const { return pageNum_; }
    bool isRefreshData() const { return isRefreshData_; }
    const Topics& dataInfoArray() const { return dataInfoArray_; }
    std::shared_ptr<platform::ui::TableView> myTableView() const { return myTableView_; }

    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                                platform::ui::IndexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override;
    void scrollViewDidScroll(platform::ui::ScrollView&) override;
    void scrollViewWillBeginDragging(platform::ui::ScrollView&) override;
    void scrollViewDidEndDragging(platform::ui::ScrollView&, bool decelerate) override;
    void layoutSubviews() override;
    std::string className() const override { return "ComicCircleView"; }

private:
    std::shared_ptr<ComicCircleView> self();
    void getDiscussListDataInfo();
    void onListAnswer(const PagedAnswers::Ticket& ticket, const std::optional<Topics>& topics,
                      const std::optional<std::string>& error);
    void openTopic(std::size_t index);
    void reloadTopic(const std::shared_ptr<CommunityItem>& topic);
    void showMessage(const std::string& text, double seconds);
    void endLoadingMore();

    std::weak_ptr<platform::ui::ViewController> homeVC_;
    std::weak_ptr<BookDetailSubviewScrollDelegate> directionDelegate_;
    std::optional<RecommentCircleModel> circleItem_;
    std::shared_ptr<platform::ui::TableView> myTableView_;
    long long pageNum_ = 1;
    bool isRefreshData_ = true;
    double beginDraggingOffsetY_ = 0;
    // Which pages reach the list: a reload drops the answers asked before it.
    PagedAnswers pages_;
    std::unique_ptr<platform::NotificationCenter::Token> praiseObserver_;
};
