/*
 * Builds the page's views once in viewDidLoad, then fills them from several NetworkService answers
 * that may arrive in any order. A page opened with a topic asks for its replies at once, while one
 * opened by id asks for the topic first and its answer asks for the replies. The reply table reads
 * replies_, which is changed as pages are answered, and pageNum_ names the page to ask for. Praise
 * is shown before the server confirms it and taken back on failure. Callbacks hold the page weakly
 * and do nothing once it is gone, so the page must be owned by a shared_ptr before viewDidLoad
 * runs.
 */
#include "community/detail/VBookDiscussDetailVC.h"

#include <algorithm>

#include "community/circle/TarnLinkedLabel.h"
#include "community/detail/CircleDownloadImageVC.h"
#include "community/circle/ReplyView.h"
#include "community/detail/VDiscussAdministrationV.h"
#include "community/post/CommunityReplyV.h"
#include "community/post/SearchBookVC.h"
#include "community/post/VBookDiscussDetailCell.h"
#include "community/post/VDiscussDetailHeadV.h"
#include "core/net/CommunityNotifications.h"
#include "core/net/NetworkService.h"
#include "core/store/GlobalUserInfo.h"
#include "core/util/CLMsgBox.h"
#include "core/util/UIControlBlock.h"
#include "core/util/UIViewCO.h"
#include "frame/CircleListJumpHelper.h"
#include "frame/ComicDetailOpener.h"
#include "frame/ScreenRegistry.h"
#include "core/util/ValuePath.h"
#include "platform/device/Screen.h"
#include "platform/foundation/DecimalText.h"
#include "platform/sdk/AnalyticsSDK.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LoadMoreFooter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TableView.h"

namespace ui = platform::ui;
using platform::Color;
using platform::Value;

// Background of the praise button while the topic is praised. The other colour is its unpraised
// state and also the fixed colour of the reply button.
const Color VBookDiscussDetailVC::kPraisedColor = Color::rgb(231, 55, 12);
const Color VBookDiscussDetailVC::kNotPraisedColor = Color::rgb(255, 120, 0);

namespace {

std::optional<long long> decimalId(const std::string& text) { return platform::decimalValue(text); }

}  // namespace

VBookDiscussDetailVC::VBookDiscussDetailVC() = default;

// The page holds its table only weakly, so the table can still be alive here if something else
// owns it. Clearing both roles detaches it from a page that is going away. weakSelf() cannot be
// used here, because shared_from_this() throws once the last owner has let go.
VBookDiscussDetailVC::~VBookDiscussDetailVC() {
    if (auto table = myTableView_.lock()) {
        table->setDataSource({});
        table->setDelegate({});
    }
}

// Callbacks capture this instead of a shared_ptr, as the page owns views that own those callbacks
// and a strong capture would keep the page alive for good. It throws std::bad_weak_ptr if no
// shared_ptr owns the page yet, so it must not be reached from the constructor.
std::weak_ptr<VBookDiscussDetailVC> VBookDiscussDetailVC::weakSelf() {
    return std::static_pointer_cast<VBookDiscussDetailVC>(shared_from_this());
}

// A loaded topic wins over the opener's text, so once getHeaderDataInfo has stored its answer,
// later requests use the id that came with the topic. An empty result makes each loader return
// before it sends anything.
std::optional<long long> VBookDiscussDetailVC::topicId() const {
    if (communityInfoItem) return communityInfoItem->identifer;
    return decimalId(adIdValue);
}

void VBookDiscussDetailVC::showMessage(const std::string& text, double seconds) {
    CLMsgBox::sharedInstance().showHUDTextOnly(text, seconds, view());
}

void VBookDiscussDetailVC::pushLogin() {
    if (auto nav = navigationController()) nav->pushViewController(ScreenRegistry::makeScreen(ScreenKind::Login, Value::object()), true);
}

// ---- building ----

void VBookDiscussDetailVC::setRightNavigationBarItem() {
    // With this opener type the method returns before a button exists, so reportBtn_ stays empty
    // and reportBtn() gives null.
    if (ciricleViewNameType == kNoReportViewType) return;
    auto button = ui::make<ui::Button>(ui::Rect{0, 0, 34, 44});
    const auto image = platform::Image::named("vdiscuss_report_notice");
    button->setImage(image, ui::ControlStates::Normal);
    button->setImage(image, ui::ControlStates::Highlighted);
    auto weak = weakSelf();
    handleControlEvent(*button, ui::ControlEvent::TouchUpInside, [weak](ui::Control& control) {
        if (auto s = weak.lock()) s->tapAdminBtn(static_cast<ui::Button&>(control));
    });
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withCustomView(button));
    reportBtn_ = button;
}

// The order of the steps matters. The table and the bottom bar come first, because buildHeader
// hands its view to the table and the button handlers below dereference supportBtn_ and replyBtn_
// without a check. loadDataInfo comes last, because its answers use headerView_ without a check.
void VBookDiscussDetailVC::viewDidLoad() {
    BaseVC::viewDidLoad();
    if (communityInfoItem) setNavigationTitle(communityInfoItem->title);
    pageNum_ = 1;
    // supportBtnClick_ records that the user has tapped praise on this page, after which a late
    // list of likers is ignored. praiseBtnClick_ is a gate: loadPraiseDataWithPraie changes the
    // list and count only while it is true, and closes it behind itself.
    supportBtnClick_ = false;
    praiseBtnClick_ = true;
    buildTable();
    buildBottomBar();

    auto weak = weakSelf();
    // The panel's buttons act on the topic itself, so the dispatcher gets a null reply and true
    // for the community flag. reportid_ is set before the dispatcher is called. A tap before the
    // topic has arrived does nothing.
    auto panel = VDiscussAdministrationV::installHidden(*view(), kTopBand, [weak](ui::Button& button) {
        auto s = weak.lock();
        if (!s || !s->communityInfoItem) return;
        s->reportid_ = s->communityInfoItem->identifer;
        s->postActionForServerWithTapButton(button, s->communityInfoItem, nullptr, true);
    }, [weak] {
        if (auto s = weak.lock()) s->closeAdminPanel();
    });
    customAdminView_ = panel;

    buildReplyInput();
    // Only a page opened with its topic can show the praised state here. When opened by id,
    // getHeaderDataInfo sets the same two properties on arrival.
    if (auto button = supportBtn_.lock(); button && communityInfoItem && communityInfoItem->ispraised) {
        button->setSelected(true);
        button->setBackgroundColor(kPraisedColor);
    }
    buildHeader();

    handleControlEvent(*supportBtn_.lock(), ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto s = weak.lock()) s->tapSupportBtn();
    });
    handleControlEvent(*replyBtn_.lock(), ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto s = weak.lock()) s->tapReplyBtn();
    });

    loadDataInfo();
}

void VBookDiscussDetailVC::buildTable() {
    const auto screen = platform::Screen::bounds();
    // Fills the space between the top band and the bottom bar. On a screen 667 high the table is
    // 667 - 64 - 48 = 555 high and ends at 619, exactly where buildBottomBar places the bar.
    auto table = ui::make<ui::TableView>(ui::Rect{0, kTopBand, screen.width, screen.height - kTopBand - kBottomBarHeight},
                                         ui::TableView::Style::Plain);
    table->setBackgroundColor(Color::rgb(247, 245, 248));
    table->setTableFooterView(ui::make<ui::View>(ui::Rect{}));
    table->setClipsToBounds(false);
    // The name registered here must be the one that tableViewCellForRowAtIndexPath dequeues with.
    table->registerMaker(VBookDiscussDetailCell::kNibName,
                         [] { return std::static_pointer_cast<ui::TableViewCell>(VBookDiscussDetailCell::createWithXib()); });
    table->setSeparatorStyle(ui::TableView::SeparatorStyle::None);
    auto self = weakSelf().lock();
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    view()->addSubview(table);
    myTableView_ = table;
}

void VBookDiscussDetailVC::buildBottomBar() {
    const auto screen = platform::Screen::bounds();
    auto bar = ui::make<ui::View>(ui::Rect{0, screen.height - kBottomBarHeight, screen.width, kBottomBarHeight});
    bar->setBackgroundColor(Color::white());
    // The 30 is three gaps of 10: left, middle and right. On a width of 375 each button is 172.5
    // wide, so praise spans 10 to 182.5 and reply spans 192.5 to 365.
    const double half = (screen.width - 30) / 2;
    auto praise = ui::make<ui::Button>(ui::Rect{10, 7, half, 34});
    auto reply = ui::make<ui::Button>(ui::Rect{20 + half, 7, half, 34});
    praise->setTitle(" 赞", ui::ControlStates::Normal);
    reply->setTitle(" 回复", ui::ControlStates::Normal);
    for (const auto& button : {praise, reply}) {
        button->layer().setCornerRadius(5);
        button->setClipsToBounds(true);
        button->setTitleColor(Color::white(), ui::ControlStates::Normal);
        button->setBackgroundColor(kNotPraisedColor);
        bar->addSubview(button);
    }
    praise->setImage(platform::Image::named("circle_list_praise"), ui::ControlStates::Normal);
    reply->setImage(platform::Image::named("circle_list_reply"), ui::ControlStates::Normal);
    view()->addSubview(bar);
    // The members are weak: the view keeps the bar and the bar keeps its buttons. Code that runs
    // later therefore locks them and checks the result.
    customBottomView_ = bar;
    supportBtn_ = praise;
    replyBtn_ = reply;
}

void VBookDiscussDetailVC::buildReplyInput() {
    // The cover starts at the same height as the table, below the top band. The bar calls replied
    // once a reply is done, which brings control back to this page to reload the list.
    replyBar_ = TopicReplyBar::install(view(), {.coverTop = kTopBand,
                                                .repliedNotification = community::kNotificationCircleDiscussReply});
    auto weak = weakSelf();
    replyBar_->replied = [weak](const std::string&) {
        if (auto s = weak.lock()) s->replied();
    };
}

// This and the two accessors below may be called before viewDidLoad has built the reply bar, and
// then answer false or null.
bool VBookDiscussDetailVC::keyboardShow() const { return replyBar_ && replyBar_->keyboardShow(); }

std::shared_ptr<ReplyView> VBookDiscussDetailVC::replyView() const { return replyBar_ ? replyBar_->replyView() : nullptr; }

std::shared_ptr<ui::View> VBookDiscussDetailVC::replyCoverView() const {
    return replyBar_ ? replyBar_->coverView() : nullptr;
}

void VBookDiscussDetailVC::buildHeader() {
    auto header = VDiscussDetailHeadV::createWithXib();
    // Without a topic the header stays unfilled here, and getHeaderDataInfo fills the same view
    // later.
    if (communityInfoItem) header->refreshViewHeightWithItem(communityInfoItem);
    auto weak = weakSelf();
    header->skipBookBlock = [weak](long long bookId) {
        if (auto s = weak.lock()) s->tapSkipDetailView(bookId);
    };
    header->skipLinkBlock = [weak](const std::string& text) {
        if (auto s = weak.lock()) s->openSearch(text);
    };
    header->collectBookBlock = [weak](const std::shared_ptr<CommunityItem>& item) {
        if (auto s = weak.lock()) s->tapToCollectComic(item);
    };
    header->skipImageBlock = [weak](ui::ImageView& picture, const Value&) {
        if (auto s = weak.lock()) s->openPicture(picture);
    };
    headerView_ = header;
    reassignHeader();
}

// Gives the same header view to the table again after its content has changed. In UIKit a table
// takes the header's height at the moment of assignment, so a header that grew or shrank without
// this step would overlap the rows or leave a gap.
void VBookDiscussDetailVC::reassignHeader() {
    if (auto table = myTableView_.lock()) table->setTableHeaderView(headerView_);
}

// ---- loading ----

void VBookDiscussDetailVC::loadDataInfo() {
    // A page opened with an id that is not decimal names no topic: it asks for nothing.
    if (!topicId()) return;
    getUserAdminDataInfo();
    getPraiseListDataInfo();
    // adIdValue decides the path even when the opener also supplied a topic: the topic is fetched
    // and replaces the supplied one, and the replies are asked for from that answer.
    if (!adIdValue.empty()) getHeaderDataInfo();
    else getDetailListDataInfo();

    auto table = myTableView_.lock();
    auto weak = weakSelf();
    table->setLoadMoreFooter(ui::LoadMoreFooter::footerWithRefreshingBlock([weak] {
        auto s = weak.lock();
        if (!s) return;
        // The replies come after the topic: before it has arrived there is no page to add.
        if (s->awaitingTopic()) {
            s->endRefreshing();
            return;
        }
        // The counter moves before the request goes out, since getDetailListDataInfo reads
        // pageNum_ for both the ticket and the request. The answer then sets the counter again, so
        // a failed page is not skipped.
        s->pageNum_ = s->replies_.pages.nextPage(s->pageNum_);
        s->getDetailListDataInfo();
    }));
    table->setRefreshHeader(ui::RefreshHeader::headerWithRefreshingBlock([weak] {
        auto s = weak.lock();
        if (!s) return;
        // The counter and the paging state are reset together before the new request, so that the
        // ticket taken for page 1 belongs to the new load.
        s->pageNum_ = 1;
        s->replies_.pages.restart();
        // A topic that has not arrived is asked for again; its answer asks for the replies.
        if (s->awaitingTopic()) s->getHeaderDataInfo();
        else s->getDetailListDataInfo();
    }));
}

bool VBookDiscussDetailVC::awaitingTopic() const { return !adIdValue.empty() && !communityInfoItem; }

// Either control may be missing: loadDataInfo installs them after it has sent its requests, and a
// page that names no topic never gets them.
void VBookDiscussDetailVC::endRefreshing() {
    auto table = myTableView_.lock();
    if (!table) return;
    if (table->loadMoreFooter()) table->loadMoreFooter()->endRefreshing();
    if (table->refreshHeader()) table->refreshHeader()->endRefreshing();
}

void VBookDiscussDetailVC::getUserAdminDataInfo() {
    auto weak = weakSelf();
    // Rows copy the rights when they are drawn, so rows drawn before this answer have none until
    // the table is reloaded. A failed or empty answer is passed over without a message, and rows
    // then offer no moderation.
    NetworkService::getUserLimitsCompleteBlock([weak](const auto& rights, const auto&) {
        auto s = weak.lock();
        if (!s || !rights || rights->empty()) return;
        s->userAdminArray_ = *rights;
        if (auto table = s->myTableView_.lock()) table->reloadData();
    });
}

void VBookDiscussDetailVC::getPraiseListDataInfo() {
    const auto id = topicId();
    if (!id) return;
    auto weak = weakSelf();
    NetworkService::getPraiseInfoListWithCommunityId(*id, [weak](const Value& list, const auto& error) {
        auto s = weak.lock();
        if (!s) return;
        if (error) {
            s->showMessage(kNetworkError);
            return;
        }
        // After a tap the list and count already hold the user's own change, and this answer may
        // predate it. Applying it would overwrite the count and append likers behind the user's
        // entry.
        if (s->supportBtnClick_) return;
        const Value likers = list.is_array() ? list : Value::array();
        s->headerView_->refreshDiscussReplyViewWithData(likers);
        s->reassignHeader();
        for (const auto& entry : likers) s->userLikeArray_.push_back(entry);
        const long long topicCount = s->communityInfoItem ? s->communityInfoItem->praisenum : 0;
        // The topic's own count wins unless it is 0 while likers are known. A count of 12 with 3
        // likers stays 12, and a count of 0 with 3 likers becomes 3. If the topic has not arrived
        // yet the result is provisional, as getHeaderDataInfo overwrites it with the topic's
        // count.
        s->praiseNum_ = topicCount == 0 && !likers.empty() ? static_cast<long long>(likers.size()) : topicCount;
    });
}

void VBookDiscussDetailVC::getHeaderDataInfo() {
    const auto id = topicId();
    if (!id) return;
    auto weak = weakSelf();
    NetworkService::getDiscussDetailWithCommentId(*id, [weak](const auto& topics, const auto& error) {
        auto s = weak.lock();
        if (!s) return;
        if (error || !topics) {
            s->showMessage(kNetworkError);
            s->endRefreshing();
            return;
        }
        // No topic came back and communityInfoItem is left as it was. For a page opened by id
        // awaitingTopic() therefore stays true, and the next pull-down asks for the topic again
        // instead of the replies.
        if (topics->empty()) {
            s->endRefreshing();
            return;
        }
        s->communityInfoItem = topics->front();
        s->headerView_->refreshViewHeightWithItem(s->communityInfoItem);
        s->reassignHeader();
        s->refreshButtonStateWithPraised(s->communityInfoItem->ispraised);
        if (auto button = s->supportBtn_.lock()) button->setSelected(s->communityInfoItem->ispraised);
        s->praiseNum_ = s->communityInfoItem->praisenum;
        // The refresh controls are not stopped here, because the pull-down is finished only when
        // the replies requested now have been answered.
        s->getDetailListDataInfo();
    });
}

void VBookDiscussDetailVC::getDetailListDataInfo() {
    const auto id = topicId();
    if (!id) return;
    auto weak = weakSelf();
    // The ticket ties the answer to the load and page it was asked for. pageNum_ may have moved by
    // the time the answer comes, so the callback compares by ticket and not by the current
    // counter.
    const auto ticket = replies_.pages.ticketFor(pageNum_);
    NetworkService::getDiscussDetailCommentListWithCommentId(*id, pageNum_, [weak, ticket](const Value& list, const auto& error) {
        auto s = weak.lock();
        if (!s) return;
        // Only the latest request's failure, answer that is no page or drop moves the page counter,
        // and never below 1; the next pull-up then asks that page again.
        const auto outcome = s->replies_.pages.answer(ticket, s->pageNum_, !error && list.is_array());
        s->pageNum_ = outcome.counter;
        if (error) {
            s->showMessage(kNetworkError);
        } else if (outcome.use == PagedAnswers::Use::Drop) {
            // An answer of an earlier load, or a later page asked before the list's page 1 came:
            // the pull-down's own answer ends the header's refreshing. The list's own answer that
            // is no page ends it here.
            if (auto table = s->myTableView_.lock(); table && table->loadMoreFooter()) table->loadMoreFooter()->endRefreshing();
            // Two kinds of dropped answer stop here with only the footer ended: a proper page that
            // is not wanted, and anything from a superseded request. A current answer that is not
            // an array goes on, so that a page 1 request also ends the header's refreshing.
            if (list.is_array() || !s->replies_.pages.current(ticket)) return;
        } else {
            s->refreshDataInfoWithArray(list, outcome.use == PagedAnswers::Use::Replace);
        }
        // A later page answered while a pull-down waits for page 1 leaves the header turning.
        if (ticket.page == 1) s->endRefreshing();
        else if (auto table = s->myTableView_.lock(); table && table->loadMoreFooter()) table->loadMoreFooter()->endRefreshing();
    });
}

// The old lists are cleared only when page 1 brings replies, so an empty page 1 leaves rows that
// are already there. An empty later page means the end was reached and hides the footer, which
// stays hidden until a page 1 with replies shows it again.
void VBookDiscussDetailVC::refreshDataInfoWithArray(const Value& replies, bool firstPage) {
    auto table = myTableView_.lock();
    auto footer = table ? table->loadMoreFooter() : nullptr;
    if (!replies.empty()) {
        if (firstPage) {
            if (footer) footer->setHidden(false);
            replies_.ordinary.clear();
            replies_.hot.clear();
            headerView_->noRepyViewHidden();
            reassignHeader();
        }
        for (auto& reply : replies_.readPage(replies)) replies_.ordinary.push_back(std::move(reply));
        if (table) table->reloadData();
    } else {
        if (firstPage) headerView_->noReplyViewShow();
        else if (footer) footer->setHidden(true);
        reassignHeader();
    }
    // Runs after both branches and judges by what the list now holds, not by the page just
    // received. An empty page 1 over a list that still has rows thus has its "no reply" view
    // hidden again.
    if (!replies_.ordinary.empty()) headerView_->noRepyViewHidden();
    else if (footer) footer->setHidden(true);
    refreshReplyCount();
}

void VBookDiscussDetailVC::refreshReplyCount() {
    // The header is given the first ordinary reply and not the size of the list, which covers only
    // the pages loaded so far. Null stands for an empty list.
    headerView_->refreshReplyCountWithItem(replies_.ordinary.empty() ? nullptr : replies_.ordinary.front());
}

// ---- praise ----

void VBookDiscussDetailVC::refreshButtonStateWithPraised(bool praised) {
    if (auto button = supportBtn_.lock()) button->setBackgroundColor(praised ? kPraisedColor : kNotPraisedColor);
}

// Updates the button, the liker strip and the count first and sends the request last. The topic's
// ispraised is left alone until the server accepts, so it still holds the last confirmed state
// while a request is running. A tap before the topic has arrived changes nothing.
void VBookDiscussDetailVC::tapSupportBtn() {
    if (!GlobalUserInfo::sharedInstance().isLogin()) {
        pushLogin();
        return;
    }
    if (!communityInfoItem) return;
    const bool praise = !communityInfoItem->ispraised;
    if (auto button = supportBtn_.lock()) button->setSelected(praise);
    refreshButtonStateWithPraised(praise);
    loadPraiseDataWithPraie(praise);
    tapToIsSupport(praise, communityInfoItem);
}

void VBookDiscussDetailVC::loadPraiseDataWithPraie(bool praise) {
    // While a request is unanswered the list and count have already been moved for it, and a
    // further tap must not move them twice.
    if (!praiseBtnClick_) return;
    praiseBtnClick_ = false;
    const auto& user = GlobalUserInfo::sharedInstance();
    const auto uid = decimalId(user.uid());
    Value me = {{"id", uid ? Value(*uid) : Value(user.uid())}, {"profileimageurl", user.avatar()}, {"screenname", user.name()}};
    if (praise) {
        if (std::find(userLikeArray_.begin(), userLikeArray_.end(), me) == userLikeArray_.end())
            userLikeArray_.insert(userLikeArray_.begin(), me);
        praiseNum_ += 1;
    } else {
        Value kept = Value::array();
        for (const auto& entry : userLikeArray_) {
            // Entries are matched by numeric id, so a changed name or avatar does not matter. With
            // user 7 and likers 7 and 9, only 9 is kept. An entry that is no object or has no id
            // is kept, and a user id that is not decimal matches nothing.
            const bool mine = uid && entry.is_object() && entry.contains("id") && integerOfValue(entry["id"]) == uid;
            if (!mine) kept.push_back(entry);
        }
        userLikeArray_ = std::move(kept);
        praiseNum_ -= 1;
    }
    refreshPraiseViewWithPraise(praise);
}

void VBookDiscussDetailVC::refreshPraiseViewWithPraise(bool praise) {
    // Only the displayed number is held at 0 or above. praiseNum_ itself may drop from 0 to -1, so
    // that undoing the change adds 1 and lands on 0 again, where it started.
    headerView_->refreshLikeViewWithData(userLikeArray_, std::max<long long>(praiseNum_, 0), praise);
    reassignHeader();
}

void VBookDiscussDetailVC::tapToIsSupport(bool praise, const std::shared_ptr<CommunityItem>& item) {
    supportBtnClick_ = true;
    const std::string id = std::to_string(item->identifer);
    auto weak = weakSelf();
    // The answer marks the item that was tapped, even if communityInfoItem has been replaced in
    // the meantime. Holding it weakly means a discarded topic is simply not updated.
    std::weak_ptr<CommunityItem> weakItem = item;
    auto answer = [weak, weakItem, praise, id](const Value&, const std::optional<std::string>& error) {
        auto s = weak.lock();
        if (!s) return;
        // Has to come before the error branch: the rollback goes through loadPraiseDataWithPraie,
        // which returns at once while the gate is closed.
        s->praiseBtnClick_ = true;
        if (error) {
            if (auto button = s->supportBtn_.lock()) button->setSelected(!praise);
            s->refreshButtonStateWithPraised(!praise);
            s->loadPraiseDataWithPraie(!praise);
            return;
        }
        if (auto button = s->supportBtn_.lock()) button->setSelected(praise);
        s->refreshButtonStateWithPraised(praise);
        if (auto topic = weakItem.lock()) topic->ispraised = praise;
        const Value info = {{community::kIsLikedKey, praise}, {community::kItemIdKey, id}};
        // info is a local passed by address, so an observer that needs the values later has to
        // copy them during the call.
        platform::NotificationCenter::defaultCenter().post(community::kNotificationCircleDiscussPrise, {}, &info);
        // The message follows the server: a praise it did not take is not said to be made.
        s->showMessage(praise ? kPraised : kPraiseCancelled);
    };
    if (praise) {
        NetworkService::discussLikeWithId(id, answer);
    } else {
        NetworkService::discussUnLikeWithId(id, answer);
    }
}

// ---- replying ----

void VBookDiscussDetailVC::tapReplyBtn() {
    if (!GlobalUserInfo::sharedInstance().isLogin()) {
        pushLogin();
        return;
    }
    platform::AnalyticsSDK::event("circle_related", "回复");
    if (replyBar_) replyBar_->beginEditing();
    tapReportCommunityWithCommunityid(communityInfoItem, true);
}

// The input takes its target as a CommunityItem, so the reply's id, user and top type are copied
// into a temporary one. The false flag tells the bar that the target is a reply, whereas
// tapReplyBtn passes the topic with true.
void VBookDiscussDetailVC::replyToReply(const std::shared_ptr<CircleReplyItem>& reply) {
    if (!GlobalUserInfo::sharedInstance().isLogin()) {
        pushLogin();
        return;
    }
    if (!reply) return;
    platform::AnalyticsSDK::event("circle_related", "回复");
    if (replyBar_) replyBar_->beginEditing();
    auto target = std::make_shared<CommunityItem>();
    target->identifer = reply->identifer;
    target->userid = reply->userid;
    target->toptype = reply->topType;
    tapReportCommunityWithCommunityid(target, false);
}

void VBookDiscussDetailVC::tapReportCommunityWithCommunityid(const std::shared_ptr<CommunityItem>& target,
                                                             bool isCommunityRelpy) {
    if (replyBar_) replyBar_->bindTarget(target, isCommunityRelpy);
}

// The reply input's text is cleared, the keyboard is down and the lists that show the reply's
// target were told: the page asks for the replies from page 1 again.
void VBookDiscussDetailVC::replied() {
    replies_.ordinary.clear();
    // Must be set before the request below, which reads pageNum_ for both its ticket and its page.
    pageNum_ = 1;
    replies_.pages.restart();
    replies_.pages.setEndPage(0);  // the emptied list starts again from page 1
    getDetailListDataInfo();
}

void VBookDiscussDetailVC::hideKeyBoard() {
    if (replyBar_) replyBar_->hideKeyBoard();
}

// ---- navigation ----

void VBookDiscussDetailVC::tapSkipDetailView(long long bookId) {
    ComicDetailOpener::push2DetailVCWithNav(navigationController(), std::to_string(bookId));
}

// Shared by the header's links and by links inside replies, which arrive through linkedLabel. The
// search screen gets its fields before it is pushed, so they are in place when it loads.
void VBookDiscussDetailVC::openSearch(const std::string& bookName) {
    auto nav = navigationController();
    if (!nav) return;
    auto search = std::make_shared<SearchBookVC>();
    search->type = 2;
    search->bookName = bookName;
    nav->pushViewController(search, true);
}

void VBookDiscussDetailVC::linkedLabel(TarnLinkedLabel&, const std::string& clickedText) { openSearch(clickedText); }

void VBookDiscussDetailVC::openPicture(ui::ImageView& picture) {
    auto nav = navigationController();
    if (!nav) return;
    auto viewer = std::make_shared<CircleDownloadImageVC>();
    // Hands over the image the view already shows, so nothing is requested here. The title is
    // empty if the topic has not arrived.
    viewer->downloadImage = picture.image();
    viewer->communityName = communityInfoItem ? communityInfoItem->title : std::string();
    nav->pushViewController(viewer, true);
}

// ---- table ----

std::shared_ptr<CircleReplyItem> VBookDiscussDetailVC::replyAt(ui::IndexPath indexPath) const {
    return replies_.replyAt(indexPath);
}

std::shared_ptr<ui::TableViewCell> VBookDiscussDetailVC::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                      ui::IndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<VBookDiscussDetailCell>(
        table.dequeueReusableCellWithIdentifier(VBookDiscussDetailCell::kNibName, indexPath));
    if (!cell) cell = VBookDiscussDetailCell::createWithXib();
    auto frame = cell->frame();
    // The width is set before contentItem fills the cell, so the content is laid out for the real
    // screen width and not for the width stored in the nib.
    frame.size.width = platform::Screen::bounds().width;
    cell->setFrame(frame);
    cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::None);
    auto reply = replyAt(indexPath);
    // A reply without a usable id offers no moderation.
    cell->adminArray = reply && reply->identifer > 0 ? userAdminArray_ : std::vector<std::shared_ptr<UserAdminModel>>{};
    // A position outside the lists still has to yield a cell, and it is returned unfilled.
    // adminArray was assigned before this exit, so a reused cell does not carry over rights from
    // its former row.
    if (!reply) return cell;
    cell->contentItem(reply, indexPath);
    auto self = weakSelf().lock();
    cell->customContentLabel->delegate = std::static_pointer_cast<TarnLinkedLabelDelegate>(self);
    auto weak = weakSelf();
    // The blocks are set anew each time a cell is handed out, so a reused cell acts on its current
    // reply. The reply is held weakly: if a refresh has dropped it, the tap does nothing.
    std::weak_ptr<CircleReplyItem> weakReply = reply;
    cell->userImgSkipBlock = [weak](const std::shared_ptr<CircleReplyItem>& item) {
        if (auto s = weak.lock()) CircleListJumpHelper::circleUserImageJumpWithItem(nullptr, item, s);
    };
    cell->userReportBlock = [weak, weakReply](ui::Button& button) {
        auto s = weak.lock();
        auto item = weakReply.lock();
        if (!s || !item) return;
        if (button.tag() == 4) s->replyToReply(item);
        else s->replyActionTapped(button, item);
    };
    // The cell owns this block, so a strong capture of the cell would form a cycle and neither
    // would be freed.
    std::weak_ptr<VBookDiscussDetailCell> weakCell = cell;
    std::weak_ptr<ui::TableView> weakTable = myTableView_;
    cell->replyBtnBlock = [weak, weakCell, weakTable](ui::Button&) {
        auto s = weak.lock();
        auto c = weakCell.lock();
        auto t = weakTable.lock();
        // The position is looked up from the cell at the time of the tap, since rows may have
        // moved after the cell was filled.
        if (s && c && t) s->selectIndexPath_ = t->indexPathForCell(c.get());
    };
    return cell;
}

// Redraws the row whose reply button was last used, not the row just selected. The remembered
// position may be out of date after a refresh: row 12 in a section that now has 5 rows fails the
// check and nothing is reloaded.
void VBookDiscussDetailVC::tableViewDidSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath) {
    if (!selectIndexPath_) return;
    const auto path = *selectIndexPath_;
    if (path.section < table.numberOfSections() && path.row < table.numberOfRowsInSection(path.section))
        table.reloadRowsAtIndexPaths({path}, ui::TableView::RowAnimation::None);
}
