#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/runtime/MainLoop.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ViewController.h"

namespace platform::ui {

class NavigationBar;
class NavigationController;
class ScreenEdgePanGestureRecognizer;

class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void navigationControllerWillShowViewController(NavigationController&, ViewController&, bool animated) { (void)animated; }
    virtual void navigationControllerDidShowViewController(NavigationController&, ViewController&, bool animated) { (void)animated; }
};

// A stack of screens with a navigation bar. Pushing shows a screen over the top one; popping goes
// back. The appearance calls come in the platform's order: the leaving screen's will-disappear, the
// coming screen's will-appear, the delegate's will-show; then, after the transition (0.35 s on the
// main loop's clock when animated, at once otherwise), the leaving screen's did-disappear, the coming
// screen's did-appear and the delegate's did-show. A new push or pop during a transition first
// completes it. A swipe from the left edge pops interactively unless its recogniser is switched off
// or its delegate refuses. The bar lies right below the status bar, and at the top of the screen
// while the status bar is hidden (it follows the status bar as it hides and shows).
class NavigationController : public ViewController {
public:
    NavigationController();
    ~NavigationController() override;
    // A controller with `root` as the bottom of its stack.
    static std::shared_ptr<NavigationController> withRoot(std::shared_ptr<ViewController> root);

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);
    std::shared_ptr<ViewController> topViewController() const { return stack_.empty() ? nullptr : stack_.back(); }
    // The presented screen over the top one, else the top one.
    std::shared_ptr<ViewController> visibleViewController() const;

    void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
    std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToViewController(const ViewController* controller, bool animated);

    NavigationBar& navigationBar();
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    // The back swipe; switch it off with setEnabled(false), or give it a delegate that may refuse.
    std::shared_ptr<ScreenEdgePanGestureRecognizer> interactivePopGestureRecognizer();
    void setDelegate(std::weak_ptr<NavigationControllerDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<NavigationControllerDelegate> delegate() const { return delegate_.lock(); }
    // What the bar's back button does (it shows when the top screen has no left item).
    void backButtonTapped();
    bool isTransitioning() const { return pending_ != nullptr; }
    // Ends a running animated transition at once.
    void completePendingTransition();

    void loadView() override;
    std::vector<std::shared_ptr<ViewController>> appearanceChildren() override;
    bool managesChildAppearance() const override { return true; }
    unsigned supportedInterfaceOrientations() override;
    bool shouldAutorotate() override;

private:
    void transition(std::shared_ptr<ViewController> from, std::shared_ptr<ViewController> to, bool animated,
                    std::vector<std::shared_ptr<ViewController>> removed);
    void syncBarItems();
    // The bar below the status bar, or at the top while the status bar is hidden.
    void placeBar();
    void layoutContent(const std::shared_ptr<ViewController>& c);
    void interactivePop(GestureRecognizer& g);

    std::vector<std::shared_ptr<ViewController>> stack_;
    std::shared_ptr<NavigationBar> bar_;
    std::unique_ptr<platform::NotificationCenter::Token> statusBarObserver_;
    bool barHidden_ = false;
    std::shared_ptr<ScreenEdgePanGestureRecognizer> popGesture_;
    std::weak_ptr<NavigationControllerDelegate> delegate_;
    std::shared_ptr<std::function<void()>> pending_;
    platform::MainLoop::TimerId pendingTimer_ = 0;
    bool interactive_ = false;
};

}  // namespace platform::ui
