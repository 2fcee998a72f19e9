/*
 * Keeps a tree of views and carries geometry, touches, focus and layout through it. Position is
 * stored as centre, bounds and transform; the frame is computed from them, and point conversion
 * climbs to the root and descends again. Changes of size, constraints or parent mark a view as
 * needing layout and ask the window, found by walking up the superviews, to schedule a pass that
 * layoutIfNeeded carries out from parent to child. Setters of animatable values report to
 * ViewAnimation before they store. Layer tree editing and touch locations are here too.
 */
#include "platform/ui/View.h"

#include <algorithm>

#include "platform/ui/EdgeConstraintLayout.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace platform::ui {

View::View() : layer_(std::make_unique<Layer>()) { layer_->view_ = this; }

// The virtual calls made from setFrame run View's own versions here, because a derived class is
// not yet constructed; an override of boundsSizeChanged misses this first size.
View::View(const Rect& frame) : View() { setFrame(frame); }

// Subviews and recognisers are shared and may outlive the view, so their raw back pointers are
// cleared before the view's memory goes.
View::~View() {
    for (auto& sub : subviews_) sub->superview_ = nullptr;
    for (auto& g : gestures_) g->view_ = nullptr;
    if (layer_) layer_->view_ = nullptr;
    ViewAnimation::forgetView(this);
}

// --- geometry ---

Rect View::frame() const {
    // The rectangle is centred on zero so that the transform acts about the view's centre. With
    // bounds 100 x 40 and centre (70, 50) the frame is (20, 30, 100, 40); scaled by 2 it is (-30,
    // 10, 200, 80).
    Rect local{-bounds_.size.width / 2, -bounds_.size.height / 2, bounds_.size.width, bounds_.size.height};
    Rect r = transform_.isIdentity() ? local : applyTransform(transform_, local);
    return r.offsetBy(center_.x, center_.y);
}

void View::setFrame(const Rect& f) {
    Size old = bounds_.size;
    Point centre{f.origin.x + f.size.width / 2, f.origin.y + f.size.height / 2};
    // Both notes come before the assignments, while the view still holds its old centre and
    // bounds.
    noteAnimatable(ViewAnimation::Property::Center, !(centre == center_));
    noteAnimatable(ViewAnimation::Property::Bounds, !(f.size == bounds_.size));
    center_ = {f.origin.x + f.size.width / 2, f.origin.y + f.size.height / 2};
    bounds_.size = f.size;
    // A pure move skips this: subviews are placed relative to the bounds, so only a new size calls
    // for layout.
    if (!(old == f.size)) {
        boundsSizeChanged(old);
        setNeedsLayout();
    }
}

void View::setBounds(const Rect& b) {
    Size old = bounds_.size;
    noteAnimatable(ViewAnimation::Property::Bounds, !(b == bounds_));
    bounds_ = b;
    if (!(old == b.size)) {
        boundsSizeChanged(old);
        setNeedsLayout();
    }
}

void View::setCenter(Point c) {
    noteAnimatable(ViewAnimation::Property::Center, !(c == center_));
    center_ = c;
}

void View::setTransform(const AffineTransform& t) {
    noteAnimatable(ViewAnimation::Property::Transform, !(t == transform_));
    transform_ = t;
}

// Takes a point from this view's bounds coordinates to its superview's; fromSuperview undoes the
// same steps in reverse. The bounds origin is subtracted, so a shifted origin scrolls the content:
// with origin (0, 10), size 100 x 40, centre (70, 50) and no transform, (0, 10) maps to (20, 30).
Point View::toSuperview(Point p) const {
    Point local{p.x - bounds_.origin.x - bounds_.size.width / 2, p.y - bounds_.origin.y - bounds_.size.height / 2};
    Point t = transform_.apply(local);
    return {t.x + center_.x, t.y + center_.y};
}

Point View::fromSuperview(Point p) const {
    Point t = transform_.inverted().apply({p.x - center_.x, p.y - center_.y});
    return {t.x + bounds_.origin.x + bounds_.size.width / 2, t.y + bounds_.origin.y + bounds_.size.height / 2};
}

Point View::convertPointToView(Point p, const View* view) const {
    if (view == this) return p;
    // Up to the root, then down to the other view.
    const View* v = this;
    // The root's own centre and transform are not applied: its bounds coordinates are the window
    // coordinates. Both views need the same root for the result to mean anything.
    while (v->superview_) {
        p = v->toSuperview(p);
        v = v->superview_;
    }
    if (!view) return p;
    return view->convertPointFromView(p, nullptr);
}

Point View::convertPointFromView(Point p, const View* view) const {
    if (view == this) return p;
    if (view) p = view->convertPointToView(p, nullptr);
    // The chain is gathered from this view upwards, but the point must go down from the root,
    // hence the reverse walk. The root itself is left out, matching convertPointToView.
    std::vector<const View*> chain;
    for (const View* v = this; v->superview_; v = v->superview_) chain.push_back(v);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = (*it)->fromSuperview(p);
    return p;
}

// Converts all four corners and takes the box around them, since a rotation on the way can make
// any corner the outermost. The result can therefore be larger than the rotated shape.
Rect View::convertRectToView(const Rect& r, const View* view) const {
    Point a = convertPointToView({r.minX(), r.minY()}, view), b = convertPointToView({r.maxX(), r.minY()}, view);
    Point c = convertPointToView({r.minX(), r.maxY()}, view), d = convertPointToView({r.maxX(), r.maxY()}, view);
    double x0 = std::min({a.x, b.x, c.x, d.x}), x1 = std::max({a.x, b.x, c.x, d.x});
    double y0 = std::min({a.y, b.y, c.y, d.y}), y1 = std::max({a.y, b.y, c.y, d.y});
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect View::convertRectFromView(const Rect& r, const View* view) const {
    Point a = convertPointFromView({r.minX(), r.minY()}, view), b = convertPointFromView({r.maxX(), r.minY()}, view);
    Point c = convertPointFromView({r.minX(), r.maxY()}, view), d = convertPointFromView({r.maxX(), r.maxY()}, view);
    double x0 = std::min({a.x, b.x, c.x, d.x}), x1 = std::max({a.x, b.x, c.x, d.x});
    double y0 = std::min({a.y, b.y, c.y, d.y}), y1 = std::max({a.y, b.y, c.y, d.y});
    return {x0, y0, x1 - x0, y1 - y0};
}

// --- hierarchy ---

std::shared_ptr<View> View::superview() const {
    // The parent must itself be held by a shared_ptr, or shared_from_this throws; superviewPtr has
    // no such need.
    return superview_ ? superview_->shared_from_this() : nullptr;
}

void View::insertAt(std::shared_ptr<View> view, std::size_t index) {
    if (!view || view.get() == this) return;
    // A view already here is only reordered: no hooks run and no layout is scheduled.
    if (view->superview_ == this) {
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        std::size_t at = static_cast<std::size_t>(it - subviews_.begin());
        subviews_.erase(it);
        // The index was counted with the view still in the list. Moving A to index 2 in [A, B, C]
        // leaves [B, C] and index 1, giving [B, A, C], so A still lands just before C.
        if (index > at) --index;
        subviews_.insert(subviews_.begin() + static_cast<long>(std::min(index, subviews_.size())), view);
        return;
    }
    // Read before the detach, which cuts the path to the old window. Comparing the two later means
    // a move within one window sends no window notification.
    Window* oldWindow = view->window();
    view->willMoveToSuperview(this);
    // The detach is silent because this method calls the move hooks itself, once, with the new
    // parent; the old parent still gets willRemoveSubview.
    if (view->superview_) view->detachFromSuperview(false);
    view->superview_ = this;
    // The index is clamped here because the hooks above may have changed the list since the caller
    // worked it out.
    subviews_.insert(subviews_.begin() + static_cast<long>(std::min(index, subviews_.size())), view);
    view->needsLayout_ = true;
    didAddSubview(view.get());
    view->didMoveToSuperview();
    if (view->window() != oldWindow) view->notifyMovedToWindow();
    if (Window* w = window()) w->scheduleLayout();
}

void View::addSubview(std::shared_ptr<View> view) { insertAt(std::move(view), subviews_.size()); }

void View::insertSubview(std::shared_ptr<View> view, std::size_t index) { insertAt(std::move(view), index); }

// An unknown sibling puts the view at the front. Passing the view as its own sibling leaves it
// where it is, as insertAt corrects the index; the same holds for insertSubviewAbove.
void View::insertSubviewBelow(std::shared_ptr<View> view, const View* sibling) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& s) { return s.get() == sibling; });
    insertAt(std::move(view), it == subviews_.end() ? subviews_.size() : static_cast<std::size_t>(it - subviews_.begin()));
}

void View::insertSubviewAbove(std::shared_ptr<View> view, const View* sibling) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& s) { return s.get() == sibling; });
    insertAt(std::move(view),
             it == subviews_.end() ? subviews_.size() : static_cast<std::size_t>(it - subviews_.begin()) + 1);
}

void View::detachFromSuperview(bool notify) {
    View* parent = superview_;
    if (!parent) return;
    // The parent's list may hold the last reference; without this one, the erase would destroy the
    // view while its own method runs.
    std::shared_ptr<View> keep = shared_from_this();
    // The hooks that announce the removal run while the view is still in the tree; those after the
    // erase see no superview.
    parent->willRemoveSubview(this);
    if (notify) willMoveToSuperview(nullptr);
    auto& list = parent->subviews_;
    list.erase(std::remove_if(list.begin(), list.end(), [&](auto& s) { return s.get() == this; }), list.end());
    superview_ = nullptr;
    if (notify) {
        didMoveToSuperview();
        notifyMovedToWindow();
    }
}

void View::removeFromSuperview() {
    if (!superview_) return;
    // Focus is given up before the detach because resignFirstResponder finds the window through
    // the superview chain, which is about to be cut.
    Window* w = window();
    if (w) {
        // A first responder inside the removed subtree resigns, as on the phone.
        if (auto fr = w->firstResponder(); fr && (fr.get() == this || fr->isDescendantOfView(this)))
            fr->resignFirstResponder();
    }
    detachFromSuperview(true);
}

// Tells the view, then its controller, then its subtree. After a removal, window() is null here.
void View::notifyMovedToWindow() {
    didMoveToWindow();
    if (controller_) controller_->viewMovedToWindow(window());
    // Loops over a copy, so a hook may add or remove subviews without invalidating the iteration.
    for (auto& s : std::vector<std::shared_ptr<View>>(subviews_)) s->notifyMovedToWindow();
}

// The end of the list is the front: hitTest searches from there. Only the order changes, so no
// hooks or layout follow.
void View::bringSubviewToFront(const View* view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& s) { return s.get() == view; });
    if (it == subviews_.end()) return;
    auto keep = *it;
    subviews_.erase(it);
    subviews_.push_back(keep);
}

void View::sendSubviewToBack(const View* view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& s) { return s.get() == view; });
    if (it == subviews_.end()) return;
    auto keep = *it;
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), keep);
}

bool View::isDescendantOfView(const View* view) const {
    for (const View* v = this; v; v = v->superview_)
        if (v == view) return true;
    return false;
}

// Searches depth first, this view before its subviews. Tags start at 0, so looking for 0 matches
// any untagged view.
std::shared_ptr<View> View::viewWithTag(long tag) {
    if (tag_ == tag) return shared_from_this();
    for (auto& s : subviews_)
        if (auto found = s->viewWithTag(tag)) return found;
    return nullptr;
}

// Nothing is cached: the topmost view is the answer if it is a Window, and a tree not attached to
// one gives null.
Window* View::window() const {
    const View* v = this;
    while (v->superview_) v = v->superview_;
    return dynamic_cast<Window*>(const_cast<View*>(v));
}

// --- appearance ---

void View::setHidden(bool h) { hidden_ = h; }

void View::setAlpha(double a) {
    // Clamped before the comparison, so setting 1.5 on a view at 1.0 counts as no change.
    a = std::clamp(a, 0.0, 1.0);
    noteAnimatable(ViewAnimation::Property::Alpha, a != alpha_);
    alpha_ = a;
}

void View::setBackgroundColor(const Color& c) {
    noteAnimatable(ViewAnimation::Property::BackgroundColor, !(c == backgroundColor_));
    backgroundColor_ = c;
}

Color View::tintColor() const {
    for (const View* v = this; v; v = v->superview_)
        if (v->hasTint_) return v->tint_;
    return Color::rgb(0, 122, 255);
}

void View::setTintColor(const Color& c) {
    hasTint_ = true;
    tint_ = c;
}

void View::clearTintColor() { hasTint_ = false; }

// --- touches ---

bool View::pointInside(Point p, const TouchEvent*) const { return bounds_.contains(p); }

std::shared_ptr<View> View::hitTest(Point p, const TouchEvent* event) {
    if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01) return nullptr;
    if (!pointInside(p, event)) return nullptr;
    // Goes from front to back, so where siblings overlap the later one wins. If none takes the
    // point, this view does.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        std::shared_ptr<View> sub = *it;
        if (auto hit = sub->hitTest(sub->fromSuperview(p), event)) return hit;
    }
    return shared_from_this();
}

// The four touch methods share one route: the controller if there is one, else the superview. At a
// root without a controller the touches are dropped.
void View::touchesBegan(const TouchList& touches, const TouchEvent& event) {
    if (controller_) controller_->touchesBegan(touches, event);
    else if (superview_) superview_->touchesBegan(touches, event);
}

void View::touchesMoved(const TouchList& touches, const TouchEvent& event) {
    if (controller_) controller_->touchesMoved(touches, event);
    else if (superview_) superview_->touchesMoved(touches, event);
}

void View::touchesEnded(const TouchList& touches, const TouchEvent& event) {
    if (controller_) controller_->touchesEnded(touches, event);
    else if (superview_) superview_->touchesEnded(touches, event);
}

void View::touchesCancelled(const TouchList& touches, const TouchEvent& event) {
    if (controller_) controller_->touchesCancelled(touches, event);
    else if (superview_) superview_->touchesCancelled(touches, event);
}

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer) {
    if (!recognizer) return;
    if (recognizer->view_ == this) return;
    // A recogniser belongs to one view at a time. The old view clears view_ as it lets go, so the
    // new owner must be set afterwards.
    if (recognizer->view_) recognizer->view_->removeGestureRecognizer(recognizer.get());
    recognizer->view_ = this;
    gestures_.push_back(std::move(recognizer));
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer) {
    auto it = std::find_if(gestures_.begin(), gestures_.end(), [&](auto& g) { return g.get() == recognizer; });
    if (it == gestures_.end()) return;
    (*it)->view_ = nullptr;
    gestures_.erase(it);
}

bool View::gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }

// --- first responder ---

bool View::becomeFirstResponder() {
    if (!canBecomeFirstResponder()) return false;
    Window* w = window();
    if (!w) return false;
    // The window has the last word; a view outside a window cannot take focus.
    return w->setFirstResponder(shared_from_this());
}

// Answers true even when the view was not first responder; the window is cleared only if this view
// holds the focus.
bool View::resignFirstResponder() {
    Window* w = window();
    if (w && w->firstResponder().get() == this) w->clearFirstResponder();
    return true;
}

bool View::isFirstResponder() const {
    Window* w = window();
    return w && w->firstResponder().get() == this;
}

// The force argument is ignored: an override of resignFirstResponder that answers false makes this
// answer false.
bool View::endEditing(bool) {
    Window* w = window();
    if (!w) return false;
    auto fr = w->firstResponder();
    if (!fr || !fr->isDescendantOfView(this)) return false;
    return fr->resignFirstResponder();
}

// --- layout ---

void View::setNeedsLayout() {
    // The flag is kept even without a window; insertAt schedules the pass once the view joins one.
    needsLayout_ = true;
    if (Window* w = window()) w->scheduleLayout();
}

void View::layoutIfNeeded() {
    if (needsLayout_) {
        // Cleared before the work, so a request made during layoutSubviews survives for a later
        // pass.
        needsLayout_ = false;
        // Constraints place the subviews first, so a layoutSubviews override sees those frames and
        // can adjust them.
        EdgeConstraintLayout::layoutSubviews(*this);
        layoutSubviews();
    }
    // Subviews are visited even when this view was up to date, as a nested one may need layout.
    // Going after the parent, they also pick up sizes it has just given them, in the same pass.
    for (auto& s : std::vector<std::shared_ptr<View>>(subviews_)) s->layoutIfNeeded();
}

Size View::sizeThatFits(Size) const { return bounds_.size; }

void View::drawRect(platform::GraphicsContext&, const Rect&) {}

void View::drawOverSubviews(platform::GraphicsContext&, const Rect&) {}

// The frame's origin is read before the resize and kept, so an untransformed view grows to the
// right and downwards. With the default sizeThatFits the size stays as it is.
void View::sizeToFit() {
    Size s = sizeThatFits(bounds_.size);
    Rect f = frame();
    setFrame({f.origin, s});
}

// --- constraints ---

void View::addConstraint(std::shared_ptr<LayoutConstraint> c) {
    // Null is never stored, so a null passed to removeConstraint matches nothing.
    if (!c) return;
    constraints_.push_back(std::move(c));
    constraintsChanged();
}

void View::constraintsChanged() {
    // A size constraint places the view in its superview's layout pass.
    setNeedsLayout();
    if (superview_) superview_->setNeedsLayout();
}

void View::addConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& cs) {
    for (auto& c : cs) addConstraint(c);
}

// Takes out one entry per call; a constraint added twice stays until removed twice.
void View::removeConstraint(const LayoutConstraint* c) {
    auto it = std::find_if(constraints_.begin(), constraints_.end(), [&](auto& x) { return x.get() == c; });
    if (it == constraints_.end()) return;
    constraints_.erase(it);
    constraintsChanged();
}

void View::removeConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& cs) {
    for (auto& c : cs) removeConstraint(c.get());
}

// --- animation ---

void View::noteAnimatable(ViewAnimation::Property property, bool changes) {
    // The setters call this on every assignment, passing false when the new value equals the old.
    ViewAnimation::noteChange(this, property, changes);
}

void View::animateWithDuration(double duration, std::function<void()> animations, std::function<void(bool)> completion) {
    ViewAnimation::animate(duration, 0, std::move(animations), std::move(completion));
}

void View::animateWithDuration(double duration, double delay, std::function<void()> animations,
                               std::function<void(bool)> completion) {
    ViewAnimation::animate(duration, delay, std::move(animations), std::move(completion));
}

// --- layer ---

void Layer::addSublayer(std::shared_ptr<Layer> layer) { insertSublayer(std::move(layer), sublayers_.size()); }

void Layer::insertSublayer(std::shared_ptr<Layer> layer, std::size_t index) {
    if (!layer || layer.get() == this) return;
    // Leaves its old parent first, so the index counts positions after the removal, unlike
    // View::insertAt: moving A to 2 in [A, B, C] gives [B, C, A]. The parameter keeps the layer
    // alive in between.
    layer->removeFromSuperlayer();
    layer->superlayer_ = this;
    sublayers_.insert(sublayers_.begin() + static_cast<long>(std::min(index, sublayers_.size())), std::move(layer));
}

void Layer::removeFromSuperlayer() {
    if (!superlayer_) return;
    auto& list = superlayer_->sublayers_;
    // The erase may release the last reference to this layer, so superlayer_ is cleared beforehand
    // and the search compares against a local copy of the pointer.
    Layer* self = this;
    superlayer_ = nullptr;
    list.erase(std::remove_if(list.begin(), list.end(), [&](auto& l) { return l.get() == self; }), list.end());
}

void Layer::removeAllAnimations() {
    // A layer that no view has claimed as its own has a null view_, and the call does nothing.
    if (view_) ViewAnimation::cancelAnimationsOf(view_);
}

// Computed from the window point at each call, so the answer follows a view that moves during the
// touch.
Point Touch::locationInView(const View* v) const {
    return v ? v->convertPointFromView(windowLocation, nullptr) : windowLocation;
}

Point Touch::previousLocationInView(const View* v) const {
    return v ? v->convertPointFromView(previousWindowLocation, nullptr) : previousWindowLocation;
}

}  // namespace platform::ui
