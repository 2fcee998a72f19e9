/*
 * Keeps a row of child controllers and puts the chosen one's view beneath a bar of tabs. A touch
 * on the bar becomes an index, passes through the select callback to tabTapped, which asks the
 * delegate, and ends in show, where the views are swapped. Selecting by program joins that path at
 * setSelectedIndex. The list and the selected index must change together, since the current
 * controller is looked up from both; the index is -1 when nothing is chosen. A choice made before
 * the view exists is just recorded, and loadView installs it later.
 */
#include "platform/ui/TabBarController.h"

#include <algorithm>

#include "platform/device/Screen.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/View.h"

namespace platform::ui {

void TabBar::touchesEnded(const TouchList& touches, const TouchEvent&) {
    if (items_.empty() || touches.empty() || !onSelect_) return;
    Point p = touches.front()->locationInView(this);
    if (!bounds().contains(p)) return;
    // Each tab has an equal share of the width: with 4 items on 320 points a share is 80, so x =
    // 170 gives 2.12 and tab 2. The clamp on the next line keeps a touch at the far edge on the
    // last tab.
    int index = static_cast<int>(p.x / (bounds().size.width / items_.size()));
    onSelect_(std::clamp(index, 0, static_cast<int>(items_.size()) - 1));
}

TabBarController::TabBarController()
    : bar_(std::make_shared<TabBar>(Rect{0, Screen::bounds().height - 49, Screen::bounds().width, 49})) {}

TabBar& TabBarController::tabBar() { return *bar_; }

void TabBarController::loadView() {
    auto v = std::make_shared<View>(Rect{0, 0, Screen::bounds().width, Screen::bounds().height});
    setView(v);
    v->addSubview(bar_);
    // The controller owns the bar and the bar owns this callback, so a strong pointer here would
    // form a cycle and neither would be freed.
    std::weak_ptr<ViewController> weak = weak_from_this();
    bar_->setOnSelect([weak](int i) {
        if (auto self = std::static_pointer_cast<TabBarController>(weak.lock())) self->tabTapped(i);
    });
    // The bar is already a subview at this point, as it has to be to serve as the reference for
    // inserting below it.
    if (auto sel = selectedViewController()) {
        sel->view()->setFrame(v->bounds());
        v->insertSubviewBelow(sel->view(), bar_.get());
    }
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
    if (selected_ < 0 || selected_ >= static_cast<int>(tabs_.size())) return nullptr;
    return tabs_[selected_];
}

std::vector<std::shared_ptr<ViewController>> TabBarController::appearanceChildren() {
    if (auto sel = selectedViewController()) return {sel};
    return {};
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool) {
    auto old = selectedViewController();
    bool onScreen = isVisible();
    for (auto& t : tabs_) {
        if (std::find(controllers.begin(), controllers.end(), t) != controllers.end()) continue;
        // The leaving screen gets its whole disappear cycle here, because show later starts with
        // no previous controller and could not send it.
        if (t == old && onScreen) {
            t->beginAppearanceTransition(false, false);
            t->endAppearanceTransition();
        }
        if (t->isViewLoaded()) t->view()->removeFromSuperview();
        t->removeFromParentViewController();
    }
    tabs_.clear();
    std::vector<TabBarItem*> items;
    for (auto& c : controllers) {
        if (!c) continue;
        addChildViewController(c);
        tabs_.push_back(c);
        items.push_back(&c->tabBarItem());
    }
    bar_->setItems(std::move(items));
    int index = 0;
    if (old) {
        auto it = std::find(tabs_.begin(), tabs_.end(), old);
        if (it != tabs_.end()) index = static_cast<int>(it - tabs_.begin());
    }
    // Forgets the old index, which now points into a new list. Otherwise, with old index 0 and a
    // new first controller, show(0) would take that controller as already shown and never insert
    // its view.
    selected_ = -1;
    if (!tabs_.empty()) show(index);
}

void TabBarController::show(int index) {
    auto from = selectedViewController();
    auto to = tabs_[index];
    selected_ = index;
    bar_->setSelectedIndex(index);
    if (from == to) return;
    bool onScreen = isVisible();
    if (onScreen) {
        if (from && from->isVisible()) from->beginAppearanceTransition(false, false);
        to->beginAppearanceTransition(true, false);
    }
    if (isViewLoaded()) {
        if (from && from->isViewLoaded()) from->view()->removeFromSuperview();
        to->view()->setFrame(view()->bounds());
        view()->insertSubviewBelow(to->view(), bar_.get());
    }
    if (onScreen) {
        if (from) from->endAppearanceTransition();
        to->endAppearanceTransition();
    }
}

void TabBarController::setSelectedIndex(int index) {
    if (index < 0 || index >= static_cast<int>(tabs_.size())) return;
    show(index);
}

void TabBarController::setSelectedViewController(const std::shared_ptr<ViewController>& controller) {
    auto it = std::find(tabs_.begin(), tabs_.end(), controller);
    if (it != tabs_.end()) setSelectedIndex(static_cast<int>(it - tabs_.begin()));
}

void TabBarController::tabTapped(int index) {
    if (index < 0 || index >= static_cast<int>(tabs_.size())) return;
    auto target = tabs_[index];
    if (auto d = delegate_.lock(); d && !d->tabBarControllerShouldSelectViewController(*this, *target)) return;
    setSelectedIndex(index);
    // The delegate is locked again because it may have gone during the switch, while the target is
    // kept alive by its shared pointer. A tap on the tab already selected also gets here, though
    // show changes no views for it.
    if (auto d = delegate_.lock()) d->tabBarControllerDidSelectViewController(*this, *target);
}

}  // namespace platform::ui
