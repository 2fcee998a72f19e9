/*
 * Keeps a stack of view controllers and shows the top one's view underneath a bar. Push, pop and
 * `setViewControllers` finish a running transition, change `stack_` and, when the top changes,
 * hand over to `transition`, which refreshes the bar, lays out the new view and closes the
 * appearance calls at once or after a timer. The edge swipe takes a path of its own in
 * `interactivePop`, which leaves the stack alone until the finger lifts. The bar's items and the
 * orientation answers are taken from `stack_`.
 */
#include "platform/ui/NavigationController.h"

#include <algorithm>

#include "platform/device/Screen.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/View.h"

namespace platform::ui {

NavigationController::NavigationController()
    : bar_(std::make_shared<NavigationBar>(
          Rect{0, Application::shared().statusBarHeight(), Screen::bounds().width, 44})),
      popGesture_(std::make_shared<ScreenEdgePanGestureRecognizer>()) {
    popGesture_->setEdges(ScreenEdgePanGestureRecognizer::Left);
    popGesture_->name = "interactivePop";
}

NavigationController::~NavigationController() {
    // The bar may outlive the screens whose items it shows.
    bar_->setItems({});
    if (pendingTimer_) platform::MainLoop::instance().cancel(pendingTimer_);
}

std::shared_ptr<NavigationController> NavigationController::withRoot(std::shared_ptr<ViewController> root) {
    auto nav = std::make_shared<NavigationController>();
    // Not done in the constructor, because `transition` calls `shared_from_this`, which needs an
    // owning shared pointer first.
    if (root) nav->setViewControllers({std::move(root)}, false);
    return nav;
}

void NavigationController::loadView() {
    auto v = std::make_shared<View>(Rect{0, 0, Screen::bounds().width, Screen::bounds().height});
    setView(v);
    v->addSubview(bar_);
    bar_->setHidden(barHidden_);
    // The controller owns the bar and the gesture, so a strong reference in their handlers would
    // form a cycle and keep it alive for good.
    std::weak_ptr<ViewController> weak = weak_from_this();
    placeBar();
    statusBarObserver_ = NotificationCenter::defaultCenter().addObserver(
        Application::kStatusBarFrameChangedNotification, [weak](const Notification&) {
            if (auto self = std::static_pointer_cast<NavigationController>(weak.lock())) self->placeBar();
        });
    bar_->setBackAction([weak] {
        if (auto self = std::static_pointer_cast<NavigationController>(weak.lock())) self->backButtonTapped();
    });
    popGesture_->addAction([weak](GestureRecognizer& g) {
        if (auto self = std::static_pointer_cast<NavigationController>(weak.lock())) self->interactivePop(g);
    });
    popGesture_->setShouldBegin([weak](GestureRecognizer&) {
        auto self = std::static_pointer_cast<NavigationController>(weak.lock());
        // The root cannot be swiped away, and a swipe may not start during a transition, since
        // `interactivePop` does not finish a pending one itself.
        return self && self->stack_.size() > 1 && !self->isTransitioning();
    });
    v->addGestureRecognizer(popGesture_);
    if (auto top = topViewController()) layoutContent(top);
}

NavigationBar& NavigationController::navigationBar() { return *bar_; }

void NavigationController::placeBar() {
    Rect frame = bar_->frame();
    frame.origin.y = Application::shared().statusBarHeight();
    bar_->setFrame(frame);
    // The bar's background reaches up over the status bar's area, which changed with it.
    bar_->setNeedsLayout();
}

std::shared_ptr<ScreenEdgePanGestureRecognizer> NavigationController::interactivePopGestureRecognizer() {
    return popGesture_;
}

void NavigationController::setNavigationBarHidden(bool hidden, bool) {
    barHidden_ = hidden;
    bar_->setHidden(hidden);
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
    auto top = topViewController();
    if (!top) return nullptr;
    auto p = top->presentedViewController();
    return p ? p : top;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::appearanceChildren() {
    if (auto top = topViewController()) return {top};
    return {};
}

unsigned NavigationController::supportedInterfaceOrientations() {
    auto top = topViewController();
    return top ? top->supportedInterfaceOrientations() : ViewController::supportedInterfaceOrientations();
}

bool NavigationController::shouldAutorotate() {
    auto top = topViewController();
    return top ? top->shouldAutorotate() : true;
}

// The bar gets plain pointers, which stay good while `stack_` holds the controllers. So this must
// follow a stack change before a removed controller is let go, or the bar would point at a dead
// item.
void NavigationController::syncBarItems() {
    std::vector<NavigationItem*> items;
    for (auto& c : stack_) items.push_back(&c->navigationItem());
    bar_->setItems(std::move(items));
}

void NavigationController::layoutContent(const std::shared_ptr<ViewController>& c) {
    if (!isViewLoaded()) return;
    auto content = c->view();
    content->setFrame(view()->bounds());
    // Inserted only when it is not in the view yet, so a view already in place keeps its order.
    // Content goes under the bar and fills the full bounds, bar area included.
    if (content->superviewPtr() != view().get()) view()->insertSubviewBelow(content, bar_.get());
}

void NavigationController::completePendingTransition() {
    if (!pending_) return;
    auto run = pending_;
    // Cleared before running: callbacks in the closure may push or pop, and then must neither run
    // it again nor have their new pending closure wiped.
    pending_.reset();
    if (pendingTimer_) platform::MainLoop::instance().cancel(pendingTimer_);
    pendingTimer_ = 0;
    (*run)();
}

void NavigationController::transition(std::shared_ptr<ViewController> from, std::shared_ptr<ViewController> to,
                                      bool animated, std::vector<std::shared_ptr<ViewController>> removed) {
    // The closure below holds the controller and, while pending, the controller holds the closure.
    // This keeps the controller alive until the transition ends; `completePendingTransition`
    // breaks the loop.
    auto keep = std::static_pointer_cast<NavigationController>(shared_from_this());
    syncBarItems();
    // Read once, so the begin and end calls stay paired even if visibility changes before the
    // closure runs.
    bool onScreen = isVisible();
    if (from == to) from = nullptr;
    if (to) layoutContent(to);
    if (onScreen) {
        if (from) from->beginAppearanceTransition(false, animated);
        if (to) to->beginAppearanceTransition(true, animated);
        if (auto d = delegate(); d && to) d->navigationControllerWillShowViewController(*this, *to, animated);
    }
    auto finish = std::make_shared<std::function<void()>>([keep, from, to, animated, onScreen, removed] {
        // After a push this takes out the covered controller's view; it stays on the stack, and
        // `layoutContent` puts the view back when a pop uncovers it.
        if (from && from->isViewLoaded() && from != keep->topViewController()) from->view()->removeFromSuperview();
        for (auto& r : removed) {
            if (r->isViewLoaded() && r != to) r->view()->removeFromSuperview();
            // One that has got another parent in the meantime is left to it.
            if (r->parentViewController().get() == keep.get()) r->removeFromParentViewController();
        }
        if (onScreen) {
            if (from) from->endAppearanceTransition();
            if (to) to->endAppearanceTransition();
        }
        // The moving flags go last, so they are still set during the end calls.
        for (auto& r : removed) r->setMoving(false, false);
        if (to) to->setMoving(false, false);
        if (auto d = keep->delegate(); d && to && onScreen) d->navigationControllerDidShowViewController(*keep, *to, animated);
    });
    if (animated && onScreen) {
        pending_ = finish;
        std::weak_ptr<ViewController> weak = keep;
        pendingTimer_ = platform::MainLoop::instance().postAfter(transitionDuration, [weak] {
            if (auto self = std::static_pointer_cast<NavigationController>(weak.lock())) {
                self->pendingTimer_ = 0;
                self->completePendingTransition();
            }
        });
    } else {
        (*finish)();
    }
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool animated) {
    if (!controller) return;
    if (std::find(stack_.begin(), stack_.end(), controller) != stack_.end()) return;  // pushing twice is refused
    // Comes after the two refusals, so a refused push leaves a running transition alone, and
    // before `from` is read, as callbacks here may change the stack.
    completePendingTransition();
    auto from = topViewController();
    controller->view();
    addChildViewController(controller);
    stack_.push_back(controller);
    controller->setMoving(true, false);
    transition(from, controller, animated, {});
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
    completePendingTransition();
    if (stack_.size() < 2) return nullptr;
    auto popped = stack_.back();
    stack_.pop_back();
    popped->setMoving(false, true);
    // The popped controller is also passed as removed, so the closure keeps it alive until its
    // view is out and its end calls are made.
    transition(popped, topViewController(), animated, {popped});
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(const ViewController* target,
                                                                                       bool animated) {
    completePendingTransition();
    auto it = std::find_if(stack_.begin(), stack_.end(), [&](auto& c) { return c.get() == target; });
    // From A, B, C, D back to B, C and D are popped and answered in that order. D was on top, so
    // it alone gets the disappearance calls; C just loses its view and parent. An unknown target,
    // or one already on top, pops nothing.
    if (it == stack_.end() || it + 1 == stack_.end()) return {};
    std::vector<std::shared_ptr<ViewController>> popped(it + 1, stack_.end());
    stack_.erase(it + 1, stack_.end());
    auto from = popped.back();
    for (auto& p : popped) p->setMoving(false, true);
    transition(from, topViewController(), animated, popped);
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(bool animated) {
    if (stack_.empty()) return {};
    return popToViewController(stack_.front().get(), animated);
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated) {
    completePendingTransition();
    auto from = topViewController();
    std::vector<std::shared_ptr<ViewController>> removed;
    for (auto& old : stack_)
        if (std::find(controllers.begin(), controllers.end(), old) == controllers.end()) removed.push_back(old);
    stack_.clear();
    for (auto& c : controllers) {
        // Null and repeated entries are skipped and the first one counts: A, B, A gives the stack
        // A, B with B on top.
        if (!c || std::find(stack_.begin(), stack_.end(), c) != stack_.end()) continue;
        addChildViewController(c);
        stack_.push_back(c);
    }
    auto to = topViewController();
    // The same controller stays in view, so no appearance calls are due; the dropped ones were
    // covered and leave at once.
    if (to == from) {
        for (auto& r : removed) {
            if (r->isViewLoaded()) r->view()->removeFromSuperview();
            r->removeFromParentViewController();
        }
        syncBarItems();
        return;
    }
    transition(from, to, animated, removed);
}

void NavigationController::backButtonTapped() { popViewControllerAnimated(true); }

void NavigationController::interactivePop(GestureRecognizer& g) {
    auto& pan = static_cast<PanGestureRecognizer&>(g);
    if (stack_.size() < 2) return;
    auto top = stack_.back();
    auto under = stack_[stack_.size() - 2];
    double width = view()->bounds().size.width;
    switch (g.state()) {
        case GestureRecognizer::State::Began:
            interactive_ = true;
            layoutContent(under);
            // `layoutContent` puts a newly added view right below the bar, which is above the top
            // view, so it is moved under that here.
            view()->insertSubviewBelow(under->view(), top->view().get());
            top->beginAppearanceTransition(false, true);
            under->beginAppearanceTransition(true, true);
            if (auto d = delegate()) d->navigationControllerWillShowViewController(*this, *under, true);
            break;
        case GestureRecognizer::State::Changed:
            top->view()->setTransform(AffineTransform::translation(std::max(0.0, pan.translationInView(view().get()).x), 0));
            break;
        case GestureRecognizer::State::Ended:
        case GestureRecognizer::State::Cancelled: {
            // Began sets the flag, so an end without it makes no unmatched appearance calls.
            if (!interactive_) break;
            interactive_ = false;
            top->view()->setTransform(AffineTransform::identity());
            double dx = pan.translationInView(view().get()).x;
            double vx = pan.velocityInView(view().get()).x;
            // At width 320 a drag over 160 completes, and so does one of 100 at velocity 600;
            // exactly 160 at rest goes back. A cancelled gesture goes back however far it got.
            bool complete = g.state() == GestureRecognizer::State::Ended && (dx > width / 2 || vx > 500);
            if (complete) {
                stack_.pop_back();
                top->setMoving(false, true);
                syncBarItems();
                top->view()->removeFromSuperview();
                top->removeFromParentViewController();
                top->endAppearanceTransition();
                under->endAppearanceTransition();
                top->setMoving(false, false);
                if (auto d = delegate()) d->navigationControllerDidShowViewController(*this, *under, true);
            } else {
                // The swipe is undone by opposite begin calls, ended at once. The stack and the
                // bar's items were not touched, so they need no repair.
                under->beginAppearanceTransition(false, true);
                top->beginAppearanceTransition(true, true);
                under->endAppearanceTransition();
                top->endAppearanceTransition();
                under->view()->removeFromSuperview();
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace platform::ui
