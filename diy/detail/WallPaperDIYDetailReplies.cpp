// The post page's replies: the first page, pull-down and pull-up, the reply table, and replying to
// the post or to a reply through the reply bar.
#include <algorithm>

#include "community/circle/ReplyView.h"
#include "community/circle/TopicReplyBar.h"
#include "community/post/VBookDiscussDetailCell.h"
#include "community/circle/TarnLinkedLabel.h"
#include "core/net/NetworkService.h"
#include "core/store/GlobalUserInfo.h"
#include "diy/detail/WallPaperDIYDetailVC.h"
#include "frame/CircleListJumpHelper.h"
#include "platform/device/Screen.h"
#include "platform/sdk/AnalyticsSDK.h"
#include "platform/ui/Button.h"
#include "platform/ui/LoadMoreFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"

namespace ui = platform::ui;
using platform::Value;

// ---- reply pages ----

void WallPaperDIYDetailVC::loadDiscussList(bool replace) {
    if (!setUpPostId_) return;
    // A first page that only checks for replies (after a praise) leaves the paging where it is.
    if (replace) {
        currentPage_ = 1;
        replies_.pages.restart();
    }
    auto weak = weakSelf();
    const auto ticket = replies_.pages.ticketFor(1);
    NetworkService::getDiscussDetailCommentListWithCommentId(*setUpPostId_, 1, [weak, replace, ticket](const Value& list, const auto& error) {
        auto s = weak.lock();
        if (!s) return;
        auto table = s->tableView_.lock();
        auto footer = table ? table->loadMoreFooter() : nullptr;
        const bool none = error || !list.is_array() || list.empty();
        if (none) {
            // A failure with replies on show keeps them; otherwise the empty-replies block shows.
            if (error && (!s->replies_.ordinary.empty() || !s->replies_.hot.empty())) return;
            s->footerHidden_ = true;
            if (footer) footer->setHidden(true);
            s->emptyRepliesShown_ = true;
            s->reassignHeader();
            return;
        }
        if (!replace || s->replies_.pages.take(ticket) == PagedAnswers::Use::Drop) return;
        s->replaceReplies(list);
    });
}

// A first page with replies: the hot replies come again with every first page, so both lists are
// rebuilt, never added to; the empty-replies block goes and the footer shows, so that the next
// pages can come (also after a first page that failed).
void WallPaperDIYDetailVC::replaceReplies(const Value& list) {
    currentPage_ = 1;
    footerHidden_ = false;
    auto table = tableView_.lock();
    if (table && table->loadMoreFooter()) table->loadMoreFooter()->setHidden(false);
    emptyRepliesShown_ = false;
    reassignHeader();
    replies_.hot.clear();
    replies_.ordinary = replies_.readPage(list);
    if (table) table->reloadData();
}

void WallPaperDIYDetailVC::installRefreshControls() {
    auto table = tableView_.lock();
    if (!table) return;
    auto weak = weakSelf();
    table->setRefreshHeader(ui::RefreshHeader::headerWithRefreshingBlock([weak] {
        if (auto s = weak.lock()) s->loadNewData();
    }));
    table->setLoadMoreFooter(ui::LoadMoreFooter::footerWithRefreshingBlock([weak] {
        if (auto s = weak.lock()) s->loadMoreData();
    }));
    if (footerHidden_) table->loadMoreFooter()->setHidden(true);
}

void WallPaperDIYDetailVC::loadNewData() {
    if (!setUpPostId_) return;
    currentPage_ = 1;
    replies_.pages.restart();
    auto weak = weakSelf();
    const auto ticket = replies_.pages.ticketFor(1);
    NetworkService::getDiscussDetailCommentListWithCommentId(*setUpPostId_, 1, [weak, ticket](const Value& list, const auto& error) {
        auto s = weak.lock();
        if (!s) return;
        auto table = s->tableView_.lock();
        if (table && table->refreshHeader()) table->refreshHeader()->endRefreshing();
        if (error) {
            // The list stays as it was: the next pull-up asks the page after it.
            if (s->replies_.pages.current(ticket) && s->currentPage_ == 1) s->currentPage_ = s->replies_.pages.settledPage();
            s->showMessage(kLoadFailed);
            return;
        }
        if (!list.is_array() || list.empty() || s->replies_.pages.take(ticket) == PagedAnswers::Use::Drop) return;
        s->replaceReplies(list);
    });
}

void WallPaperDIYDetailVC::loadMoreData() {
    if (!setUpPostId_) return;
    currentPage_ = replies_.pages.nextPage(currentPage_);
    auto weak = weakSelf();
    const auto ticket = replies_.pages.ticketFor(currentPage_);
    NetworkService::getDiscussDetailCommentListWithCommentId(
        *setUpPostId_, currentPage_, [weak, ticket](const Value& list, const auto& error) {
            auto s = weak.lock();
            if (!s) return;
            auto table = s->tableView_.lock();
            if (table && table->loadMoreFooter()) table->loadMoreFooter()->endRefreshing();
            // Only the latest request's failure, empty or no-list answer, or drop moves the page
            // counter; a page reaches the list only right after the page the list ends at. Nothing
            // (an empty page and an answer that is no list arrive alike) means no more replies for
            // now: the list adds nothing and the next pull-up asks the same page.
            const bool nothing = !error && (!list.is_array() || list.empty());
            const auto outcome = s->replies_.pages.answer(ticket, s->currentPage_, !error && !nothing);
            const auto use = outcome.use;
            s->currentPage_ = outcome.counter;
            if (error) s->showMessage(kLoadFailed);
            else if (nothing) s->showMessage(kNoMore);
            if (use == PagedAnswers::Use::Drop) return;
            // A list emptied by a reply whose refresh failed starts again from page 1.
            if (use == PagedAnswers::Use::Replace) {
                s->replaceReplies(list);
                return;
            }
            for (auto& reply : s->replies_.readPage(list)) s->replies_.ordinary.push_back(std::move(reply));
            if (table) table->reloadData();
        });
}

// ---- table ----

std::shared_ptr<ui::TableViewCell> WallPaperDIYDetailVC::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                      ui::IndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<VBookDiscussDetailCell>(table.dequeueReusableCellWithIdentifier(kCellIdentifier, indexPath));
    if (!cell) cell = VBookDiscussDetailCell::createWithXib();
    auto frame = cell->frame();
    frame.size.width = platform::Screen::bounds().width;
    cell->setFrame(frame);
    cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::None);
    auto reply = replies_.replyAt(indexPath);
    // A reply without a usable id offers no moderation.
    cell->adminArray = reply && reply->identifer > 0 ? userAdminArray_ : std::vector<std::shared_ptr<UserAdminModel>>{};
    if (!reply) return cell;
    cell->contentItem(reply, indexPath);
    cell->customContentLabel->delegate = std::static_pointer_cast<TarnLinkedLabelDelegate>(weakSelf().lock());
    auto weak = weakSelf();
    std::weak_ptr<CircleReplyItem> weakReply = reply;
    cell->userImgSkipBlock = [weak](const std::shared_ptr<CircleReplyItem>& item) {
        if (auto s = weak.lock()) CircleListJumpHelper::circleUserImageJumpWithItem(nullptr, item, s);
    };
    cell->userReportBlock = [weak, weakReply](ui::Button& button) {
        auto s = weak.lock();
        auto item = weakReply.lock();
        if (s && item) s->replyAction(button, item);
    };
    return cell;
}

// ---- replying ----

void WallPaperDIYDetailVC::replyTapped() {
    if (!GlobalUserInfo::sharedInstance().isLogin()) {
        pushLogin();
        return;
    }
    platform::AnalyticsSDK::event("circle_related", "回复");
    if (auto input = replyView()) {
        input->textView()->setText("");
        input->textViewDidChange(*input->textView());
    }
    if (replyBar_) replyBar_->beginEditing();
    tapReportCommunityWithCommunityid(item_, true);
}

void WallPaperDIYDetailVC::replyAction(ui::Button& button, const std::shared_ptr<CircleReplyItem>& reply) {
    // A reply whose id did not read as a decimal number (0) names no record: nothing is sent.
    if (!reply || reply->identifer <= 0) return;
    reportid_ = reply->identifer;
    if (button.tag() != 4) {
        postActionForServerWithTapButton(button, false, reply);
        return;
    }
    auto target = std::make_shared<CommunityItem>();
    target->identifer = reply->identifer;
    target->userid = reply->userid;
    discussUserId_ = std::to_string(reply->userid);
    if (!GlobalUserInfo::sharedInstance().isLogin()) {
        pushLogin();
        return;
    }
    platform::AnalyticsSDK::event("circle_related", "回复");
    if (replyBar_) replyBar_->beginEditing();
    tapReportCommunityWithCommunityid(target, false);
    if (auto table = tableView_.lock()) table->reloadData();
}

void WallPaperDIYDetailVC::tapReportCommunityWithCommunityid(const std::shared_ptr<CommunityItem>& target,
                                                             bool isCommunityRelpy) {
    if (replyBar_) replyBar_->bindTarget(target, isCommunityRelpy);
}

// The reply was accepted (its text stays in the input), the keyboard is down and the boards were
// told: the replies come again from page 1.
void WallPaperDIYDetailVC::replied() {
    replies_.ordinary.clear();
    replies_.pages.setEndPage(0);
    loadDiscussList(true);
}

// ---- keyboard ----

bool WallPaperDIYDetailVC::keyboardShow() const { return replyBar_ && replyBar_->keyboardShow(); }

std::shared_ptr<ReplyView> WallPaperDIYDetailVC::replyView() const { return replyBar_ ? replyBar_->replyView() : nullptr; }
