#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/Touch.h"
#include "platform/ui/UITypes.h"

namespace platform::ui {

class NavigationController;
class TabBarController;
class View;
class Window;

// A screen: it makes its view on first use (`loadView`, then `viewDidLoad`) and goes through the
// appearance cycle (will appear, did appear, will disappear, did disappear) as the window, the
// navigation and tab bar controllers and presentations put it on and take it off the screen. It
// answers orientation questions and carries the items it shows in the navigation and tab bars.
class ViewController : public std::enable_shared_from_this<ViewController> {
public:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

    ViewController();
    virtual ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // --- the view ---
    std::shared_ptr<View> view();
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(std::shared_ptr<View> view);
    // Makes the view; the default is a plain view of the main screen's bounds.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}

    // --- appearance ---
    virtual void viewWillAppear(bool animated) { (void)animated; }
    virtual void viewDidAppear(bool animated) { (void)animated; }
    virtual void viewWillDisappear(bool animated) { (void)animated; }
    virtual void viewDidDisappear(bool animated) { (void)animated; }
    Appearance appearance() const { return appearance_; }
    // True between will-appear and did-disappear.
    bool isVisible() const { return appearance_ == Appearance::Appearing || appearance_ == Appearance::Appeared; }
    // Starts and ends an appearance change; each forwards to the children the controller shows.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    // True while the controller is being pushed or popped by its navigation controller.
    bool isMovingToParentViewController() const { return movingTo_; }
    bool isMovingFromParentViewController() const { return movingFrom_; }

    // --- title and bar items ---
    const std::string& title() const { return title_; }
    // Sets the title, also the navigation item's and the tab bar item's, as the platform does.
    void setTitle(const std::string& t);
    NavigationItem& navigationItem() { return navigationItem_; }
    TabBarItem& tabBarItem() { return tabBarItem_; }
    bool hidesBottomBarWhenPushed() const { return hidesBottomBar_; }
    void setHidesBottomBarWhenPushed(bool h) { hidesBottomBar_ = h; }
    bool automaticallyAdjustsScrollViewInsets() const { return adjustsInsets_; }
    void setAutomaticallyAdjustsScrollViewInsets(bool a) { adjustsInsets_ = a; }

    // --- containment ---
    std::shared_ptr<ViewController> parentViewController() const { return parent_.lock(); }
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
    void addChildViewController(std::shared_ptr<ViewController> child);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(ViewController* parent) { (void)parent; }
    virtual void didMoveToParentViewController(ViewController* parent) { (void)parent; }
    // The nearest navigation / tab bar controller among the ancestors, or none (a presented screen
    // has none of its presenter's).
    std::shared_ptr<NavigationController> navigationController() const;
    std::shared_ptr<TabBarController> tabBarController() const;

    // --- presentation (full screen, over the presenting screen) ---
    void presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                               std::function<void()> completion = {});
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
    std::shared_ptr<ViewController> presentedViewController() const { return presented_; }
    std::shared_ptr<ViewController> presentingViewController() const { return presenting_.lock(); }

    // --- orientation and status bar ---
    virtual bool shouldAutorotate() { return true; }
    virtual unsigned supportedInterfaceOrientations() { return OrientationMask::AllButUpsideDown; }
    virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation o) { return o == InterfaceOrientation::Portrait; }
    virtual InterfaceOrientation preferredInterfaceOrientationForPresentation() { return InterfaceOrientation::Portrait; }
    virtual void willRotateToInterfaceOrientation(InterfaceOrientation o, double duration) { (void)o; (void)duration; }
    virtual void didRotateFromInterfaceOrientation(InterfaceOrientation from) { (void)from; }
    virtual bool prefersStatusBarHidden() { return false; }

    // --- touches that no view took (the controller's view passes them here) ---
    virtual void touchesBegan(const TouchList& touches, const TouchEvent& event);
    virtual void touchesMoved(const TouchList& touches, const TouchEvent& event);
    virtual void touchesEnded(const TouchList& touches, const TouchEvent& event);
    virtual void touchesCancelled(const TouchList& touches, const TouchEvent& event);

    // Duration of an animated push, pop or presentation on the main loop's clock.
    static constexpr double transitionDuration = 0.35;

    // --- for containers and windows ---
    // The children that appear and disappear with this controller; the default is every child whose
    // view is inside this controller's view.
    virtual std::vector<std::shared_ptr<ViewController>> appearanceChildren();
    // Containers that call the appearance methods of their children themselves answer true.
    virtual bool managesChildAppearance() const { return false; }
    void setMoving(bool to, bool from) { movingTo_ = to; movingFrom_ = from; }
    void setWindowRoot(Window* w) { windowRoot_ = w; }
    Window* windowRoot() const { return windowRoot_; }
    // The view joined or left a window (child controllers of plain containers appear with it).
    void viewMovedToWindow(Window* window);

private:
    void setParent(ViewController* parent);

    std::shared_ptr<View> view_;
    Appearance appearance_ = Appearance::Disappeared;
    bool lastAnimated_ = false;
    bool movingTo_ = false, movingFrom_ = false;
    std::string title_;
    NavigationItem navigationItem_;
    TabBarItem tabBarItem_;
    bool hidesBottomBar_ = false;
    bool adjustsInsets_ = true;
    std::weak_ptr<ViewController> parent_;
    std::vector<std::shared_ptr<ViewController>> children_;
    std::shared_ptr<ViewController> presented_;
    std::weak_ptr<ViewController> presenting_;
    Window* windowRoot_ = nullptr;
};

}  // namespace platform::ui
