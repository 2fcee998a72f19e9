/*
 * Follows a scroll view's drag and turns a long enough pull into a refresh. Offset changes switch
 * between Idle and Pulling; the lift calls beginRefreshing, which widens the top inset and runs
 * the callback, and endRefreshing takes that inset back. Both act on the inset only while the
 * header is a subview of the attached scroll view.
 */
#include "platform/ui/RefreshHeader.h"

#include "platform/ui/ScrollView.h"

namespace platform::ui {

RefreshHeader::RefreshHeader(std::function<void()> block) : block_(std::move(block)) {}

std::shared_ptr<RefreshHeader> RefreshHeader::headerWithRefreshingBlock(std::function<void()> block) {
    return std::make_shared<RefreshHeader>(std::move(block));
}

void RefreshHeader::attach(ScrollView* scrollView) {
    scroll_ = scrollView;
    setFrame({0, -height, scrollView->bounds().size.width, height});
}

// With a top inset of 20 and an offset of -80 the pull is 60, past the height of 54.
double RefreshHeader::pulled(ScrollView& s) const { return -(s.contentOffset().y + s.contentInset().top); }

void RefreshHeader::scrollViewOffsetChanged(ScrollView& s) {
    if (state_ == State::Refreshing || !s.isDragging()) return;
    state_ = pulled(s) >= height ? State::Pulling : State::Idle;
}

void RefreshHeader::scrollViewWillEndDragging(ScrollView& s) {
    if (state_ == State::Pulling && pulled(s) >= height) beginRefreshing();
}

void RefreshHeader::beginRefreshing() {
    if (state_ == State::Refreshing || !scroll_ || superviewPtr() != scroll_) return;
    state_ = State::Refreshing;
    EdgeInsets in = scroll_->contentInset();
    in.top += height;
    scroll_->setContentInset(in);
    // When a lift starts the refresh the drag still counts as on, and the scroll view's own
    // settling brings the content to the new inset.
    if (!scroll_->isDragging()) scroll_->setContentOffset({scroll_->contentOffset().x, -in.top}, true);
    // Holds the header in case the callback drops the last other reference.
    auto keep = shared_from_this();
    if (auto b = block_) b();
}

void RefreshHeader::endRefreshing() {
    if (state_ != State::Refreshing || !scroll_ || superviewPtr() != scroll_) {
        state_ = State::Idle;
        return;
    }
    state_ = State::Idle;
    lastUpdated_ = "updated";
    EdgeInsets in = scroll_->contentInset();
    in.top -= height;
    scroll_->setContentInset(in);
    if (scroll_->contentOffset().y < -in.top) scroll_->setContentOffset({scroll_->contentOffset().x, -in.top}, true);
}

}  // namespace platform::ui
