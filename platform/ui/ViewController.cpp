/*
 * Gives a screen its view on demand and runs its appearance cycle, its place in a tree of
 * controllers, and full-screen presentation over another screen. Appearance changes come as a
 * begin and an end call, each passed on to the children on show; presenting and dismissing begin
 * both screens' changes together and end them at once or from a main loop timer. Parents own
 * children and presenters own what they present, while the links back are weak, which avoids
 * ownership cycles. Several methods use shared_from_this, so a controller must be held by a
 * shared_ptr.
 */
#include "platform/ui/ViewController.h"

#include <algorithm>

#include "platform/device/Screen.h"
#include "platform/runtime/MainLoop.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace platform::ui {

ViewController::ViewController() = default;

ViewController::~ViewController() {
    // The view may outlive its controller or have been given to another one, so the back link is
    // cleared only if it still points here.
    if (view_ && view_->controller_ == this) view_->controller_ = nullptr;
    for (auto& c : children_) c->parent_.reset();
}

std::shared_ptr<View> ViewController::view() {
    if (!view_) {
        // An override of loadView must call setView before it calls view(), which would otherwise
        // enter loadView again. By the time viewDidLoad runs the view is set, so view() is fine
        // there.
        loadView();
        if (!view_) setView(std::make_shared<View>(Rect{0, 0, Screen::bounds().width, Screen::bounds().height}));
        viewDidLoad();
    }
    return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
    if (view_ && view_->controller_ == this) view_->controller_ = nullptr;
    // After a null view the next view() call loads afresh and runs viewDidLoad again.
    view_ = std::move(view);
    if (view_) view_->controller_ = this;
}

void ViewController::loadView() {
    auto v = std::make_shared<View>(Rect{0, 0, Screen::bounds().width, Screen::bounds().height});
    setView(v);
}

void ViewController::setTitle(const std::string& t) {
    title_ = t;
    navigationItem_.setTitle(t);
    tabBarItem_.title = t;
}

// --- appearance ---

std::vector<std::shared_ptr<ViewController>> ViewController::appearanceChildren() {
    std::vector<std::shared_ptr<ViewController>> out;
    if (!view_) return out;
    // Children whose view is not loaded are skipped rather than loaded. The result is a copy, so
    // callbacks may add or remove children while it is walked.
    for (auto& c : children_)
        if (c->isViewLoaded() && c->view_->isDescendantOfView(view_.get())) out.push_back(c);
    return out;
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    // Keeps the controller alive if a callback drops the last other reference to it.
    auto keep = shared_from_this();
    lastAnimated_ = animated;
    if (appearing) {
        // A repeated begin is ignored and not forwarded. A reversal is let through: Appearing may
        // go straight to Disappearing, without a did-appear.
        if (appearance_ == Appearance::Appearing || appearance_ == Appearance::Appeared) return;
        // Loading comes first so that viewDidLoad precedes viewWillAppear and children it adds are
        // forwarded to below.
        view();
        appearance_ = Appearance::Appearing;
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::Disappearing || appearance_ == Appearance::Disappeared) return;
        appearance_ = Appearance::Disappearing;
        viewWillDisappear(animated);
    }
    for (auto& c : appearanceChildren()) c->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
    auto keep = shared_from_this();
    if (appearance_ == Appearance::Appearing) {
        appearance_ = Appearance::Appeared;
        viewDidAppear(lastAnimated_);
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(lastAnimated_);
    } else {
        // Without a begin there is nothing to end, and the children are not told either.
        return;
    }
    for (auto& c : appearanceChildren()) c->endAppearanceTransition();
}

void ViewController::viewMovedToWindow(Window* window) {
    auto parent = parent_.lock();
    if (!parent || parent->managesChildAppearance()) return;
    // A parent that is still Appearing counts as visible. The child then goes straight to
    // Appeared, and the parent's later end call finds nothing to do for it, so viewDidAppear runs
    // once.
    if (window && parent->isVisible() && !isVisible()) {
        beginAppearanceTransition(true, false);
        endAppearanceTransition();
    } else if (!window && isVisible()) {
        beginAppearanceTransition(false, false);
        endAppearanceTransition();
    }
}

// --- containment ---

void ViewController::setParent(ViewController* parent) {
    parent_ = parent ? parent->weak_from_this() : std::weak_ptr<ViewController>();
}

void ViewController::addChildViewController(std::shared_ptr<ViewController> child) {
    if (!child || child.get() == this) return;
    if (child->parent_.lock().get() == this) return;
    // The old parent is left before the new link is made, so the child hears didMove with null
    // first, then willMove with the new parent.
    child->removeFromParentViewController();
    child->willMoveToParentViewController(this);
    child->setParent(this);
    children_.push_back(child);
}

void ViewController::removeFromParentViewController() {
    auto parent = parent_.lock();
    if (!parent) return;
    // The parent's list may hold the last reference, and the child is still used after the erase.
    auto keep = shared_from_this();
    auto& list = parent->children_;
    list.erase(std::remove(list.begin(), list.end(), keep), list.end());
    parent_.reset();
    didMoveToParentViewController(nullptr);
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
    for (auto p = parent_.lock(); p; p = p->parent_.lock())
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(p)) return nav;
    return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
    for (auto p = parent_.lock(); p; p = p->parent_.lock())
        if (auto tab = std::dynamic_pointer_cast<TabBarController>(p)) return tab;
    return nullptr;
}

// --- presentation ---

void ViewController::presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                                           std::function<void()> completion) {
    // A controller that is still presenting, even during the animated dismissal, ignores the
    // request and does not run the completion.
    if (!controller || presented_) return;
    // Present from the front-most presented screen, as the platform does.
    auto presenter = shared_from_this();
    while (presenter->presented_) presenter = presenter->presented_;
    Window* window = presenter->view()->window();
    presenter->presented_ = controller;
    controller->presenting_ = presenter;
    // A full-screen presentation covers the whole container, so the change starts at the topmost
    // parent: for a screen in a navigation controller in a tab bar controller, that is the tab bar
    // controller, which forwards it down.
    auto covered = presenter;
    while (auto p = covered->parentViewController()) covered = p;
    auto v = controller->view();
    controller->beginAppearanceTransition(true, animated);
    covered->beginAppearanceTransition(false, animated);
    if (window) {
        v->setFrame(window->bounds());
        window->addSubview(v);
    }
    // The captured shared pointers keep both screens alive until the timer fires.
    auto finish = [controller, covered, completion] {
        covered->endAppearanceTransition();
        controller->endAppearanceTransition();
        if (completion) completion();
    };
    if (animated) platform::MainLoop::instance().postAfter(transitionDuration, finish);
    else finish();
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
    // Called on the presenter, it dismisses what it presented; called on a presented screen, itself.
    std::shared_ptr<ViewController> target = presented_;
    std::shared_ptr<ViewController> presenter = shared_from_this();
    if (!target) {
        presenter = presenting_.lock();
        if (!presenter) {
            // A child of a presented container asks the container's presenter.
            for (auto p = parent_.lock(); p && !presenter; p = p->parent_.lock()) presenter = p->presenting_.lock();
            if (!presenter) return;
        }
        target = presenter->presented_;
        if (!target) return;
    }
    // Screens presented by the dismissed one go with it.
    if (target->presented_) target->dismissViewControllerAnimated(false);
    auto covered = presenter;
    while (auto p = covered->parentViewController()) covered = p;
    target->beginAppearanceTransition(false, animated);
    covered->beginAppearanceTransition(true, animated);
    auto finish = [target, covered, presenter, completion] {
        // The check avoids loading a view merely to remove it.
        if (target->isViewLoaded()) target->view()->removeFromSuperview();
        // The links are cleared before the callbacks, so these can already present another screen.
        // The captured target survives the loss of its presenter's reference.
        presenter->presented_.reset();
        target->presenting_.reset();
        target->endAppearanceTransition();
        covered->endAppearanceTransition();
        if (completion) completion();
    };
    if (animated) platform::MainLoop::instance().postAfter(transitionDuration, finish);
    else finish();
}

// --- touches ---

void ViewController::touchesBegan(const TouchList& touches, const TouchEvent& event) {
    // Hands the touch to the superview of the controller's view, from where it can travel on. It
    // stops here if the view is not loaded or has no superview, and an override that does not call
    // this version stops it too.
    if (view_ && view_->superviewPtr()) view_->superviewPtr()->touchesBegan(touches, event);
}
void ViewController::touchesMoved(const TouchList& touches, const TouchEvent& event) {
    if (view_ && view_->superviewPtr()) view_->superviewPtr()->touchesMoved(touches, event);
}
void ViewController::touchesEnded(const TouchList& touches, const TouchEvent& event) {
    if (view_ && view_->superviewPtr()) view_->superviewPtr()->touchesEnded(touches, event);
}
void ViewController::touchesCancelled(const TouchList& touches, const TouchEvent& event) {
    if (view_ && view_->superviewPtr()) view_->superviewPtr()->touchesCancelled(touches, event);
}

}  // namespace platform::ui
