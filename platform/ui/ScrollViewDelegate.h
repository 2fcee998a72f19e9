#pragma once
#include <memory>

#include "platform/ui/UITypes.h"

namespace platform::ui {

class ScrollView;
class View;

// What a scroll view tells its delegate, in the platform's order for a drag that is flung:
// willBeginDragging, didScroll…, willEndDragging (velocity in points per millisecond, the target
// offset may be changed), didEndDragging (willDecelerate), willBeginDecelerating, didScroll…,
// didEndDecelerating. A programmatic animated scroll ends with didEndScrollingAnimation.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    virtual void scrollViewWillEndDragging(ScrollView&, Point velocity, Point* targetContentOffset) {
        (void)velocity; (void)targetContentOffset;
    }
    virtual void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) { (void)willDecelerate; }
    virtual void scrollViewWillBeginDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
    virtual std::shared_ptr<View> viewForZoomingInScrollView(ScrollView&) { return nullptr; }
    virtual void scrollViewWillBeginZooming(ScrollView&, View* view) { (void)view; }
    virtual void scrollViewDidZoom(ScrollView&) {}
    virtual void scrollViewDidEndZooming(ScrollView&, View* view, double scale) { (void)view; (void)scale; }
    virtual bool scrollViewShouldScrollToTop(ScrollView&) { return true; }
    virtual void scrollViewDidScrollToTop(ScrollView&) {}
};

// Components attached to a scroll view (pull-to-refresh header, load-more footer) hear of it here,
// apart from the delegate.
class ScrollObserver {
public:
    virtual ~ScrollObserver() = default;
    virtual void scrollViewOffsetChanged(ScrollView&) {}
    // The finger lifts, before the scroll view decides where to settle.
    virtual void scrollViewWillEndDragging(ScrollView&) {}
    virtual void scrollViewContentSizeChanged(ScrollView&) {}
};

}  // namespace platform::ui
