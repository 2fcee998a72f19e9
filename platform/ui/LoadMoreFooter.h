#pragma once
#include <functional>

#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/View.h"

namespace platform::ui {

class ScrollView;

// A pull-up load-more footer below a scroll view's content. Pulled up past the end of the content by
// its height and released, it starts refreshing: it stays in view (the bottom inset grows by its
// height) and runs its callback once. `endRefreshing` puts it back; after
// `endRefreshingWithNoMoreData` pulls do nothing until `resetNoMoreData`.
class LoadMoreFooter : public View, public ScrollObserver {
public:
    enum class State { Idle, Pulling, Refreshing, NoMoreData };
    static constexpr double height = 44;

    explicit LoadMoreFooter(std::function<void()> refreshingBlock);
    static std::shared_ptr<LoadMoreFooter> footerWithRefreshingBlock(std::function<void()> block);

    State state() const { return state_; }
    bool isRefreshing() const { return state_ == State::Refreshing; }
    void beginRefreshing();
    void endRefreshing();
    void endRefreshingWithNoMoreData();
    void resetNoMoreData();

    void attach(ScrollView* scrollView);
    void scrollViewOffsetChanged(ScrollView&) override;
    void scrollViewWillEndDragging(ScrollView&) override;
    void scrollViewContentSizeChanged(ScrollView&) override;
    std::string className() const override { return "LoadMoreFooter"; }

private:
    double pulled(ScrollView& s) const;
    void place();
    void stop(State next);
    std::function<void()> block_;
    State state_ = State::Idle;
    ScrollView* scroll_ = nullptr;
};

}  // namespace platform::ui
