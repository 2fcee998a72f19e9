#pragma once
// The topics of one circle, 20 a page, with pull-down refresh and pull-up load-more. The general
// discussion circle and a comic's own circle show their title with a sort menu (sort 1, 3 or 4);
// the book review circle and the theme circle show a boutique and a latest tab whose lists are
// kept by CircleCommunityManager and restored without a request. From the list a reader opens a
// topic, the comic of a review or the author's page, praises or withdraws praise, replies to a
// topic through the reply bar that rises with the keyboard (an accepted reply reloads the list
// from page 1), puts a review's comic on the shelf, and starts a post through the post-type
// chooser (PostTopicRouter).
//
// Every list request carries its category, its sort and its PagedAnswers ticket (the list starts
// again with every new load, pull-down and tab): an answer for another tab, sort or load is dropped.
// A tab shown again keeps the page its rows hold, whatever its pending, failed or late pull-up did. Praise
// answers find their topic by identity, not by a stored row. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/net/PagedAnswers.h"
#include "community/circle/CircleTopicTable.h"
#include "community/circle/DiscussCellFrame.h"
#include "core/net/CommunityItem.h"
#include "core/net/RecommentCircleModel.h"
#include "frame/BaseVC.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/TableViewDataSource.h"

class TopicReplyBar;
class VBookDiscussCell;
namespace platform::ui {
class Button;
class ImageView;
class Label;
class TableView;
}  // namespace platform::ui

class VBookDiscussVC : public BaseVC,
                       public CircleTopicTable {
public:
    enum class ListKind { GeneralDiscussion, BookReview, Theme, OtherCircle };

    static constexpr const char* kDefaultTitle = "综合讨论圈";
    static constexpr const char* kNetworkError = "网络错误，请稍后再试";
    static constexpr const char* kNoMore = "没有更多了";
    static constexpr const char* kPraised = "已赞";
    static constexpr const char* kPraiseWithdrawn = "赞已取消";
    static constexpr const char* kPostEvent = "post_topic_related";
    static constexpr int kSortDefault = 1;
    static constexpr int kSortIssue = 3;
    static constexpr int kSortDiscuss = 4;

    VBookDiscussVC();
    ~VBookDiscussVC() override;

    // Set by the opener before the screen is shown.
    RecommentCircleModel circleItem;

    ListKind listKind() const;
    bool isTabKind() const;
    // The parameters of a list request for the current kind, tab, sort and page.
    platform::Value listParams() const;
    // The title text: the circle's title, or "综合讨论圈".
    std::string titleText() const;

    long long pageNum() const { return pageNum_; }
    int sortType() const { return sortType_; }
    long long circleNameType() const { return circleNameType_; }
    const Topics& dataInfoArray() const { return dataInfoArray_; }
    const std::vector<DiscussCellFrame>& cellHeightArray() const { return cellHeightArray_; }
    bool isRefreshData() const { return isRefreshData_; }
    bool isCoverViewDown() const { return isCoverViewDown_; }
    std::shared_ptr<platform::ui::TableView> myTableView() const { return myTableView_; }
    std::shared_ptr<platform::ui::Button> boutiqueBtn() const { return boutiqueBtn_; }
    std::shared_ptr<platform::ui::Button> dynamicBtn() const { return dynamicBtn_; }
    std::shared_ptr<platform::ui::Button> sortBtn() const { return sortBtn_; }
    std::shared_ptr<platform::ui::Button> issueBtn() const { return issueBtn_; }
    std::shared_ptr<platform::ui::Button> discussBtn() const { return discussBtn_; }
    std::shared_ptr<platform::ui::Button> postButton() const { return postButton_; }
    std::shared_ptr<platform::ui::View> customNavigationV() const { return customNavigationV_; }
    std::shared_ptr<platform::ui::View> selectBoutiqueView() const { return selectBoutiqueView_; }
    std::shared_ptr<TopicReplyBar> replyBar() const { return replyBar_; }

    // Reader actions, as the screen's controls raise them.
    void pullDownRefreshData();
    void pullUpRefreshDataInfo();
    void tapBoutiqueAndDynamicBtn(platform::ui::Button& button);
    void tapSortButton(platform::ui::Button& button);
    void tapNavigationDownMenu();
    void tapPostButton();
    // The cell's praise button (its tag is the topic's section; its selected state the wanted praise).
    void clickSupport(platform::ui::Button& button);
    // The cell's reply button, with the topic's section: the keyboard rises with the reply bar,
    // whose send button now replies to that topic.
    void clickReplyCommunityWithItem(long section);
    // The cell's collect action: the review's comic goes on the shelf.
    void tapToCollectComic(const std::shared_ptr<CommunityItem>& topic);
    void tapSkipDetailView(long long bigBookId);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void setRightNavigationBarItem() override;

    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                                platform::ui::IndexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override;
    void scrollViewDidEndDragging(platform::ui::ScrollView&, bool decelerate) override;
    void scrollViewDidEndDecelerating(platform::ui::ScrollView&) override;

private:
    struct RequestTag {
        long long category;
        int sort;
        PagedAnswers::Ticket ticket;
        bool latestTab;
    };

    std::shared_ptr<VBookDiscussVC> self();
    void setupBaseData();
    void setNavigationTitleView();
    void setupTableView();
    void setupSortMenuView();
    void setupReplyView();
    void replied();
    void pushLogin();
    void addNotifications();
    void loadLocalDataInfo();
    long long getCommunityName() const;
    void getDiscussListDataInfo();
    void getBoutiqueDataInfoWithBtn(platform::ui::Button& button, bool restore);
    void sendListRequest(bool latestTab);
    void onListAnswer(const RequestTag& tag, const std::optional<Topics>& topics, const std::optional<std::string>& error);
    // Shows a page: `replace` empties the list first (page 1), else the topics are appended.
    void refreshDataInfoWithArray(const Topics& topics, bool storeInCache, bool replace);
    void emptyList();
    void endRefreshing();
    void updateDataWithNewResult();
    void reloadTopic(const std::shared_ptr<CommunityItem>& topic);
    std::optional<std::size_t> indexOfTopic(const std::shared_ptr<CommunityItem>& topic) const;
    void handleLikeOrUnlikeNotification(const platform::Value& userInfo);
    void handleReplyNotification(const platform::Value& userInfo);
    void showMessage(const std::string& text, double seconds);

    long long pageNum_ = 1;
    int sortType_ = kSortDefault;
    long long circleNameType_ = 0;
    bool isRefreshData_ = true;
    bool isCoverViewDown_ = false;
    bool latestTabCurrent_ = false;
    PagedAnswers pages_;

    std::shared_ptr<platform::ui::TableView> myTableView_;
    std::shared_ptr<platform::ui::View> customNavigationV_;
    std::shared_ptr<platform::ui::Label> bookNavLabel_;
    std::shared_ptr<platform::ui::ImageView> navUpImage_;
    std::shared_ptr<platform::ui::View> coverView_;
    std::shared_ptr<platform::ui::View> customCoverView_;
    std::shared_ptr<platform::ui::Button> sortBtn_;
    std::shared_ptr<platform::ui::Button> issueBtn_;
    std::shared_ptr<platform::ui::Button> discussBtn_;
    std::shared_ptr<platform::ui::Label> selectStateLabel_;
    std::shared_ptr<platform::ui::View> selectBoutiqueView_;
    std::shared_ptr<platform::ui::Button> boutiqueBtn_;
    std::shared_ptr<platform::ui::Button> dynamicBtn_;
    std::shared_ptr<platform::ui::Button> tempBtn_;
    std::shared_ptr<platform::ui::Button> postButton_;
    std::shared_ptr<TopicReplyBar> replyBar_;
    std::vector<std::unique_ptr<platform::NotificationCenter::Token>> observers_;
};
