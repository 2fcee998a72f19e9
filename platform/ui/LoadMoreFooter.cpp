/*
 * Keeps a footer below a scroll view's content and runs a block when the user pulls far enough
 * past the end and lets go. Dragging moves the state between Idle and Pulling, release starts
 * Refreshing, and stop() ends it. While refreshing, the bottom inset is larger by the footer's
 * height.
 */
#include "platform/ui/LoadMoreFooter.h"

#include <algorithm>

#include "platform/ui/ScrollView.h"

namespace platform::ui {

LoadMoreFooter::LoadMoreFooter(std::function<void()> block) : block_(std::move(block)) {}

std::shared_ptr<LoadMoreFooter> LoadMoreFooter::footerWithRefreshingBlock(std::function<void()> block) {
    return std::make_shared<LoadMoreFooter>(std::move(block));
}

void LoadMoreFooter::attach(ScrollView* scrollView) {
    scroll_ = scrollView;
    place();
}

void LoadMoreFooter::place() {
    if (!scroll_) return;
    // The footer's own share of the bottom inset is left out, or short content would make it jump
    // up while refreshing. With bounds 600 high, a top inset of 64 and no other bottom inset,
    // content of 300 puts it at 536 and content of 900 at 900.
    double visible = scroll_->bounds().size.height - scroll_->contentInset().top -
                     (state_ == State::Refreshing ? scroll_->contentInset().bottom - height : scroll_->contentInset().bottom);
    double y = std::max(scroll_->contentSize().height, visible);
    setFrame({0, y, scroll_->bounds().size.width, height});
}

double LoadMoreFooter::pulled(ScrollView& s) const { return s.contentOffset().y - s.maximumContentOffset().y; }

void LoadMoreFooter::scrollViewContentSizeChanged(ScrollView&) { place(); }

void LoadMoreFooter::scrollViewOffsetChanged(ScrollView& s) {
    if (state_ == State::Refreshing || state_ == State::NoMoreData || !s.isDragging()) return;
    state_ = pulled(s) >= height ? State::Pulling : State::Idle;
}

void LoadMoreFooter::scrollViewWillEndDragging(ScrollView& s) {
    if (state_ == State::Pulling && pulled(s) >= height) beginRefreshing();
}

void LoadMoreFooter::beginRefreshing() {
    if (state_ == State::Refreshing || state_ == State::NoMoreData || !scroll_ || superviewPtr() != scroll_) return;
    // Set before the block runs, so a block that calls endRefreshing() at once still gets the
    // inset taken back.
    state_ = State::Refreshing;
    EdgeInsets in = scroll_->contentInset();
    in.bottom += height;
    scroll_->setContentInset(in);
    // Keeps the footer alive if the block releases its last other owner.
    auto keep = shared_from_this();
    if (auto b = block_) b();
}

void LoadMoreFooter::stop(State next) {
    bool was = state_ == State::Refreshing;
    state_ = next;
    if (!was || !scroll_ || superviewPtr() != scroll_) return;
    EdgeInsets in = scroll_->contentInset();
    in.bottom -= height;
    scroll_->setContentInset(in);
    place();
}

void LoadMoreFooter::endRefreshing() { stop(state_ == State::NoMoreData ? State::NoMoreData : State::Idle); }
void LoadMoreFooter::endRefreshingWithNoMoreData() { stop(State::NoMoreData); }
void LoadMoreFooter::resetNoMoreData() {
    if (state_ == State::NoMoreData) state_ = State::Idle;
}

}  // namespace platform::ui
