#pragma once
#include <memory>
#include <vector>

#include "platform/ui/ViewController.h"

namespace platform::ui {

class TabBar;
class TabBarController;

class TabBarControllerDelegate {
public:
    virtual ~TabBarControllerDelegate() = default;
    virtual bool tabBarControllerShouldSelectViewController(TabBarController&, ViewController&) { return true; }
    virtual void tabBarControllerDidSelectViewController(TabBarController&, ViewController&) {}
};

// Screens side by side, one shown at a time, with a tab bar to choose. Switching tabs runs the
// appearance cycle: the old screen's will-disappear, the new one's will-appear, the old one's
// did-disappear, the new one's did-appear. Selecting by program does not ask the delegate; a tap on
// the tab bar does.
class TabBarController : public ViewController {
public:
    TabBarController();

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return tabs_; }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);
    int selectedIndex() const { return selected_; }
    void setSelectedIndex(int index);
    std::shared_ptr<ViewController> selectedViewController() const;
    void setSelectedViewController(const std::shared_ptr<ViewController>& controller);
    TabBar& tabBar();
    void setDelegate(std::weak_ptr<TabBarControllerDelegate> d) { delegate_ = std::move(d); }

    void loadView() override;
    std::vector<std::shared_ptr<ViewController>> appearanceChildren() override;
    bool managesChildAppearance() const override { return true; }
    // A tap on tab `index` of the bar.
    void tabTapped(int index);

private:
    void show(int index);
    std::vector<std::shared_ptr<ViewController>> tabs_;
    int selected_ = -1;
    std::shared_ptr<TabBar> bar_;
    std::weak_ptr<TabBarControllerDelegate> delegate_;
};

}  // namespace platform::ui
