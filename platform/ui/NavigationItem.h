#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/BarButtonItem.h"

namespace platform::ui {

class View;

// What a screen shows in the navigation bar while it is on top: its title or title view, its left
// and right items, and the back item the next screen shows.
class NavigationItem {
public:
    using Items = std::vector<std::shared_ptr<BarButtonItem>>;
    using SingleItemSetter = std::function<void(NavigationItem&, std::shared_ptr<BarButtonItem>)>;

    const std::string& title() const { return title_; }
    void setTitle(std::string t);
    std::shared_ptr<View> titleView() const { return titleView_; }
    void setTitleView(std::shared_ptr<View> v);

    // The first item of the list, or none.
    std::shared_ptr<BarButtonItem> leftBarButtonItem() const { return left_.empty() ? nullptr : left_.front(); }
    std::shared_ptr<BarButtonItem> rightBarButtonItem() const { return right_.empty() ? nullptr : right_.front(); }
    // The single-item setters: the list becomes the one item (none: empty), unless the application
    // installed setters of its own (`setSingleItemSetters`), which then run instead.
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false);
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false);
    const Items& leftBarButtonItems() const { return left_; }
    const Items& rightBarButtonItems() const { return right_; }
    void setLeftBarButtonItems(Items items, bool animated = false);
    void setRightBarButtonItems(Items items, bool animated = false);

    std::shared_ptr<BarButtonItem> backBarButtonItem() const { return back_; }
    void setBackBarButtonItem(std::shared_ptr<BarButtonItem> item);
    bool hidesBackButton() const { return hidesBack_; }
    void setHidesBackButton(bool h);

    // Replaces the single-item setters of every navigation item in the process (empty: the default).
    static void setSingleItemSetters(SingleItemSetter left, SingleItemSetter right);

    // Told after every change of what the item shows (the bar showing the item redraws its views);
    // an empty handler stops the telling.
    void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }

private:
    void changed();

    std::string title_;
    std::shared_ptr<View> titleView_;
    Items left_, right_;
    std::shared_ptr<BarButtonItem> back_;
    bool hidesBack_ = false;
    std::function<void()> changed_;
};

}  // namespace platform::ui
