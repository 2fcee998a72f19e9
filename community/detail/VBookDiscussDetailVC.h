#pragma once
// The page of one community topic: its header (author, title, text, pictures, a review's comic block
// and the praise strip), the hot and the ordinary replies in pages of 20, a bottom bar with the
// praise and reply buttons, a reply input that rises with the keyboard, and a report button that
// opens the moderation and report panel. Opened with the topic (`communityInfoItem`) or with its id
// only (`adIdValue`, decimal text; any other text names no topic and the page asks for nothing that
// names it). Every request names the topic's `identifer`, else `adIdValue`.
//
// Answers find their reply by identity, never by a stored row; every row the table asks for is
// bounds-checked. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "community/circle/TarnLinkedLabelDelegate.h"
#include "community/circle/TopicComicCollector.h"
#include "community/circle/TopicReplyBar.h"
#include "community/detail/DiscussPageTexts.h"
#include "community/detail/ReplySections.h"
#include "core/net/CircleReplyItem.h"
#include "core/net/CommunityItem.h"
#include "core/net/UserAdminModel.h"
#include "frame/BaseVC.h"
#include "platform/foundation/Value.h"
#include "platform/ui/TableViewDataSource.h"

class ReplyView;
class TopicReplyBar;
class VDiscussAdministrationV;
class VDiscussDetailHeadV;
namespace platform::ui {
class Button;
class ImageView;
class TableView;
}  // namespace platform::ui

class VBookDiscussDetailVC : public BaseVC,
                             public ReplySectionsTable,
                             public TarnLinkedLabelDelegate,
                             public DiscussPageTexts {
public:
    static constexpr const char* kNetworkErrorAscii = TopicComicCollector::kNetworkError;
    static constexpr const char* kAlreadyCollected = TopicComicCollector::kAlreadyCollected;
    static constexpr const char* kCollected = TopicComicCollector::kCollected;
    static constexpr const char* kCollectFailed = TopicComicCollector::kCollectFailed;
    static constexpr double kBottomBarHeight = 48;
    static constexpr double kTopBand = 64;
    // The opener's circle view type that keeps the report button off the bar.
    static constexpr long kNoReportViewType = 5;
    static const platform::Color kPraisedColor;
    static const platform::Color kNotPraisedColor;

    VBookDiscussDetailVC();
    ~VBookDiscussDetailVC() override;

    // Set by the opener before the page is pushed.
    std::shared_ptr<CommunityItem> communityInfoItem;
    std::string adIdValue;
    long ciricleViewNameType = 0;

    void viewDidLoad() override;
    void setRightNavigationBarItem() override;

    // The id every request names: the topic's, else `adIdValue` when it is decimal.
    std::optional<long long> topicId() const;

    // ---- state, for the views and tests ----
    long long pageNum() const { return pageNum_; }
    long long praiseNum() const { return praiseNum_; }
    long long reportid() const { return reportid_; }
    const std::vector<std::shared_ptr<CircleReplyItem>>& dataInfoArray() const { return replies_.ordinary; }
    const std::vector<std::shared_ptr<CircleReplyItem>>& topArr() const { return replies_.hot; }
    const platform::Value& userLikeArray() const { return userLikeArray_; }
    const std::vector<std::shared_ptr<UserAdminModel>>& userAdminArray() const { return userAdminArray_; }
    bool keyboardShow() const;

    std::shared_ptr<platform::ui::TableView> myTableView() const { return myTableView_.lock(); }
    std::shared_ptr<VDiscussDetailHeadV> headerView() const { return headerView_; }
    std::shared_ptr<VDiscussAdministrationV> customAdminView() const { return customAdminView_.lock(); }
    std::shared_ptr<ReplyView> replyView() const;
    std::shared_ptr<platform::ui::View> replyCoverView() const;
    std::shared_ptr<platform::ui::Button> supportBtn() const { return supportBtn_.lock(); }
    std::shared_ptr<platform::ui::Button> replyBtn() const { return replyBtn_.lock(); }
    std::shared_ptr<platform::ui::Button> reportBtn() const { return reportBtn_.lock(); }

    // ---- actions ----
    void getDetailListDataInfo();
    // The praise button's tap.
    void tapSupportBtn();
    // The reply button's tap: a reply to the topic.
    void tapReplyBtn();
    // The reply button of a reply's action bar: a reply to that reply.
    void replyToReply(const std::shared_ptr<CircleReplyItem>& reply);
    // Binds the input's send action to the target (the topic, or a record made from a reply).
    void tapReportCommunityWithCommunityid(const std::shared_ptr<CommunityItem>& target, bool isCommunityRelpy);
    void tapToCollectComic(const std::shared_ptr<CommunityItem>& item);
    void tapSkipDetailView(long long bookId);
    void hideKeyBoard();
    // The navigation bar's report button: opens or closes the moderation panel.
    void tapAdminBtn(platform::ui::Button& button);
    // A reply cell's action bar button (tags other than 4).
    void replyActionTapped(platform::ui::Button& button, const std::shared_ptr<CircleReplyItem>& reply);
    // The moderation and report dispatcher: the button's tag names the action, its selected state
    // tells doing from undoing.
    void postActionForServerWithTapButton(platform::ui::Button& button, const std::shared_ptr<CommunityItem>& communityItem,
                                          const std::shared_ptr<CircleReplyItem>& circleReplyItem,
                                          bool isReportCommuinty);

    // ---- table ----
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                                platform::ui::IndexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override;
    // The reply at a table position; none outside the lists.
    std::shared_ptr<CircleReplyItem> replyAt(platform::ui::IndexPath indexPath) const;

    void linkedLabel(TarnLinkedLabel& label, const std::string& clickedText) override;

private:
    std::weak_ptr<VBookDiscussDetailVC> weakSelf();
    void buildTable();
    void buildBottomBar();
    void buildReplyInput();
    void buildHeader();
    void loadDataInfo();
    void getUserAdminDataInfo();
    void getPraiseListDataInfo();
    void getHeaderDataInfo();
    // Opened by id, the topic has not arrived yet.
    bool awaitingTopic() const;
    void endRefreshing();
    // Shows a page of replies; `firstPage` empties both lists first when the page brings replies.
    void refreshDataInfoWithArray(const platform::Value& replies, bool firstPage);
    void refreshReplyCount();
    void reassignHeader();
    void refreshButtonStateWithPraised(bool praised);
    void loadPraiseDataWithPraie(bool praise);
    void refreshPraiseViewWithPraise(bool praise);
    void tapToIsSupport(bool praise, const std::shared_ptr<CommunityItem>& item);
    void replied();
    void openSearch(const std::string& bookName);
    void openPicture(platform::ui::ImageView& picture);
    void showMessage(const std::string& text, double seconds = 1.0);
    void closeAdminPanel();
    void redrawReplyBars();
    void moveReply(const std::shared_ptr<CircleReplyItem>& reply, bool toHot, std::size_t position);
    void pushLogin();

    long long pageNum_ = 1;
    long long praiseNum_ = 0;
    long long reportid_ = 0;
    bool supportBtnClick_ = false;
    bool praiseBtnClick_ = true;
    std::optional<platform::ui::IndexPath> selectIndexPath_;
    platform::Value userLikeArray_ = platform::Value::array();
    std::vector<std::shared_ptr<UserAdminModel>> userAdminArray_;
    std::shared_ptr<TopicReplyBar> replyBar_;

    std::weak_ptr<platform::ui::TableView> myTableView_;
    std::shared_ptr<VDiscussDetailHeadV> headerView_;
    std::weak_ptr<platform::ui::View> customBottomView_;
    std::weak_ptr<VDiscussAdministrationV> customAdminView_;
    std::weak_ptr<platform::ui::Button> supportBtn_, replyBtn_, reportBtn_;
};
