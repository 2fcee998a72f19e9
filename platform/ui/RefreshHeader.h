#pragma once
#include <functional>

#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/View.h"

namespace platform::ui {

class ScrollView;

// A pull-to-refresh header above a scroll view's content. Pulled down past its height and released,
// it starts refreshing: it stays in view (the top inset grows by its height) and runs its callback
// once. `endRefreshing` puts the inset back. `beginRefreshing` starts it by program.
class RefreshHeader : public View, public ScrollObserver {
public:
    enum class State { Idle, Pulling, Refreshing };
    static constexpr double height = 54;

    explicit RefreshHeader(std::function<void()> refreshingBlock);
    static std::shared_ptr<RefreshHeader> headerWithRefreshingBlock(std::function<void()> block);

    State state() const { return state_; }
    bool isRefreshing() const { return state_ == State::Refreshing; }
    void beginRefreshing();
    void endRefreshing();
    const std::string& lastUpdatedText() const { return lastUpdated_; }

    void attach(ScrollView* scrollView);
    void scrollViewOffsetChanged(ScrollView&) override;
    void scrollViewWillEndDragging(ScrollView&) override;
    std::string className() const override { return "RefreshHeader"; }

private:
    double pulled(ScrollView& s) const;
    std::function<void()> block_;
    State state_ = State::Idle;
    std::string lastUpdated_;
    ScrollView* scroll_ = nullptr;
};

}  // namespace platform::ui
