#pragma once
// The page of one picture post of the wallpaper board or the DIY board. From the top: the author's
// round avatar, nickname and posting time, the post's text, its download count, the big picture at
// the screen's width, the like count over a row of liker avatars, then the replies (hot ones in a
// section of their own, 20 a page, pull-down and pull-up) or, while there are none, the empty-replies
// block. A bottom bar holds praise, save (wallpaper posts only) and reply; the navigation bar's
// report button opens the report and moderation panel.
//
// Opened with the post itself (`passItem`) or with its id only (`idValue`, decimal text; any other
// text names no post and the page asks for nothing). The header's height follows the page's state:
// picture height + 94, + 70 while the liker block shows, + 114 while the empty-replies block shows.
// The big picture comes over http or https only, with a time-out and a size cap, and its answer is
// dropped once the page has gone. Main thread only.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "community/circle/TarnLinkedLabelDelegate.h"
#include "community/detail/DiscussPageTexts.h"
#include "community/detail/ReplySections.h"
#include "core/net/CommunityItem.h"
#include "core/net/UserAdminModel.h"
#include "frame/BaseVC.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/TableViewDataSource.h"

class ReplyView;
class TopicReplyBar;
class VDiscussAdministrationV;
class WallPaperDIYHeaderView;
namespace platform::net {
class HttpTask;
}
namespace platform::ui {
class Button;
class TableView;
}  // namespace platform::ui

class WallPaperDIYDetailVC : public BaseVC,
                             public ReplySectionsTable,
                             public TarnLinkedLabelDelegate,
                             public DiscussPageTexts {
public:
    static constexpr const char* kPostLoadFailed = "获取列表信息失败，请稍后再试";
    static constexpr const char* kPictureFailed = "图片加载失败";
    static constexpr const char* kPictureNotReady = "图片尚未加载完毕,请加载完毕后重试";
    static constexpr const char* kSaved = "图片已保存到相册";
    static constexpr const char* kSaveFailed = "保存图片失败";
    static constexpr const char* kLoadFailed = "加载数据失败，请稍后再试";
    static constexpr const char* kNoMore = "没有更多了";
    // The reuse identifier of the reply cells.
    static constexpr const char* kCellIdentifier = "WallPaperDIYDetailVC";
    static constexpr double kTopBand = 64;
    static constexpr double kBottomBarHeight = 42;
    // The picture height in screen widths when the post states no usable size.
    static constexpr double kDefaultRatio = 1.5;
    static constexpr double kPictureTimeoutSeconds = 30;
    static constexpr std::size_t kMaxPictureBytes = 16u * 1024u * 1024u;

    WallPaperDIYDetailVC();
    ~WallPaperDIYDetailVC() override;

    // Set by the opener before the page is pushed.
    std::shared_ptr<CommunityItem> passItem;
    std::string idValue;
    bool circleWallPaper = false;
    // The big picture's size cap in bytes (tests lower it).
    std::size_t maxPictureBytes = kMaxPictureBytes;

    void viewDidLoad() override;
    void setRightNavigationBarItem() override;

    // The id the liker and reply requests name: `passItem`'s, else `idValue` when it is decimal.
    std::optional<long long> postId() const;

    // ---- state, for the views and tests ----
    const std::shared_ptr<CommunityItem>& item() const { return item_; }
    const std::string& discussUserId() const { return discussUserId_; }
    long long downloadnum() const { return downloadnum_; }
    bool praised() const { return praised_; }
    double imageHeight() const { return imageHeight_; }
    // imageHeight + 94, + 70 while the liker block shows, + 114 while the empty-replies block shows.
    double headerViewHeight() const;
    const platform::Value& userLikeArray() const { return userLikeArray_; }
    const std::vector<std::shared_ptr<UserAdminModel>>& userAdminArray() const { return userAdminArray_; }
    const ReplySections::Replies& replyInfoData() const { return replies_.ordinary; }
    const ReplySections::Replies& topArr() const { return replies_.hot; }
    long long currentPage() const { return currentPage_; }
    long long reportid() const { return reportid_; }
    bool keyboardShow() const;

    std::shared_ptr<WallPaperDIYHeaderView> hearderView() const { return header_; }
    std::shared_ptr<platform::ui::TableView> tableView() const { return tableView_.lock(); }
    std::shared_ptr<platform::ui::Button> praiseButton() const { return praiseButton_.lock(); }
    std::shared_ptr<platform::ui::Button> saveButton() const { return saveButton_.lock(); }
    std::shared_ptr<platform::ui::Button> replyButton() const { return replyButton_.lock(); }
    std::shared_ptr<platform::ui::Button> rightButton() const { return rightButton_.lock(); }
    std::shared_ptr<VDiscussAdministrationV> customAdminView() const { return customAdminView_.lock(); }
    std::shared_ptr<ReplyView> replyView() const;

    // ---- actions ----
    void praiseTapped();
    void saveTapped();
    // The bottom bar's reply: a reply to the post.
    void replyTapped();
    void tapBigImageEvent();
    // The navigation bar's report button: opens or closes the panel.
    void showAdminList(platform::ui::Button& button);
    // A reply cell's action bar: tag 4 answers the reply, any other tag reports or moderates it.
    void replyAction(platform::ui::Button& button, const std::shared_ptr<CircleReplyItem>& reply);
    // The report and moderation dispatcher: the tag names the action, the selected state tells doing
    // from undoing; `isReportCommuinty` YES for the post, NO for a reply (`reply`).
    void postActionForServerWithTapButton(platform::ui::Button& button, bool isReportCommuinty,
                                          const std::shared_ptr<CircleReplyItem>& reply = nullptr);

    // ---- table ----
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                                platform::ui::IndexPath) override;

    void linkedLabel(TarnLinkedLabel& label, const std::string& clickedText) override;

private:
    std::weak_ptr<WallPaperDIYDetailVC> weakSelf();
    void showMessage(const std::string& text, double seconds = 1.0);
    void pushLogin();
    void buildTable();
    void buildBottomBar();
    void adjustButtonsPosition();
    void setupButtonStateWithPraise(bool praise);
    void buildReplyInput();
    void setupUserOperationView();

    // Loading (WallPaperDIYDetailVC.cpp).
    void loadDataInfo();
    void loadDiscussDetail();
    void userAdminInfo();
    void loadDataWithItem(const std::shared_ptr<CommunityItem>& post);
    void loadBigPicture(const std::string& url);
    void requestFinished(const platform::Image& picture);
    void loadPraiseList();
    void showPraiseListWithCommunityId(long long id, bool isRefreshDiscussList);
    void loadPraiseDataWithPraie(bool praise);
    void reassignHeader();

    // Praise and saving (WallPaperDIYDetailPraise.cpp).
    void praiseAnswered(bool praise, bool openedBlock, bool closedBlock, const platform::Value& likersBefore,
                        const std::optional<std::string>& error);
    void imageSavedToPhotosAlbum(const std::optional<std::string>& didFinishSavingWithError);

    // Replies (WallPaperDIYDetailReplies.cpp).
    void loadDiscussList(bool replace);
    void replaceReplies(const platform::Value& list);
    void loadNewData();
    void loadMoreData();
    void installRefreshControls();
    void tapReportCommunityWithCommunityid(const std::shared_ptr<CommunityItem>& target, bool isCommunityRelpy);
    void replied();
    void operationByType(long tag);

    std::shared_ptr<CommunityItem> item_;
    std::string discussUserId_;
    long long downloadnum_ = 0;
    bool praised_ = false;
    bool praiseBtnClick_ = true;
    double supplyWidth_ = 0, supplyHeight_ = 0;
    double imageHeight_ = 0;
    bool likerBlockShown_ = false;
    bool emptyRepliesShown_ = false;
    bool footerHidden_ = false;
    platform::Value userLikeArray_ = platform::Value::array();
    std::vector<std::shared_ptr<UserAdminModel>> userAdminArray_;
    std::optional<long long> setUpPostId_;
    long long currentPage_ = 1;
    long long reportid_ = 0;

    std::shared_ptr<platform::net::HttpTask> imageRequest_;
    std::shared_ptr<WallPaperDIYHeaderView> header_;
    std::weak_ptr<platform::ui::TableView> tableView_;
    std::weak_ptr<platform::ui::Button> praiseButton_, saveButton_, replyButton_, rightButton_;
    std::weak_ptr<VDiscussAdministrationV> customAdminView_;
    std::shared_ptr<TopicReplyBar> replyBar_;
};
