/*
 * Scrolls and zooms content by moving the origin of the view's bounds. Pan and pinch handlers,
 * programmed scrolls and animation frames all end in applyOffset, which moves the bounds and then
 * tells the subclass, the observers and the delegate. One animated motion runs at a time on the
 * main loop, and starting another or calling stopMotion retires it without its completion
 * callback. Insets and content size set the range of offsets at rest; dragging may pass it and
 * settling comes back. The view must be owned by a shared pointer before its offset changes.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/Clock.h"
#include "platform/ui/LoadMoreFooter.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/RefreshHeader.h"

namespace platform::ui {

namespace {
// Seconds a scroll takes to settle after the lift when paging is off.
constexpr double kDecelerationDuration = 0.6;
constexpr double kFlingSpeed = 200;     // points per second that turn a page
constexpr double kSettleSpeed = 100;    // points per second below which content just stops
constexpr double kCarry = 0.5;          // seconds of velocity the content travels after the lift
}  // namespace

ScrollView::ScrollView() { setup(); }

ScrollView::ScrollView(const Rect& frame) : View(frame) { setup(); }

ScrollView::~ScrollView() { stopMotion(); }

// The recognisers capture a plain this: setup runs from the constructors, where shared_from_this
// does not work yet, and an owning capture would make a cycle between the view and its
// recognisers.
void ScrollView::setup() {
    setClipsToBounds(true);
    pan_ = std::make_shared<PanGestureRecognizer>([this](GestureRecognizer& g) { handlePan(g); });
    pan_->name = "scrollPan";
    pinch_ = std::make_shared<PinchGestureRecognizer>([this](GestureRecognizer& g) { handlePinch(g); });
    pinch_->name = "scrollPinch";
    addGestureRecognizer(pan_);
    addGestureRecognizer(pinch_);
}

template <class F>
void ScrollView::forObservers(F f) {
    // Walks a copy of the list, so an observer may add or remove observers during its call. The
    // lock skips observers that are gone and holds the others while they run.
    for (auto& w : std::vector<std::weak_ptr<ScrollObserver>>(observers_))
        if (auto o = w.lock()) f(*o);
}

// --- offsets ---

Point ScrollView::minimumContentOffset() const { return {-inset_.left, -inset_.top}; }

// The lower limit wins when the content is smaller than the view, so the range shrinks to one
// point and clamp gets ordered bounds. In a view 500 high without a top inset, content of 1200
// with a bottom inset of 20 allows up to 720, and content of 300 allows 0.
Point ScrollView::maximumContentOffset() const {
    Point lo = minimumContentOffset();
    return {std::max(lo.x, contentSize_.width + inset_.right - bounds().size.width),
            std::max(lo.y, contentSize_.height + inset_.bottom - bounds().size.height)};
}

Point ScrollView::clamp(Point p) const {
    Point lo = minimumContentOffset(), hi = maximumContentOffset();
    return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y)};
}

// The bounce flag lets content that fits in the view be dragged too.
bool ScrollView::canScrollHorizontally() const {
    return bounceH_ || contentSize_.width + inset_.left + inset_.right > bounds().size.width;
}

bool ScrollView::canScrollVertically() const {
    return bounceV_ || contentSize_.height + inset_.top + inset_.bottom > bounds().size.height;
}

// Does not clamp: callers pass overscrolled offsets during a drag. An unchanged offset notifies
// nobody, which also ends the recursion when a listener sets the same offset again.
void ScrollView::applyOffset(Point p) {
    Rect b = bounds();
    if (b.origin == p) return;
    // An observer or the delegate may drop the last other reference to the view during these
    // calls.
    auto keep = shared_from_this();
    b.origin = p;
    setBounds(b);
    contentOffsetDidChange();
    forObservers([this](ScrollObserver& o) { o.scrollViewOffsetChanged(*this); });
    tellDelegateDidScroll();
}

void ScrollView::tellDelegateDidScroll() {
    if (auto d = delegate()) d->scrollViewDidScroll(*this);
}

void ScrollView::setContentOffset(Point offset, bool animated) {
    stopMotion();
    // stopMotion discards the settling scroll's completion callback, which would have cleared this
    // flag.
    decelerating_ = false;
    if (!animated) {
        applyOffset(offset);
        return;
    }
    // An animated scroll to the present offset ends here, without telling the delegate of an end.
    if (offset == contentOffset()) return;
    runMotion(offset, animationDuration, [this] {
        if (auto d = delegate()) d->scrollViewDidEndScrollingAnimation(*this);
    });
}

void ScrollView::setContentSize(Size s) {
    if (!storeContentSize(s)) return;
    // Content that shrank below the offset (a reload, another layout, rows removed) would leave the
    // view showing nothing: the offset moves back to the greatest one the content allows, as the
    // phone's lists end up. Not while a finger, a settling scroll or an animated scroll moves the
    // content: those end within the content by themselves.
    if (tracking_ || dragging_ || decelerating_ || zooming_ || motionTimer_) return;
    // In a view 500 high without insets, at offset 900, content cut from 2000 to 600 gives a limit
    // of 100, and the offset moves there.
    const Point offset = contentOffset(), hi = maximumContentOffset();
    if (offset.x > hi.x || offset.y > hi.y) applyOffset({std::min(offset.x, hi.x), std::min(offset.y, hi.y)});
}

// Kept apart from setContentSize so that applyZoom can change the size without the offset being
// corrected in the middle of a zoom. Returns false when nothing changed, and then observers are
// not called.
bool ScrollView::storeContentSize(Size s) {
    if (s == contentSize_) return false;
    contentSize_ = s;
    forObservers([this](ScrollObserver& o) { o.scrollViewContentSizeChanged(*this); });
    return true;
}

// Leaves the offset where it is; a caller that wants the content to follow the inset moves it, as
// RefreshHeader does. Observers get the content size call because the inset changes the scroll
// range as well.
void ScrollView::setContentInset(const EdgeInsets& e) {
    inset_ = e;
    forObservers([this](ScrollObserver& o) { o.scrollViewContentSizeChanged(*this); });
}

void ScrollView::setScrollEnabled(bool e) {
    scrollEnabled_ = e;
    pan_->setEnabled(e);
}

void ScrollView::scrollRectToVisible(const Rect& r, bool animated) {
    Rect b = bounds();
    Point o = b.origin;
    // The far edge is handled first and the near edge second, so a rectangle larger than the view
    // ends up showing its start. In a view 500 high at offset 0, a rectangle from 600 to 700 gives
    // 200; one from 600 to 1300 gives 800 first, then 600.
    if (r.maxX() > b.maxX()) o.x += r.maxX() - b.maxX();
    if (r.minX() < o.x) o.x = r.minX();
    if (r.maxY() > b.maxY()) o.y += r.maxY() - b.maxY();
    if (r.minY() < o.y) o.y = r.minY();
    setContentOffset(clamp(o), animated);
}

void ScrollView::scrollToTop() {
    if (!scrollsToTop_) return;
    if (auto d = delegate(); d && !d->scrollViewShouldScrollToTop(*this)) return;
    Point target{contentOffset().x, -inset_.top};
    if (target == contentOffset()) return;
    stopMotion();
    runMotion(target, animationDuration, [this] {
        if (auto d = delegate()) d->scrollViewDidScrollToTop(*this);
    });
}

// --- motion on the main loop's clock ---

void ScrollView::stopMotion() {
    if (motionTimer_) platform::MainLoop::instance().cancel(motionTimer_);
    motionTimer_ = 0;
    // A frame that still carries the old number finds the mismatch and does nothing.
    ++motionId_;
}

// One motion's state, handed from frame to frame. The id is the value of motionId_ at the start,
// apply receives the eased progress up to 1, and done runs after the last apply.
struct ScrollView::Motion {
    std::uint64_t id;
    double start, duration;
    std::function<void(double)> apply;
    std::function<void()> done;
};

void ScrollView::animate(double duration, std::function<void(double)> apply, std::function<void()> done) {
    // Must come before the motion is built, which copies the number that stopMotion has just
    // raised.
    stopMotion();
    auto m = std::make_shared<Motion>(Motion{motionId_, platform::Clock::monotonic(), duration, std::move(apply), std::move(done)});
    scheduleFrame(m);
}

void ScrollView::scheduleFrame(std::shared_ptr<Motion> m) {
    // A weak reference, so a pending frame does not keep the view alive.
    std::weak_ptr<View> weak = weak_from_this();
    motionTimer_ = platform::MainLoop::instance().postAfter(frameInterval, [weak, m] {
        auto self = std::static_pointer_cast<ScrollView>(weak.lock());
        if (!self || self->motionId_ != m->id) return;
        // Progress comes from the clock, not from counting frames, so late frames do not lengthen
        // the motion. A duration of zero finishes on the first frame.
        double t = m->duration > 0 ? (platform::Clock::monotonic() - m->start) / m->duration : 1;
        if (t >= 1) {
            // Cleared before the callbacks, since done may start a new motion whose timer must not
            // be wiped.
            self->motionTimer_ = 0;
            m->apply(1);
            if (m->done) m->done();
            return;
        }
        // Eases out: halfway through the time, three quarters of the way is covered.
        m->apply(1 - (1 - t) * (1 - t));
        self->scheduleFrame(m);
    });
}

void ScrollView::runMotion(Point target, double duration, std::function<void()> done) {
    Point from = contentOffset();
    animate(
        duration,
        [this, from, target](double k) {
            // The last frame uses the target itself, so rounding leaves no remainder.
            applyOffset(k >= 1 ? target : Point{from.x + (target.x - from.x) * k, from.y + (target.y - from.y) * k});
        },
        std::move(done));
}

// --- dragging ---

bool ScrollView::gestureRecognizerShouldBegin(GestureRecognizer& g) {
    if (&g == pan_.get()) {
        if (!scrollEnabled_) return false;
        Point t = pan_->translationInView(this);
        // The larger component of the movement picks the axis, and the drag is refused if that
        // axis cannot scroll: a translation of (3, 10) needs vertical scrolling.
        bool horizontal = std::fabs(t.x) > std::fabs(t.y);
        if (horizontal ? !canScrollHorizontally() : !canScrollVertically()) return false;
    }
    // Equal zoom limits leave nothing to zoom.
    if (&g == pinch_.get() && minZoom_ == maxZoom_) return false;
    return View::gestureRecognizerShouldBegin(g);
}

// Works out where the content comes to rest after a lift, given its velocity in points per second.
// The final clamp also brings overscrolled content back into range.
Point ScrollView::settleTarget(Point v) const {
    Point cur = contentOffset();
    Point target = cur;
    auto axis = [&](double c, double start, double speed, double page, bool can) -> double {
        if (!can) return c;
        if (paging_ && page > 0) {
            double p = c / page;
            double startPage = std::round(start / page);
            // A fast lift goes to the next page in its direction, a slow one to the nearest. With
            // pages of 320 and a lift at 400, p is 1.25: a speed of 300 leads to page 2, at 640,
            // and a speed of 50 to page 1, at 320.
            double to = std::fabs(speed) > kFlingSpeed ? (speed > 0 ? std::floor(p) + 1 : std::ceil(p) - 1) : std::round(p);
            // One drag turns at most one page from where it began.
            to = std::clamp(to, startPage - 1, startPage + 1);
            return to * page;
        }
        // A speed of 400 at offset 100 carries the content to 300; a speed of 50 leaves it at 100.
        return std::fabs(speed) < kSettleSpeed ? c : c + speed * kCarry;
    };
    target.x = axis(cur.x, dragStart_.x, v.x, bounds().size.width, canScrollHorizontally());
    target.y = axis(cur.y, dragStart_.y, v.y, bounds().size.height, canScrollVertically());
    return clamp(target);
}

void ScrollView::handlePan(GestureRecognizer& g) {
    // Delegate calls below may release the view.
    auto keep = shared_from_this();
    auto& pan = static_cast<PanGestureRecognizer&>(g);
    switch (g.state()) {
        case GestureRecognizer::State::Began: {
            stopMotion();
            decelerating_ = false;
            tracking_ = dragging_ = true;
            dragStart_ = contentOffset();
            if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
            [[fallthrough]];
        }
        case GestureRecognizer::State::Changed: {
            Point t = pan.translationInView(this);
            // Measured from the offset at the start of the drag, not the last one, so the halving
            // beyond the edges does not build up from event to event.
            Point p = dragStart_;
            if (canScrollHorizontally()) p.x -= t.x;
            if (canScrollVertically()) p.y -= t.y;
            Point lo = minimumContentOffset(), hi = maximumContentOffset();
            // Beyond an edge the content follows at half the finger's distance: 40 points past it
            // shows 20. Without bouncing it stops at the edge.
            auto band = [&](double v, double a, double b) {
                if (v < a) return bounces_ ? a - (a - v) / 2 : a;
                if (v > b) return bounces_ ? b + (v - b) / 2 : b;
                return v;
            };
            applyOffset({band(p.x, lo.x, hi.x), band(p.y, lo.y, hi.y)});
            break;
        }
        case GestureRecognizer::State::Ended:
        case GestureRecognizer::State::Cancelled: {
            // An end without a drag under way has nothing to settle.
            if (!dragging_) break;
            tracking_ = false;
            // Observers come before the target is computed: a refresh header may widen the inset
            // here, and settleTarget must clamp to the widened range. dragging_ is still set, so
            // the header leaves the offset to the settling below.
            forObservers([this](ScrollObserver& o) { o.scrollViewWillEndDragging(*this); });
            Point v = g.state() == GestureRecognizer::State::Ended ? pan.velocityInView(this) : Point{};
            // The content offset grows as the finger moves up or left, hence the opposite sign. A
            // cancelled drag settles with no velocity.
            Point contentVelocity{-v.x, -v.y};
            Point target = settleTarget(contentVelocity);
            // The delegate gets the velocity in points per millisecond and may change the target,
            // which is not clamped again afterwards.
            if (auto d = delegate())
                d->scrollViewWillEndDragging(*this, {contentVelocity.x / 1000, contentVelocity.y / 1000}, &target);
            dragging_ = false;
            bool willDecelerate = !(target == contentOffset());
            if (auto d = delegate()) d->scrollViewDidEndDragging(*this, willDecelerate);
            if (!willDecelerate) break;
            decelerating_ = true;
            if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
            // If a new drag or setContentOffset interrupts the settling, this callback does not
            // run and the delegate hears no end of deceleration.
            runMotion(target, paging_ ? pagingDuration : kDecelerationDuration, [this] {
                decelerating_ = false;
                if (auto d = delegate()) d->scrollViewDidEndDecelerating(*this);
            });
            break;
        }
        default:
            break;
    }
}

// --- zoom ---

std::shared_ptr<View> ScrollView::zoomingView() {
    auto d = delegate();
    return d ? d->viewForZoomingInScrollView(*this) : nullptr;
}

// Scales the delegate's view and the content size together. The anchor is a position within the
// visible area; with keepAnchor the content under it stays there. At zoom 1 and offset 50, an
// anchor of 100 is over content point 150, so scale 2 needs an offset of 300 - 100 = 200. Neither
// scale nor offset is clamped here.
void ScrollView::applyZoom(double scale, Point anchor, bool keepAnchor) {
    auto v = zoomingView();
    if (!v || scale <= 0) return;
    Point offset = contentOffset();
    // Taken before zoom_ changes, as it converts with the old scale.
    Point content{(anchor.x + offset.x) / zoom_, (anchor.y + offset.y) / zoom_};
    Size base = v->bounds().size;
    v->setTransform(AffineTransform::scale(scale, scale));
    v->setCenter({base.width * scale / 2, base.height * scale / 2});
    zoom_ = scale;
    storeContentSize({base.width * scale, base.height * scale});
    if (auto d = delegate()) d->scrollViewDidZoom(*this);
    if (keepAnchor) applyOffset({content.x * scale - anchor.x, content.y * scale - anchor.y});
}

void ScrollView::setZoomScale(double scale, bool animated) {
    auto v = zoomingView();
    // The inner max keeps the bounds ordered for clamp even if the maximum is below the minimum.
    scale = std::clamp(scale, minZoom_, std::max(minZoom_, maxZoom_));
    if (!v) {
        zoom_ = scale;
        return;
    }
    Point centre{bounds().size.width / 2, bounds().size.height / 2};
    Rect visible{{(contentOffset().x + centre.x) / zoom_, (contentOffset().y + centre.y) / zoom_}, {0, 0}};
    // The area the view will show at the new scale around the content point now at its centre.
    Rect target{visible.origin.x - bounds().size.width / scale / 2, visible.origin.y - bounds().size.height / scale / 2,
                bounds().size.width / scale, bounds().size.height / scale};
    if (!animated) {
        applyZoom(scale, centre, false);
        // Clamped after applyZoom, because the range depends on the content size it stores.
        applyOffset(clamp({target.midX() * scale - centre.x, target.midY() * scale - centre.y}));
        return;
    }
    zoomToRect(target, true);
}

void ScrollView::zoomToRect(const Rect& rect, bool animated) {
    auto v = zoomingView();
    if (!v || rect.isEmpty()) return;
    // The smaller ratio lets the whole rectangle fit: a 100 by 100 rectangle in a 300 by 600 view
    // gives 3, before the zoom limits.
    double scale = std::min(bounds().size.width / rect.size.width, bounds().size.height / rect.size.height);
    scale = std::clamp(scale, minZoom_, std::max(minZoom_, maxZoom_));
    // Builds the range from the scaled size itself, since an animated zoom needs its end offset
    // while the content size is still the old one.
    auto finalOffset = [this, rect, scale, v] {
        Size base = v->bounds().size;
        Point lo = minimumContentOffset();
        Point hi{std::max(lo.x, base.width * scale + inset_.right - bounds().size.width),
                 std::max(lo.y, base.height * scale + inset_.bottom - bounds().size.height)};
        Point o{rect.midX() * scale - bounds().size.width / 2, rect.midY() * scale - bounds().size.height / 2};
        return Point{std::clamp(o.x, lo.x, hi.x), std::clamp(o.y, lo.y, hi.y)};
    };
    if (!animated) {
        applyZoom(scale, {0, 0}, false);
        applyOffset(finalOffset());
        return;
    }
    // Animated: scale and offset move together frame by frame, then the delegate hears the end.
    double fromScale = zoom_;
    Point fromOffset = contentOffset();
    Point toOffset = finalOffset();
    animate(
        animationDuration,
        [this, fromScale, scale, fromOffset, toOffset](double k) {
            applyZoom(k >= 1 ? scale : fromScale + (scale - fromScale) * k, {0, 0}, false);
            applyOffset(k >= 1 ? toOffset
                               : Point{fromOffset.x + (toOffset.x - fromOffset.x) * k, fromOffset.y + (toOffset.y - fromOffset.y) * k});
        },
        [this] {
            auto view = zoomingView();
            if (auto d = delegate()) d->scrollViewDidEndZooming(*this, view.get(), zoom_);
        });
}

void ScrollView::handlePinch(GestureRecognizer& g) {
    auto keep = shared_from_this();
    auto& pinch = static_cast<PinchGestureRecognizer&>(g);
    auto v = zoomingView();
    if (!v) return;
    Point anchor = pinch.locationInView(this);
    // The location includes the content offset; subtracting it gives the position within the
    // visible area that applyZoom expects.
    anchor = {anchor.x - contentOffset().x, anchor.y - contentOffset().y};
    switch (g.state()) {
        case GestureRecognizer::State::Began:
            stopMotion();
            zooming_ = true;
            zoomStart_ = zoom_;
            if (auto d = delegate()) d->scrollViewWillBeginZooming(*this, v.get());
            [[fallthrough]];
        case GestureRecognizer::State::Changed: {
            // The pinch reports a scale relative to its start, so it multiplies the zoom held at
            // that moment.
            double s = zoomStart_ * pinch.scale();
            // Past a limit the zoom follows by a square root: with a maximum of 2, a request for 8
            // gives 4.
            if (s > maxZoom_) s = bouncesZoom_ ? maxZoom_ * std::sqrt(s / maxZoom_) : maxZoom_;
            if (s < minZoom_) s = bouncesZoom_ ? minZoom_ * std::sqrt(s / minZoom_) : minZoom_;
            applyZoom(s, anchor, true);
            break;
        }
        case GestureRecognizer::State::Ended:
        case GestureRecognizer::State::Cancelled: {
            zooming_ = false;
            double settled = std::clamp(zoom_, minZoom_, std::max(minZoom_, maxZoom_));
            if (settled != zoom_) {
                // Springs back inside the limits, then reports the end.
                Rect visible{contentOffset().x / zoom_, contentOffset().y / zoom_, bounds().size.width / zoom_,
                             bounds().size.height / zoom_};
                Rect target{visible.midX() - bounds().size.width / settled / 2,
                            visible.midY() - bounds().size.height / settled / 2, bounds().size.width / settled,
                            bounds().size.height / settled};
                // The end of this animation reports the end of zooming, so the direct report below
                // is skipped.
                zoomToRect(target, true);
                break;
            }
            // Keeping the anchor in place may have left the offset out of range.
            applyOffset(clamp(contentOffset()));
            if (auto d = delegate()) d->scrollViewDidEndZooming(*this, v.get(), zoom_);
            break;
        }
        default:
            break;
    }
}

// --- refresh components ---

void ScrollView::setRefreshHeader(std::shared_ptr<RefreshHeader> header) {
    if (header_) header_->removeFromSuperview();
    header_ = std::move(header);
    if (!header_) return;
    // Lets the header be pulled down even when the content fits in the view.
    setAlwaysBounceVertical(true);
    addSubview(header_);
    addScrollObserver(header_);
    // Comes after addSubview; the header takes its width from this view's bounds and sits just
    // above the content.
    header_->attach(this);
}

// Replaces the footer in the same way as the header; null just removes the present one.
void ScrollView::setLoadMoreFooter(std::shared_ptr<LoadMoreFooter> footer) {
    if (footer_) footer_->removeFromSuperview();
    footer_ = std::move(footer);
    if (!footer_) return;
    setAlwaysBounceVertical(true);
    addSubview(footer_);
    addScrollObserver(footer_);
    footer_->attach(this);
}

}  // namespace platform::ui
