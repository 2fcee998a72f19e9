#pragma once
#include <any>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Layer.h"
#include "platform/ui/Touch.h"
#include "platform/ui/UITypes.h"
#include "platform/ui/ViewAnimation.h"

namespace platform {
class GraphicsContext;
}

namespace platform::ui {

class GestureRecognizer;
class LayoutConstraint;
class ViewController;
class Window;

// A rectangle on screen with its subviews, as the phone's view: frame, bounds and centre, a rotation
// and scale transform, ordered subviews, visibility, hit testing, gesture recognisers, layout
// constraints and a layer for corners and borders.
//
// Views are held by std::shared_ptr; a view owns its subviews, and a subview's back pointer to its
// superview never owns (the superview clears it when it goes), so subviews may be added from a
// constructor. Main thread only.
class View : public std::enable_shared_from_this<View> {
public:
    View();
    explicit View(const Rect& frame);
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // --- geometry (frame in the superview's coordinates, bounds in the view's own) ---
    Rect frame() const;
    virtual void setFrame(const Rect& frame);
    Rect bounds() const { return bounds_; }
    virtual void setBounds(const Rect& bounds);
    Point center() const { return center_; }
    void setCenter(Point c);
    AffineTransform transform() const { return transform_; }
    void setTransform(const AffineTransform& t);

    // Frame shortcuts, in the superview's coordinates: each setter replaces only its part of the frame.
    double x() const { return frame().origin.x; }
    double y() const { return frame().origin.y; }
    double width() const { return frame().size.width; }
    double height() const { return frame().size.height; }
    Size size() const { return frame().size; }
    Point origin() const { return frame().origin; }
    double bottom() const { return frame().maxY(); }
    double right() const { return frame().maxX(); }
    void setX(double v) { Rect f = frame(); f.origin.x = v; setFrame(f); }
    void setY(double v) { Rect f = frame(); f.origin.y = v; setFrame(f); }
    void setWidth(double v) { Rect f = frame(); f.size.width = v; setFrame(f); }
    void setHeight(double v) { Rect f = frame(); f.size.height = v; setFrame(f); }
    void setSize(Size s) { Rect f = frame(); f.size = s; setFrame(f); }
    void setOrigin(Point p) { Rect f = frame(); f.origin = p; setFrame(f); }

    // Point and rectangle conversion; a null view means the window (root) coordinates.
    Point convertPointToView(Point p, const View* view) const;
    Point convertPointFromView(Point p, const View* view) const;
    Rect convertRectToView(const Rect& r, const View* view) const;
    Rect convertRectFromView(const Rect& r, const View* view) const;

    // --- hierarchy ---
    std::shared_ptr<View> superview() const;
    View* superviewPtr() const { return superview_; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    void addSubview(std::shared_ptr<View> view);
    void insertSubview(std::shared_ptr<View> view, std::size_t index);
    void insertSubviewBelow(std::shared_ptr<View> view, const View* sibling);
    void insertSubviewAbove(std::shared_ptr<View> view, const View* sibling);
    void removeFromSuperview();
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    bool isDescendantOfView(const View* view) const;
    // The first view in this subtree (this view included) with the tag.
    std::shared_ptr<View> viewWithTag(long tag);
    // The window the view is in, or none.
    Window* window() const;

    // --- appearance ---
    bool isHidden() const { return hidden_; }
    virtual void setHidden(bool h);
    double alpha() const { return alpha_; }
    void setAlpha(double a);
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool o) { opaque_ = o; }
    bool clipsToBounds() const { return layer_->masksToBounds(); }
    void setClipsToBounds(bool c) { layer_->setMasksToBounds(c); }
    Color backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const Color& c);
    // The tint colour: the view's own, else its superview's, else the system blue.
    Color tintColor() const;
    void setTintColor(const Color& c);
    void clearTintColor();
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode m) { contentMode_ = m; }
    Layer& layer() { return *layer_; }
    const Layer& layer() const { return *layer_; }
    long tag() const { return tag_; }
    void setTag(long t) { tag_ = t; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool a) { autoresizesSubviews_ = a; }

    // --- touches ---
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool e) { userInteractionEnabled_ = e; }
    bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
    void setMultipleTouchEnabled(bool e) { multipleTouchEnabled_ = e; }
    bool isExclusiveTouch() const { return exclusiveTouch_; }
    void setExclusiveTouch(bool e) { exclusiveTouch_ = e; }
    // The deepest visible, interactive view under `p` (in this view's coordinates), or none. A hidden
    // view, one with alpha below 0.01 and one that takes no interaction take no touch; a point outside
    // a view's bounds reaches none of its subviews.
    virtual std::shared_ptr<View> hitTest(Point p, const TouchEvent* event);
    virtual bool pointInside(Point p, const TouchEvent* event) const;

    // Touch handling; the default passes the touches on to the next responder (the view's controller
    // for a controller's root view, else the superview).
    virtual void touchesBegan(const TouchList& touches, const TouchEvent& event);
    virtual void touchesMoved(const TouchList& touches, const TouchEvent& event);
    virtual void touchesEnded(const TouchList& touches, const TouchEvent& event);
    virtual void touchesCancelled(const TouchList& touches, const TouchEvent& event);

    // --- gesture recognisers ---
    void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
    void removeGestureRecognizer(const GestureRecognizer* recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return gestures_; }
    // Asked before a recogniser of this view begins; the default lets it.
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer);

    // --- first responder ---
    virtual bool canBecomeFirstResponder() const { return false; }
    // Text fields and text views answer true: they bring up the keyboard.
    virtual bool isTextInput() const { return false; }
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    // Resigns the first responder found in this subtree; answers whether one resigned.
    bool endEditing(bool force);

    // --- layout ---
    void setNeedsLayout();
    void layoutIfNeeded();
    bool needsLayout() const { return needsLayout_; }
    virtual void layoutSubviews() {}
    virtual Size sizeThatFits(Size size) const;
    void sizeToFit();
    virtual Size intrinsicContentSize() const { return {-1, -1}; }
    void setNeedsDisplay() { ++displayCount_; }
    int displayRequests() const { return displayCount_; }

    // --- drawing ---
    // Draws what the view shows of its own (text, pictures, a control's parts) into the context, in
    // the coordinates of the view's bounds; `rect` is the bounds on show. The renderer calls it after
    // the background and the layer's picture, inside the clip when the view clips to its bounds, and
    // draws the sublayers, the subviews and the border over it. The default draws nothing: a view
    // that shows something of its own overrides it.
    virtual void drawRect(platform::GraphicsContext& context, const Rect& rect);
    // Draws what the view shows over its subviews (a row's separator line), in the same coordinates
    // and clip as drawRect, after the subviews and before the border. The default draws nothing.
    virtual void drawOverSubviews(platform::GraphicsContext& context, const Rect& rect);

    // --- layout constraints held by this view ---
    // A subview that does not translate its autoresizing mask is placed in this view's layout pass
    // by its edge and size constraints (EdgeConstraintLayout.h); other constraints stay data.
    void addConstraint(std::shared_ptr<LayoutConstraint> c);
    void addConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& cs);
    void removeConstraint(const LayoutConstraint* c);
    void removeConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& cs);
    const std::vector<std::shared_ptr<LayoutConstraint>>& constraints() const { return constraints_; }
    bool translatesAutoresizingMaskIntoConstraints() const { return translatesMask_; }
    void setTranslatesAutoresizingMaskIntoConstraints(bool t) { translatesMask_ = t; }

    // --- hooks ---
    virtual void willMoveToSuperview(View* newSuperview) { (void)newSuperview; }
    virtual void didMoveToSuperview() {}
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(View* subview) { (void)subview; }
    virtual void willRemoveSubview(View* subview) { (void)subview; }

    // Values other code attaches to the view under a key (the stand-in of associated objects).
    bool hasAssociated(const std::string& key) const { return associated_.count(key) > 0; }
    std::any& associated(const std::string& key) { return associated_[key]; }
    void removeAssociated(const std::string& key) { associated_.erase(key); }

    // The controller whose root view this is, or none.
    ViewController* viewController() const { return controller_; }

    // A short name of the view's class for descriptions.
    virtual std::string className() const { return "View"; }

    // Animations (see ViewAnimation.h); the stand-ins of the platform's class-level calls.
    static void animateWithDuration(double duration, std::function<void()> animations,
                                    std::function<void(bool)> completion = {});
    static void animateWithDuration(double duration, double delay, std::function<void()> animations,
                                    std::function<void(bool)> completion);

protected:
    // Called when the bounds' size changes (before layout).
    virtual void boundsSizeChanged(Size oldSize) { (void)oldSize; }

private:
    friend class ViewController;
    friend class Window;
    void insertAt(std::shared_ptr<View> view, std::size_t index);
    void detachFromSuperview(bool notify);
    void notifyMovedToWindow();
    Point toSuperview(Point p) const;
    Point fromSuperview(Point p) const;
    void noteAnimatable(ViewAnimation::Property property, bool changes);
    void constraintsChanged();

    Point center_;
    Rect bounds_;
    AffineTransform transform_;
    View* superview_ = nullptr;
    std::vector<std::shared_ptr<View>> subviews_;
    bool hidden_ = false;
    double alpha_ = 1.0;
    bool opaque_ = true;
    Color backgroundColor_ = Color::clear();
    bool hasTint_ = false;
    Color tint_;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    std::unique_ptr<Layer> layer_;
    long tag_ = 0;
    bool autoresizesSubviews_ = true;
    bool userInteractionEnabled_ = true;
    bool multipleTouchEnabled_ = false;
    bool exclusiveTouch_ = false;
    bool needsLayout_ = true;
    bool translatesMask_ = true;
    int displayCount_ = 0;
    std::vector<std::shared_ptr<GestureRecognizer>> gestures_;
    std::vector<std::shared_ptr<LayoutConstraint>> constraints_;
    std::map<std::string, std::any> associated_;
    ViewController* controller_ = nullptr;
};

// Makes a view of type T held by a shared pointer (the usual way to create views).
template <class T = View, class... Args>
std::shared_ptr<T> make(Args&&... args) {
    return std::make_shared<T>(std::forward<Args>(args)...);
}

}  // namespace platform::ui
