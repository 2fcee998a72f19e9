/*
 * Drives a 320 × 568 scroll view with simulated drags and pinches on a clock the tests move, then
 * checks where it comes to rest and which delegate calls it made, in which order. A recorder set
 * as the delegate turns calls into text entries and keeps values passed with them. Drags move the
 * offset at once, while bounces, glides and animations need advance() before their result can be
 * read. Past an edge the content follows the finger at half its distance, and the expected numbers
 * for bouncing, refreshing and loading more build on that.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/ImageView.h"
#include "platform/ui/LoadMoreFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScrollView.h"
#include "tests/platform/ui/UITestFixture.h"

namespace ui = platform::ui;
using ui::Point;
using ui::Rect;

namespace {

// Records the delegate calls, one repeated didScroll counted as one entry.
class Recorder : public ui::ScrollViewDelegate {
public:
    // A run of didScroll calls folds into one entry, so the log doesn't depend on how many steps a
    // movement took. Only neighbours fold: didScroll, didScroll, willEndDragging, didScroll gives
    // three entries, which still tells scrolling before the lift from scrolling after it.
    void add(const std::string& s) {
        if (s == "didScroll" && !log.empty() && log.back() == "didScroll") return;
        log.push_back(s);
    }
    void scrollViewDidScroll(ui::ScrollView&) override { add("didScroll"); }
    void scrollViewWillBeginDragging(ui::ScrollView&) override { add("willBeginDragging"); }
    // The target is read and left as it is, so the scroll view's own choice of resting place
    // stands.
    void scrollViewWillEndDragging(ui::ScrollView&, Point v, Point* target) override {
        velocity = v;
        proposed = *target;
        add("willEndDragging");
    }
    void scrollViewDidEndDragging(ui::ScrollView&, bool decelerate) override {
        add(decelerate ? "didEndDragging(decelerate)" : "didEndDragging");
    }
    void scrollViewWillBeginDecelerating(ui::ScrollView&) override { add("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(ui::ScrollView& s) override {
        add("didEndDecelerating");
        endOffset = s.contentOffset();
    }
    void scrollViewDidEndScrollingAnimation(ui::ScrollView&) override { add("didEndScrollingAnimation"); }
    std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView&) override { return zoomView; }
    void scrollViewWillBeginZooming(ui::ScrollView&, ui::View*) override { add("willBeginZooming"); }
    // Counted and kept out of the log, so the steps of a zoom don't disturb a comparison of its
    // begin and end.
    void scrollViewDidZoom(ui::ScrollView&) override { ++zooms; }
    // to_string writes six decimals, so 0.8 becomes "0.800000" and its first three characters
    // "0.8". With springBack set, an end at 0.8 starts an animated zoom from inside the callback;
    // that zoom ends here again at 1.0, which is not below 1, and the chain stops.
    void scrollViewDidEndZooming(ui::ScrollView& s, ui::View*, double scale) override {
        add("didEndZooming " + std::to_string(scale).substr(0, 3));
        // The reader's rule: a zoom that ends below 1 springs back to 1, animated.
        if (springBack && scale < 1.0) s.setZoomScale(1.0, true);
    }

    std::vector<std::string> log;
    Point velocity, proposed, endOffset;
    std::shared_ptr<ui::View> zoomView;
    int zooms = 0;
    bool springBack = false;
};

class ScrollViewTest : public uitest::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        scroll = ui::make<ui::ScrollView>(Rect{0, 0, 320, 568});
        recorder = std::make_shared<Recorder>();
        scroll->setDelegate(recorder);
        window->addSubview(scroll);
    }
    std::shared_ptr<ui::ScrollView> scroll;
    std::shared_ptr<Recorder> recorder;
};

TEST_F(ScrollViewTest, APagingFlingTurnsOnePageWithTheCallbacksInThePlatformsOrder) {
    scroll->setPagingEnabled(true);
    // Three pages of 320 points, so the resting offsets are 0, 320 and 640.
    scroll->setContentSize({960, 568});
    window->drag({300, 300}, {200, 300}, 0.1, 5);  // 1000 points per second to the left
    EXPECT_TRUE(scroll->isDecelerating());
    advance(1.0);
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"willBeginDragging", "didScroll", "willEndDragging",
                                                       "didEndDragging(decelerate)", "willBeginDecelerating", "didScroll",
                                                       "didEndDecelerating"}));
    EXPECT_NEAR(recorder->velocity.x, 1.0, 1e-6) << "points per millisecond";
    EXPECT_EQ(recorder->proposed, (Point{320, 0}));
    EXPECT_EQ(recorder->endOffset, (Point{320, 0}));
    EXPECT_FALSE(scroll->isDecelerating());

    // A slow drag of less than half a page settles back on the page it started from.
    recorder->log.clear();
    // Leaves the offset at 320 + 100 = 420, short of the 160 points that make half a page.
    window->drag({300, 300}, {200, 300}, 0.5, 5, true);
    advance(1.0);
    EXPECT_EQ(recorder->endOffset, (Point{320, 0}));
    // A fling never passes more than one page.
    window->drag({300, 300}, {20, 300}, 0.05, 2);
    // The offset is 320 + 280 = 600 at the lift, and for all the speed the goal is the next page,
    // 640.
    advance(1.0);
    EXPECT_EQ(recorder->endOffset, (Point{640, 0}));
    window->drag({300, 300}, {100, 300}, 0.05, 2);  // past the last page: stays on it
    advance(1.0);
    EXPECT_EQ(scroll->contentOffset(), (Point{640, 0}));
}

TEST_F(ScrollViewTest, ADragThatRestsBeforeLiftingStopsWithoutDecelerating) {
    scroll->setContentSize({320, 2000});
    window->drag({160, 400}, {160, 300}, 0.2, 4, true);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 100}));
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"willBeginDragging", "didScroll", "willEndDragging", "didEndDragging"}));
    // Dragging past the top pulls with half resistance and bounces back.
    recorder->log.clear();
    window->drag({160, 100}, {160, 400}, 0.2, 4, true);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, -100}));  // 100 to the top, then 200 more at half
    advance(1.0);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
    // The finger rested, yet the way back from -100 to the top is reported as a deceleration.
    EXPECT_EQ(recorder->log.back(), "didEndDecelerating");
}

TEST_F(ScrollViewTest, ContentThatFitsDoesNotScrollUnlessItAlwaysBounces) {
    scroll->setContentSize({320, 300});
    window->drag({160, 400}, {160, 300}, 0.2, 4);
    EXPECT_TRUE(recorder->log.empty());
    scroll->setAlwaysBounceVertical(true);
    window->drag({160, 400}, {160, 300}, 0.2, 4);
    EXPECT_EQ(recorder->log.front(), "willBeginDragging");
}

TEST_F(ScrollViewTest, AnimatedOffsetsMoveOnTheClockAndEndWithTheirCallback) {
    scroll->setContentSize({320, 2000});
    scroll->setContentOffset({0, 500}, true);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
    // The offset must still be on its way after 0.1 s and have arrived after 0.6 s in all, so the
    // animation's duration has to lie between the two.
    advance(0.1);
    EXPECT_GT(scroll->contentOffset().y, 0);
    EXPECT_LT(scroll->contentOffset().y, 500);
    advance(0.5);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 500}));
    EXPECT_EQ(recorder->log.back(), "didEndScrollingAnimation");
    recorder->log.clear();
    scroll->setContentOffset({0, 500}, true);  // no change: no animation, no callback
    advance(1);
    EXPECT_TRUE(recorder->log.empty());
}

TEST_F(ScrollViewTest, ZoomToRectKeepsTheTappedPointAndAPinchBelowTheMinimumSpringsBack) {
    recorder->zoomView = ui::make<ui::ImageView>(Rect{0, 0, 320, 568});
    scroll->addSubview(recorder->zoomView);
    scroll->setContentSize({320, 568});
    scroll->setMinimumZoomScale(0.8);
    scroll->setMaximumZoomScale(2.0);
    // The rect is half the view's size each way, so the scale becomes 320 / 160 = 2, just the
    // maximum. The offset is the rect's origin in zoomed points, 50 × 2 and 100 × 2, and the
    // content size and the zoomed view's frame double as well.
    scroll->zoomToRect({50, 100, 160, 284}, false);
    EXPECT_EQ(scroll->zoomScale(), 2.0);
    EXPECT_EQ(scroll->contentOffset(), (Point{100, 200}));
    EXPECT_EQ(scroll->contentSize(), (ui::Size{640, 1136}));
    EXPECT_EQ(recorder->zoomView->frame(), Rect(0, 0, 640, 1136));
    scroll->setZoomScale(1.0, false);
    EXPECT_EQ(scroll->contentSize(), (ui::Size{320, 568}));

    recorder->log.clear();
    recorder->springBack = true;
    window->pinch({160, 284}, 200, 100);  // half the spread: below the minimum of 0.8
    advance(1.0);
    std::vector<std::string> zoomCalls;
    for (auto& entry : recorder->log)
        if (entry != "didScroll") zoomCalls.push_back(entry);
    // The pinch asks for 0.5 and ends at the minimum, 0.8. The spring back adds an end of its own
    // but no second begin.
    EXPECT_EQ(zoomCalls, (std::vector<std::string>{"willBeginZooming", "didEndZooming 0.8", "didEndZooming 1.0"}));
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 1.0);
    EXPECT_GT(recorder->zooms, 0);
}

TEST_F(ScrollViewTest, PullingTheHeaderPastItsHeightRefreshesOnceUntilEnded) {
    int refreshes = 0;
    scroll->setContentSize({320, 1000});
    scroll->setRefreshHeader(ui::RefreshHeader::headerWithRefreshingBlock([&] { ++refreshes; }));
    window->drag({160, 100}, {160, 180}, 0.2, 4, true);  // pulled 40: not enough
    advance(1);
    EXPECT_EQ(refreshes, 0);
    // Half of 150 is 75, past the header's 54. The count is checked before the clock moves, so the
    // block has to run during the drag.
    window->drag({160, 100}, {160, 250}, 0.2, 4, true);  // pulled 75
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(scroll->refreshHeader()->isRefreshing());
    advance(1);
    // While refreshing, the top inset holds the header's 54 points open and the view rests at -54
    // to show it.
    EXPECT_EQ(scroll->contentInset().top, 54);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, -54}));
    window->drag({160, 100}, {160, 250}, 0.2, 4, true);  // already refreshing
    advance(1);
    EXPECT_EQ(refreshes, 1);
    scroll->refreshHeader()->endRefreshing();
    advance(1);
    EXPECT_EQ(scroll->contentInset().top, 0);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
}

TEST_F(ScrollViewTest, PullingUpPastTheEndLoadsMoreUntilThereIsNoMore) {
    int loads = 0;
    scroll->setContentSize({320, 1000});
    scroll->setLoadMoreFooter(ui::LoadMoreFooter::footerWithRefreshingBlock([&] { ++loads; }));
    EXPECT_EQ(scroll->loadMoreFooter()->frame().y(), 1000);
    scroll->setContentOffset({0, 432});  // the end
    window->drag({160, 400}, {160, 250}, 0.2, 4, true);  // 75 past the end
    EXPECT_EQ(loads, 1);
    advance(1);
    // The loading footer holds 44 points open below the end: 432 + 44 = 476.
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 476})) << "the footer stays in view while loading";
    scroll->setContentSize({320, 1500});  // the next page arrived
    scroll->loadMoreFooter()->endRefreshing();
    // The clock has not moved since endRefreshing: the inset must go and the footer must sit below
    // the longer content at once.
    EXPECT_EQ(scroll->contentInset().bottom, 0);
    EXPECT_EQ(scroll->loadMoreFooter()->frame().y(), 1500);
    scroll->loadMoreFooter()->endRefreshingWithNoMoreData();
    // The new end is 1500 - 568 = 932. The same pull goes 75 past it, but a footer with no more
    // data leaves its block uncalled.
    scroll->setContentOffset({0, 932});
    window->drag({160, 400}, {160, 250}, 0.2, 4, true);
    EXPECT_EQ(loads, 1);
}

}  // namespace
