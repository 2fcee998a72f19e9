#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/runtime/MainLoop.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/View.h"

namespace platform::ui {

class LoadMoreFooter;
class PanGestureRecognizer;
class PinchGestureRecognizer;
class RefreshHeader;

// A view whose content is larger than itself: the content offset is the bounds' origin, limited by
// the content size and insets. A finger drags the content (past the ends with half resistance when
// it bounces); when it lifts, the content settles where the velocity carries it (a page at a time
// when paging), moving on the main loop's clock, with the delegate told in the platform's order.
// A pinch zooms the delegate's zooming view between the minimum and maximum scales.
class ScrollView : public View {
public:
    ScrollView();
    explicit ScrollView(const Rect& frame);
    ~ScrollView() override;

    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point offset, bool animated = false);
    Size contentSize() const { return contentSize_; }
    // Content that shrinks below the offset moves the offset back to the greatest one it allows.
    void setContentSize(Size s);
    EdgeInsets contentInset() const { return inset_; }
    void setContentInset(const EdgeInsets& e);
    EdgeInsets scrollIndicatorInsets() const { return indicatorInsets_; }
    void setScrollIndicatorInsets(const EdgeInsets& e) { indicatorInsets_ = e; }
    // The least and greatest offsets the content settles at.
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;

    bool isPagingEnabled() const { return paging_; }
    void setPagingEnabled(bool p) { paging_ = p; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool e);
    bool bounces() const { return bounces_; }
    void setBounces(bool b) { bounces_ = b; }
    bool alwaysBounceVertical() const { return bounceV_; }
    void setAlwaysBounceVertical(bool b) { bounceV_ = b; }
    bool alwaysBounceHorizontal() const { return bounceH_; }
    void setAlwaysBounceHorizontal(bool b) { bounceH_ = b; }
    bool showsHorizontalScrollIndicator() const { return showsH_; }
    void setShowsHorizontalScrollIndicator(bool s) { showsH_ = s; }
    bool showsVerticalScrollIndicator() const { return showsV_; }
    void setShowsVerticalScrollIndicator(bool s) { showsV_ = s; }
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool s) { scrollsToTop_ = s; }
    bool isDirectionalLockEnabled() const { return directionalLock_; }
    void setDirectionalLockEnabled(bool d) { directionalLock_ = d; }
    bool delaysContentTouches() const { return delaysContentTouches_; }
    void setDelaysContentTouches(bool d) { delaysContentTouches_ = d; }

    bool isTracking() const { return tracking_; }
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }
    // True while the content moves on its own: an animated scroll, a page snapping into place or
    // the settling after a drag.
    bool isScrollingByItself() const { return motionTimer_ != 0 || decelerating_; }

    // --- zoom ---
    double minimumZoomScale() const { return minZoom_; }
    void setMinimumZoomScale(double s) { minZoom_ = s; }
    double maximumZoomScale() const { return maxZoom_; }
    void setMaximumZoomScale(double s) { maxZoom_ = s; }
    double zoomScale() const { return zoom_; }
    void setZoomScale(double scale, bool animated = false);
    // Zooms so that the rectangle (in the zooming view's unzoomed coordinates) fills the view, centred.
    void zoomToRect(const Rect& rect, bool animated);
    bool bouncesZoom() const { return bouncesZoom_; }
    void setBouncesZoom(bool b) { bouncesZoom_ = b; }
    bool isZooming() const { return zooming_; }

    void scrollRectToVisible(const Rect& rect, bool animated);
    // What a tap on the status bar does.
    void scrollToTop();

    void setDelegate(std::weak_ptr<ScrollViewDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
    std::shared_ptr<PanGestureRecognizer> panGestureRecognizer() const { return pan_; }
    std::shared_ptr<PinchGestureRecognizer> pinchGestureRecognizer() const { return pinch_; }

    void addScrollObserver(std::weak_ptr<ScrollObserver> o) { observers_.push_back(std::move(o)); }

    // Pull-to-refresh header and load-more footer.
    void setRefreshHeader(std::shared_ptr<RefreshHeader> header);
    std::shared_ptr<RefreshHeader> refreshHeader() const { return header_; }
    void setLoadMoreFooter(std::shared_ptr<LoadMoreFooter> footer);
    std::shared_ptr<LoadMoreFooter> loadMoreFooter() const { return footer_; }

    bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) override;
    std::string className() const override { return "ScrollView"; }

    // Frames per second of settling and animated scrolls, on the main loop's clock.
    static constexpr double frameInterval = 1.0 / 60;
    static constexpr double pagingDuration = 0.3;
    static constexpr double animationDuration = 0.3;

protected:
    // Called after every change of the offset (before the delegate hears of it).
    virtual void contentOffsetDidChange() {}
    virtual void tellDelegateDidScroll();

private:
    void setup();
    void handlePan(GestureRecognizer& g);
    void handlePinch(GestureRecognizer& g);
    void applyOffset(Point p);
    // The new size, with the observers told; false when it is the same.
    bool storeContentSize(Size s);
    Point clamp(Point p) const;
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;
    Point settleTarget(Point velocity) const;
    struct Motion;
    void runMotion(Point target, double duration, std::function<void()> done);
    // Runs `apply` with the eased progress (0 to 1) every frame for `duration`, then `done`.
    void animate(double duration, std::function<void(double)> apply, std::function<void()> done);
    void scheduleFrame(std::shared_ptr<Motion> motion);
    void stopMotion();
    void applyZoom(double scale, Point anchorInView, bool keepAnchor);
    std::shared_ptr<View> zoomingView();
    template <class F>
    void forObservers(F f);

    Size contentSize_;
    EdgeInsets inset_, indicatorInsets_;
    bool paging_ = false, scrollEnabled_ = true, bounces_ = true, bounceV_ = false, bounceH_ = false;
    bool showsH_ = true, showsV_ = true, scrollsToTop_ = true, directionalLock_ = false, delaysContentTouches_ = true;
    bool tracking_ = false, dragging_ = false, decelerating_ = false, zooming_ = false;
    double minZoom_ = 1, maxZoom_ = 1, zoom_ = 1, zoomStart_ = 1;
    bool bouncesZoom_ = true;
    Point dragStart_;
    std::weak_ptr<ScrollViewDelegate> delegate_;
    std::shared_ptr<PanGestureRecognizer> pan_;
    std::shared_ptr<PinchGestureRecognizer> pinch_;
    std::vector<std::weak_ptr<ScrollObserver>> observers_;
    std::shared_ptr<RefreshHeader> header_;
    std::shared_ptr<LoadMoreFooter> footer_;
    platform::MainLoop::TimerId motionTimer_ = 0;
    std::uint64_t motionId_ = 0;
};

}  // namespace platform::ui
